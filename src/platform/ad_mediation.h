// The ad-mediation SDK as the game talks to it: an SDK key, initialisation with a later
// "initialised" event, load / is-ready / show of the full-screen units (interstitial, rewarded,
// rewarded interstitial), create / show / hide / background colour of the view units (banner,
// medium rectangle), and the events each unit reports with its unit id, an ad-info record and,
// for failures, an error with one of the SDK's named error codes.
//
// Contract for every implementation:
//  - events are delivered on the game's main loop, never from inside the call that caused them
//    (a load, show or create only queues work; its events come on a later update);
//  - a listener may subscribe further listeners while an event runs; they hear the next one;
//  - `configuration()` can be called at any time and returns a configuration object.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera.h"

namespace platform {

// The SDK's named error codes.
enum class AdErrorCode {
    Unspecified,
    NoFill,
    AdLoadFailed,
    AdDisplayFailed,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
    InvalidAdUnitId,
    SdkNotInitialized,
};

// The code's name as the SDK spells it ("NoFill", "NetworkTimeout", ...).
std::string_view adErrorCodeName(AdErrorCode code);

struct AdInfo {
    std::string networkName;  // the network of the waterfall that filled the ad
    std::string adUnitId;
    std::string placement;
    double revenue = 0;       // of this impression, in US dollars
};

struct AdError {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// What the SDK reports about itself once initialised.
struct AdSdkConfiguration {
    std::string countryCode;
    bool testMode = false;
};

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };
std::string_view adFormatName(AdFormat f);
bool isFullscreen(AdFormat f);

enum class AdViewPosition { TopCenter, BottomCenter };

// Listeners run in the order subscribed; the SDK never removes them.
template <class... Args>
class AdEvent {
public:
    using Listener = std::function<void(Args...)>;
    void subscribe(Listener fn) { listeners_.push_back(std::move(fn)); }
    std::size_t listenerCount() const { return listeners_.size(); }
    void raise(Args... args) const {
        auto copy = listeners_;
        for (auto& fn : copy) fn(args...);
    }

private:
    std::vector<Listener> listeners_;
};

using AdUnitEvent = AdEvent<const std::string&, const AdInfo&>;
using AdFailureEvent = AdEvent<const std::string&, const AdError&>;
using AdDisplayFailureEvent = AdEvent<const std::string&, const AdError&, const AdInfo&>;
using AdRewardEvent = AdEvent<const std::string&, const AdReward&, const AdInfo&>;

// The events of one full-screen format.
struct FullscreenAdEvents {
    AdUnitEvent loaded;
    AdFailureEvent loadFailed;
    AdDisplayFailureEvent displayFailed;
    AdUnitEvent displayed;
    AdUnitEvent clicked;
    AdUnitEvent hidden;
    AdRewardEvent rewardReceived;  // rewarded formats only
    AdUnitEvent revenuePaid;
};

// The events of one view format (banner, medium rectangle).
struct ViewAdEvents {
    AdUnitEvent loaded;
    AdFailureEvent loadFailed;
    AdUnitEvent clicked;
    AdUnitEvent revenuePaid;
};

class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    AdEvent<const AdSdkConfiguration&> initialized;
    FullscreenAdEvents interstitial;
    FullscreenAdEvents rewarded;
    FullscreenAdEvents rewardedInterstitial;
    ViewAdEvents banner;
    ViewAdEvents mrec;
    // The event set of a full-screen format (Interstitial, Rewarded, RewardedInterstitial).
    FullscreenAdEvents& fullscreenEvents(AdFormat f);
    // The event set of a view format (Banner, MRec).
    ViewAdEvents& viewEvents(AdFormat f);

    virtual void setSdkKey(std::string_view key) = 0;
    // Starts initialisation; `initialized` follows later.
    virtual void initialize() = 0;
    virtual bool isInitialized() const = 0;

    // Full-screen formats. A load ends in a loaded or a load-failed event; a show ends in a
    // hidden or a display-failed event.
    virtual void load(AdFormat format, std::string_view adUnitId) = 0;
    virtual bool isReady(AdFormat format, std::string_view adUnitId) const = 0;
    virtual void show(AdFormat format, std::string_view adUnitId, std::string_view placement = {},
                      std::string_view customData = {}) = 0;

    // View formats.
    virtual void createView(AdFormat format, std::string_view adUnitId, AdViewPosition position) = 0;
    virtual void setViewBackgroundColor(AdFormat format, std::string_view adUnitId, Color color) = 0;
    virtual void showView(AdFormat format, std::string_view adUnitId) = 0;
    virtual void hideView(AdFormat format, std::string_view adUnitId) = 0;

    virtual AdSdkConfiguration configuration() const = 0;
};

}  // namespace platform
