// A simulated ad network behind the ad-mediation SDK interface, in-process, so the game can be
// played and tested against what real networks do without one: a waterfall of a few networks,
// each with a fill rate, a load latency with jitter, load and display error rates reported with
// the SDK's named error codes, and an eCPM from which each paid impression's revenue is drawn.
//
// Behaviour, as the game sees it:
//  - initialisation completes `initLatency` seconds after `initialize()`; loads asked for before
//    that wait and start then; a load for a unit that already has one loading or loaded is
//    ignored (one outstanding load per unit);
//  - unit ids must be 16 lowercase hexadecimal digits; any other id fails to load with
//    InvalidAdUnitId;
//  - a load asks the networks in waterfall order: each takes its latency (with jitter), may fail
//    with a network error, else fills with its fill rate; the first fill wins. No fill at all is
//    NoFill (NetworkError when every network failed);
//  - a shown full-screen ad is consumed: it stays up for the player (`showing()`) with a
//    countdown; its close control appears after `closeAfter` seconds; a rewarded ad pays its
//    reward once its countdown has ended, reported when the player closes it (right before the
//    hidden event); closing it earlier (`closeShowing()`) raises only the hidden event. The
//    impression's revenue is paid when it is displayed;
//  - a banner loads when created and reloads every `viewRefresh` seconds (also after a failure);
//    a paid impression is counted for each load while the banner is shown. A show asked before
//    the banner is created is remembered and applies once it is;
//  - every event is queued with its due time and delivered by `update` (the runtime's frame
//    start, on real time), in due order, never inside the call that caused it.
//
// Deterministic for a seed: every draw comes from the raw bits of a SplitMix64 generator.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_mediation.h"
#include "platform/runtime.h"

namespace platform {

// SplitMix64: the same numbers on every standard library.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed = 0) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, 1), from the top 53 bits.
    double uniform();

private:
    std::uint64_t state_;
};

struct SimulatedNetworkProfile {
    std::string name;
    double fill = 0.8;          // chance a request this network answers is filled
    double latency = 1.0;       // mean seconds this network takes to answer
    double jitter = 0.3;        // latency varies by up to this fraction either way
    double loadErrorRate = 0.05;
    double displayErrorRate = 0.02;
    double ecpm = 5.0;          // US dollars per thousand impressions (mean)
};

struct SimulatedAdConfig {
    bool enabled = true;
    std::uint64_t seed = 1;
    double initLatency = 0.5;
    std::vector<SimulatedNetworkProfile> waterfall = defaultWaterfall();
    double interstitialSeconds = 5;  // countdown of an interstitial
    double rewardedSeconds = 15;     // a rewarded video's length: its reward comes at the end
    double closeAfter = 3;           // the close control appears after this long
    double viewRefresh = 30;         // banner and medium-rectangle reload interval
    bool autoClose = false;          // close full-screen ads as soon as allowed (rewarded: at the end)

    static std::vector<SimulatedNetworkProfile> defaultWaterfall();
};

// Applies options "key=value,key=value" (or the words "on" / "off") to a configuration:
//   on, off, seed=N, init=S, fill=F, latency=S, jitter=F, loaderr=F, displayerr=F, ecpm=USD,
//   interstitial=S, video=S, close=S, refresh=S, autoclose=0|1, networks=N (first N of the
//   waterfall). fill, latency, jitter, loaderr, displayerr and ecpm apply to every network.
// Returns false with a reason (and leaves `config` as it was) on a malformed option.
bool applySimulatedAdOptions(SimulatedAdConfig& config, std::string_view options, std::string* error);

class SimulatedAdNetwork : public AdMediationSdk, public System {
public:
    explicit SimulatedAdNetwork(SimulatedAdConfig config = {});

    // --- AdMediationSdk ---
    void setSdkKey(std::string_view key) override;
    void initialize() override;
    bool isInitialized() const override { return initialized_; }
    void load(AdFormat format, std::string_view adUnitId) override;
    bool isReady(AdFormat format, std::string_view adUnitId) const override;
    void show(AdFormat format, std::string_view adUnitId, std::string_view placement = {},
              std::string_view customData = {}) override;
    void createView(AdFormat format, std::string_view adUnitId, AdViewPosition position) override;
    void setViewBackgroundColor(AdFormat format, std::string_view adUnitId, Color color) override;
    void showView(AdFormat format, std::string_view adUnitId) override;
    void hideView(AdFormat format, std::string_view adUnitId) override;
    AdSdkConfiguration configuration() const override;

    // --- main loop ---
    void frameStart(Runtime& rt) override { update(rt.realTime()); }
    // Advances the network to `now` (seconds, never backwards) and delivers the due events.
    void update(double now);
    double now() const { return now_; }

    // --- the full-screen ad on screen, for the game's ad view ---
    struct Showing {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        AdInfo info;
        double started = 0;
        double duration = 0;    // countdown length
        double closeAfter = 0;  // close control shown from this many seconds in
        bool rewardPaid = false;  // the countdown has ended: closing it reports the reward
    };
    const Showing* showing() const { return showing_ ? &*showing_ : nullptr; }
    double showingElapsed() const { return showing_ ? now_ - showing_->started : 0; }
    double showingRemaining() const;
    bool showingClosable() const;
    // The player closes the ad: the hidden event follows. False while the close control is not
    // shown yet (or nothing is showing).
    bool closeShowing();
    // The player taps the ad: the clicked event follows.
    void clickShowing();

    // --- views ---
    struct View {
        std::string adUnitId;
        AdViewPosition position = AdViewPosition::TopCenter;
        Color background{0, 0, 0, 0};
        bool created = false;
        bool shown = false;
        bool loaded = false;
        std::string networkName;
    };
    // The banner or the medium rectangle.
    const View& view(AdFormat format) const;

    // --- what happened, for tests and reports ---
    const SimulatedAdConfig& config() const { return config_; }
    // Changes the networks' behaviour from now on (what is loading keeps its outcome).
    void reconfigure(SimulatedAdConfig config) { config_ = std::move(config); }
    const std::string& sdkKey() const { return sdkKey_; }
    int loadRequests(AdFormat format) const;
    int shows(AdFormat format) const;
    std::size_t queuedEvents() const { return queue_.size(); }

private:
    struct Loaded {
        AdInfo info;
        double displayErrorRate = 0;
    };
    struct Unit {
        bool loading = false;
        std::optional<Loaded> ready;
    };
    struct Pending {
        double due;
        std::uint64_t seq;
        std::function<void()> deliver;
    };
    struct Outcome {
        double seconds = 0;
        std::optional<Loaded> filled;
        AdErrorCode error = AdErrorCode::NoFill;
    };

    void queue(double delay, std::function<void()> deliver);
    void startLoad(AdFormat format, const std::string& unit);
    Outcome runWaterfall(const std::string& unit);
    void startViewLoad(AdFormat format);
    void viewLoadDone(AdFormat format, const Outcome& outcome);
    View& viewOf(AdFormat format);
    std::map<std::string, Unit>& unitsOf(AdFormat format);
    const std::map<std::string, Unit>& unitsOf(AdFormat format) const;

    SimulatedAdConfig config_;
    SplitMix64 rng_;
    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    double now_ = 0;
    std::uint64_t seq_ = 0;
    std::vector<Pending> queue_;
    std::vector<std::pair<AdFormat, std::string>> heldLoads_;
    std::map<std::string, Unit> units_[3];
    std::optional<Showing> showing_;
    View views_[2];
    int loadRequests_[5] = {};
    int shows_[5] = {};
};

// True for 16 lowercase hexadecimal digits (the form of an ad-unit id).
bool isAdUnitIdForm(std::string_view id);

}  // namespace platform
