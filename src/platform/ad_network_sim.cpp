/*
 * Simulates an ad-mediation SDK in memory: a load is decided by a seeded walk through a list of
 * simulated networks, and its result waits in a timed queue. update() drives everything: it moves
 * the clock, rewards or closes the running full-screen ad, then runs the due queue entries, which
 * raise the events. A full-screen unit goes from loading to ready to shown, and a show uses up the
 * loaded ad; banner and medium rectangle have one view each, which reloads itself. The draws share
 * one generator, so the same seed and the same calls repeat the same run.
 */
#include "platform/ad_network_sim.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace platform {

// --- names ---

std::string_view adErrorCodeName(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::Unspecified: return "Unspecified";
        case AdErrorCode::NoFill: return "NoFill";
        case AdErrorCode::AdLoadFailed: return "AdLoadFailed";
        case AdErrorCode::AdDisplayFailed: return "AdDisplayFailed";
        case AdErrorCode::NetworkError: return "NetworkError";
        case AdErrorCode::NetworkTimeout: return "NetworkTimeout";
        case AdErrorCode::NoNetwork: return "NoNetwork";
        case AdErrorCode::FullscreenAdAlreadyShowing: return "FullscreenAdAlreadyShowing";
        case AdErrorCode::FullscreenAdNotReady: return "FullscreenAdNotReady";
        case AdErrorCode::InvalidAdUnitId: return "InvalidAdUnitId";
        case AdErrorCode::SdkNotInitialized: return "SdkNotInitialized";
    }
    // Reached only by a value outside the named codes.
    return "Unspecified";
}

std::string_view adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded interstitial";
        case AdFormat::Banner: return "banner";
        case AdFormat::MRec: return "medium rectangle";
    }
    return "";
}

bool isFullscreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
}

// A view format would get the interstitial set here, so the callers below check isFullscreen()
// before they use it.
FullscreenAdEvents& AdMediationSdk::fullscreenEvents(AdFormat f) {
    if (f == AdFormat::Rewarded) return rewarded;
    if (f == AdFormat::RewardedInterstitial) return rewardedInterstitial;
    return interstitial;
}

ViewAdEvents& AdMediationSdk::viewEvents(AdFormat f) { return f == AdFormat::MRec ? mrec : banner; }

// Accepts exactly 16 lower-case hexadecimal digits; an upper-case "A" is refused. Loads of other
// ids end in InvalidAdUnitId.
bool isAdUnitIdForm(std::string_view id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// --- generator ---

std::uint64_t SplitMix64::next() {
    // The state moves by a fixed odd step and the lines below scramble a copy of it. The sum and
    // the products wrap at 64 bits, which is well defined for unsigned numbers.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them to 0 up to but not
// including 1. A test "uniform() < rate" therefore always passes for rate 1 and never for rate 0.
double SplitMix64::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// --- configuration ---

std::vector<SimulatedNetworkProfile> SimulatedAdConfig::defaultWaterfall() {
    // The order matters: runWaterfall() asks from the top down.
    return {
        {"Sim Premium", 0.55, 1.2, 0.3, 0.04, 0.02, 12.0},
        {"Sim Exchange", 0.75, 0.8, 0.4, 0.05, 0.02, 6.0},
        {"Sim Backfill", 0.95, 0.5, 0.5, 0.03, 0.01, 1.5},
    };
}

namespace {

bool toDouble(std::string_view s, double& out) {
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    std::string text(s);
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be used, so "1.5x" fails. out == out is false for NaN, which would
    // otherwise slip through the range check in applyOne(), since its comparisons with NaN are
    // false.
    return end == text.c_str() + text.size() && out == out;
}

bool toUnsigned(std::string_view s, std::uint64_t& out) {
    // from_chars skips no spaces and takes no sign here, so " 5", "+5" and "-5" fail, as do "5a"
    // and numbers beyond 64 bits.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

using NetworkField = double SimulatedNetworkProfile::*;

// A row sets exactly one of the two member pointers and leaves the other null; applyOne() picks
// the target by testing network.
struct NumberOption {
    std::string_view key;
    double low, high;
    NetworkField network;           // applied to every network, or
    double SimulatedAdConfig::*own; // to the configuration itself
};

constexpr double kBig = 1e6;
const NumberOption kNumberOptions[] = {
    {"fill", 0, 1, &SimulatedNetworkProfile::fill, nullptr},
    {"latency", 0, kBig, &SimulatedNetworkProfile::latency, nullptr},
    {"jitter", 0, 1, &SimulatedNetworkProfile::jitter, nullptr},
    {"loaderr", 0, 1, &SimulatedNetworkProfile::loadErrorRate, nullptr},
    {"displayerr", 0, 1, &SimulatedNetworkProfile::displayErrorRate, nullptr},
    {"ecpm", 0, kBig, &SimulatedNetworkProfile::ecpm, nullptr},
    {"init", 0, kBig, nullptr, &SimulatedAdConfig::initLatency},
    {"interstitial", 0, kBig, nullptr, &SimulatedAdConfig::interstitialSeconds},
    {"video", 0, kBig, nullptr, &SimulatedAdConfig::rewardedSeconds},
    {"close", 0, kBig, nullptr, &SimulatedAdConfig::closeAfter},
    {"refresh", 0, kBig, nullptr, &SimulatedAdConfig::viewRefresh},
};

bool applyOne(SimulatedAdConfig& c, std::string_view key, std::string_view value, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (key == "seed") {
        // For "12a" the seed may already hold 12 when this fails; that does no harm because
        // applySimulatedAdOptions() passes a copy and drops it.
        if (!toUnsigned(value, c.seed)) return fail("seed needs a whole number");
        return true;
    }
    if (key == "autoclose") {
        if (value != "0" && value != "1") return fail("autoclose needs 0 or 1");
        c.autoClose = value == "1";
        return true;
    }
    if (key == "networks") {
        std::uint64_t n;
        auto all = SimulatedAdConfig::defaultWaterfall();
        if (!toUnsigned(value, n) || n < 1 || n > all.size())
            return fail("networks needs a number from 1 to " + std::to_string(all.size()));
        // Shortening cuts from the end, so networks=2 on the default list keeps "Sim Premium" and
        // "Sim Exchange".
        c.waterfall.resize(n, all.back());
        return true;
    }
    for (const NumberOption& o : kNumberOptions) {
        if (o.key != key) continue;
        double v;
        // Both limits are allowed values, so fill=1 passes and fill=1.5 is refused. The message
        // cuts limits to three characters, such as "1.0"; kBig is spelled out because the cut
        // would show it as "100".
        if (!toDouble(value, v) || v < o.low || v > o.high)
            return fail(std::string(key) + " needs a number from " + std::to_string(o.low).substr(0, 3) + " to " +
                        (o.high == kBig ? std::string("1000000") : std::to_string(o.high).substr(0, 3)));
        // A network option overwrites the value in all networks present at this moment, so
        // fill=0.5 removes the differences between them.
        if (o.network)
            for (auto& n : c.waterfall) n.*(o.network) = v;
        else
            c.*(o.own) = v;
        return true;
    }
    return fail("unknown ad option \"" + std::string(key) + "\"");
}

}  // namespace

bool applySimulatedAdOptions(SimulatedAdConfig& config, std::string_view options, std::string* error) {
    // Items are applied to a copy and moved back at the end, so one bad item leaves config as it
    // was. Items run from left to right, and a later one overrides an earlier one.
    SimulatedAdConfig c = config;
    std::size_t start = 0;
    // The comparison includes the end so that a trailing comma gives one last empty item, which is
    // skipped. After the last item start is size + 1, which ends the loop; empty options change
    // nothing and succeed.
    while (start <= options.size()) {
        std::size_t comma = options.find(',', start);
        std::string_view item = options.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        start = comma == std::string_view::npos ? options.size() + 1 : comma + 1;
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item.empty()) continue;
        if (item == "on" || item == "off") {
            c.enabled = item == "on";
            continue;
        }
        // Splits at the first "=". Spaces around the "=" are not trimmed, so "fill = 1" fails with
        // the unknown key "fill ".
        std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (error) *error = "ad option \"" + std::string(item) + "\" needs the form key=value";
            return false;
        }
        if (!applyOne(c, item.substr(0, eq), item.substr(eq + 1), error)) return false;
    }
    config = std::move(c);
    return true;
}

// --- network ---

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdConfig config) : config_(std::move(config)), rng_(config_.seed) {}

void SimulatedAdNetwork::setSdkKey(std::string_view key) { sdkKey_ = std::string(key); }

void SimulatedAdNetwork::initialize() {
    // A repeated call does nothing, whether the start is still pending or done, so initialized is
    // raised once.
    if (initializing_ || initialized_) return;
    initializing_ = true;
    queue(config_.initLatency, [this] {
        // The flags change before the event, so a load made by a listener starts at once instead
        // of being held. If the same unit was also held, startLoad() ignores the second request.
        initialized_ = true;
        initializing_ = false;
        initialized.raise(configuration());
        auto held = std::move(heldLoads_);
        heldLoads_.clear();
        for (auto& [format, unit] : held) startLoad(format, unit);
    });
}

AdSdkConfiguration SimulatedAdNetwork::configuration() const { return {"US", true}; }

std::map<std::string, SimulatedAdNetwork::Unit>& SimulatedAdNetwork::unitsOf(AdFormat format) {
    // The three full-screen formats have the values 0 to 2. Banner (3) would land on the
    // interstitial units, so load(), isReady() and show() turn view formats away first.
    return units_[static_cast<int>(format) % 3];
}

const std::map<std::string, SimulatedAdNetwork::Unit>& SimulatedAdNetwork::unitsOf(AdFormat format) const {
    return units_[static_cast<int>(format) % 3];
}

void SimulatedAdNetwork::queue(double delay, std::function<void()> deliver) {
    // A negative delay counts as 0. The running number settles ties between equal due times and
    // lets update() tell old entries from new ones.
    queue_.push_back({now_ + std::max(0.0, delay), seq_++, std::move(deliver)});
}

void SimulatedAdNetwork::load(AdFormat format, std::string_view adUnitId) {
    // Counted before the checks, so held, repeated and ignored requests are included.
    ++loadRequests_[static_cast<int>(format)];
    if (!isFullscreen(format)) return;
    std::string unit(adUnitId);
    if (!initialized_) {
        std::pair<AdFormat, std::string> request{format, unit};
        // Two early requests for the same format and unit are held as one.
        if (std::find(heldLoads_.begin(), heldLoads_.end(), request) == heldLoads_.end()) heldLoads_.push_back(request);
        return;
    }
    startLoad(format, unit);
}

// Decides the whole load at once: asks the networks in order, adds up their response times, and
// stops at the first that fills. The caller delays the result by that sum, so a fill from the
// third network takes longer than its own latency.
SimulatedAdNetwork::Outcome SimulatedAdNetwork::runWaterfall(const std::string& unit) {
    Outcome out;
    bool answered = false;
    // Stands as the result when the waterfall is empty.
    AdErrorCode lastError = AdErrorCode::NetworkError;
    for (const SimulatedNetworkProfile& n : config_.waterfall) {
        // The jitter is a share of the latency: 1.2 s with jitter 0.3 gives 0.84 to 1.56 s. With
        // jitter 1 the product can reach 0, hence the minimum of 0.05 s below.
        double latency = n.latency * (1.0 + n.jitter * (2.0 * rng_.uniform() - 1.0));
        out.seconds += std::max(0.05, latency);
        if (rng_.uniform() < n.loadErrorRate) {
            lastError = rng_.uniform() < 0.5 ? AdErrorCode::NetworkError : AdErrorCode::NetworkTimeout;
            continue;
        }
        // One network that answers without an ad is enough to make the result NoFill; the last
        // network error is reported only when none answered.
        answered = true;
        if (rng_.uniform() < n.fill) {
            Loaded ad;
            ad.info.networkName = n.name;
            ad.info.adUnitId = unit;
            // The ecpm is a price per 1000 impressions: 12.0 gives between 0.006 and 0.018 for
            // this one.
            ad.info.revenue = n.ecpm / 1000.0 * (0.5 + rng_.uniform());
            ad.displayErrorRate = n.displayErrorRate;
            out.filled = ad;
            return out;
        }
    }
    out.error = answered ? AdErrorCode::NoFill : lastError;
    return out;
}

void SimulatedAdNetwork::startLoad(AdFormat format, const std::string& unit) {
    Unit& u = unitsOf(format)[unit];
    // A unit runs one load at a time and holds at most one ready ad; a request in either state
    // starts nothing.
    if (u.loading || u.ready) return;
    u.loading = true;
    if (!isAdUnitIdForm(unit)) {
        queue(0.2, [this, format, unit] {
            // The flag is cleared before the event so that a listener can ask for the unit again
            // right away.
            unitsOf(format)[unit].loading = false;
            fullscreenEvents(format).loadFailed.raise(unit, {AdErrorCode::InvalidAdUnitId, "unknown ad unit"});
        });
        return;
    }
    // The outcome is drawn now and only delivered later, so the random sequence follows the order
    // of requests, not of deliveries.
    Outcome outcome = runWaterfall(unit);
    queue(outcome.seconds, [this, format, unit, outcome] {
        Unit& done = unitsOf(format)[unit];
        done.loading = false;
        if (outcome.filled) {
            // Stored before loaded is raised, so a listener can already call show().
            done.ready = outcome.filled;
            fullscreenEvents(format).loaded.raise(unit, outcome.filled->info);
        } else {
            fullscreenEvents(format).loadFailed.raise(unit, {outcome.error, "no ad from the waterfall"});
        }
    });
}

bool SimulatedAdNetwork::isReady(AdFormat format, std::string_view adUnitId) const {
    if (!isFullscreen(format)) return false;
    const auto& units = unitsOf(format);
    // find() is used because indexing would create an entry for an unknown unit.
    auto it = units.find(std::string(adUnitId));
    return it != units.end() && it->second.ready.has_value();
}

void SimulatedAdNetwork::show(AdFormat format, std::string_view adUnitId, std::string_view placement,
                              std::string_view /*customData*/) {
    if (!isFullscreen(format)) return;
    ++shows_[static_cast<int>(format)];
    std::string unit(adUnitId);
    // Failures are queued with no delay, not raised here, so the caller hears them from a later
    // update().
    auto failDisplay = [this, format, unit](AdErrorCode code, AdInfo info) {
        queue(0, [this, format, unit, code, info] {
            fullscreenEvents(format).displayFailed.raise(unit, {code, "the ad could not be shown"}, info);
        });
    };
    Unit& u = unitsOf(format)[unit];
    // Tested before the ready ad is touched, so a show refused because another ad is running keeps
    // its loaded ad.
    if (showing_) return failDisplay(AdErrorCode::FullscreenAdAlreadyShowing, {});
    if (!u.ready) return failDisplay(AdErrorCode::FullscreenAdNotReady, {});
    Loaded ad = *u.ready;
    // The ad is used up before the display draw, so a failed display costs it too and the unit
    // needs a new load.
    u.ready.reset();
    ad.info.placement = std::string(placement);
    if (rng_.uniform() < ad.displayErrorRate) return failDisplay(AdErrorCode::AdDisplayFailed, ad.info);
    Showing s;
    s.format = format;
    s.adUnitId = unit;
    s.info = ad.info;
    s.started = now_;
    s.duration = format == AdFormat::Interstitial ? config_.interstitialSeconds : config_.rewardedSeconds;
    // Capped so that a short ad can be closed at its end: closeAfter 5 with a duration of 3 gives
    // 3.
    s.closeAfter = std::min(config_.closeAfter, s.duration);
    showing_ = s;
    queue(0, [this, format, unit, info = ad.info] {
        fullscreenEvents(format).displayed.raise(unit, info);
        fullscreenEvents(format).revenuePaid.raise(unit, info);
    });
}

double SimulatedAdNetwork::showingRemaining() const {
    return showing_ ? std::max(0.0, showing_->duration - showingElapsed()) : 0.0;
}

bool SimulatedAdNetwork::showingClosable() const {
    // The tiny margin absorbs floating-point error in the time difference; without it an ad could
    // miss its closing moment by one update.
    return showing_ && showingElapsed() + 1e-9 >= showing_->closeAfter;
}

bool SimulatedAdNetwork::closeShowing() {
    if (!showingClosable()) return false;
    Showing s = *showing_;
    // Cleared at once, so a listener of the queued events can already show the next ad; the events
    // use the copy.
    showing_.reset();
    // A video watched to its end reports its reward as the player closes it, right before the
    // hidden event, so what the reward opens is not left running behind the ad.
    if (s.rewardPaid)
        queue(0, [this, s] { fullscreenEvents(s.format).rewardReceived.raise(s.adUnitId, {"hint", 1}, s.info); });
    queue(0, [this, s] { fullscreenEvents(s.format).hidden.raise(s.adUnitId, s.info); });
    return true;
}

void SimulatedAdNetwork::clickShowing() {
    if (!showing_) return;
    Showing s = *showing_;
    queue(0, [this, s] { fullscreenEvents(s.format).clicked.raise(s.adUnitId, s.info); });
}

// --- views ---

SimulatedAdNetwork::View& SimulatedAdNetwork::viewOf(AdFormat format) {
    return views_[format == AdFormat::MRec ? 1 : 0];
}

const SimulatedAdNetwork::View& SimulatedAdNetwork::view(AdFormat format) const {
    return views_[format == AdFormat::MRec ? 1 : 0];
}

void SimulatedAdNetwork::createView(AdFormat format, std::string_view adUnitId, AdViewPosition position) {
    if (isFullscreen(format)) return;
    ++loadRequests_[static_cast<int>(format)];
    View& v = viewOf(format);
    // The first call fixes the unit id and position; later ones are counted but change nothing.
    if (v.created) return;
    v.created = true;
    v.adUnitId = std::string(adUnitId);
    v.position = position;
    startViewLoad(format);
}

void SimulatedAdNetwork::startViewLoad(AdFormat format) {
    View& v = viewOf(format);
    if (!isAdUnitIdForm(v.adUnitId)) {
        // A unit the network does not know never loads; it is reported once.
        queue(0.2, [this, format] {
            viewEvents(format).loadFailed.raise(viewOf(format).adUnitId, {AdErrorCode::InvalidAdUnitId, "unknown ad unit"});
        });
        return;
    }
    Outcome outcome = runWaterfall(v.adUnitId);
    queue(outcome.seconds, [this, format, outcome] { viewLoadDone(format, outcome); });
}

void SimulatedAdNetwork::viewLoadDone(AdFormat format, const Outcome& outcome) {
    View& v = viewOf(format);
    ViewAdEvents& events = viewEvents(format);
    if (outcome.filled) {
        // Stays true when a later refresh fails, so the view keeps its last ad and network name.
        v.loaded = true;
        v.networkName = outcome.filled->info.networkName;
        events.loaded.raise(v.adUnitId, outcome.filled->info);
        // Revenue depends on the view being shown at this moment; an ad that arrives while the
        // view is hidden reports none when it is shown later.
        if (v.shown) events.revenuePaid.raise(v.adUnitId, outcome.filled->info);
    } else {
        events.loadFailed.raise(v.adUnitId, {outcome.error, "no ad from the waterfall"});
    }
    // Runs after success and failure alike, so an unfilled view tries again. A viewRefresh of 0
    // gives a single load.
    if (config_.viewRefresh > 0) queue(config_.viewRefresh, [this, format] { startViewLoad(format); });
}

void SimulatedAdNetwork::setViewBackgroundColor(AdFormat format, std::string_view /*adUnitId*/, Color color) {
    if (!isFullscreen(format)) viewOf(format).background = color;
}

void SimulatedAdNetwork::showView(AdFormat format, std::string_view adUnitId) {
    if (isFullscreen(format)) return;
    View& v = viewOf(format);
    // Showing may come before createView(), which then sets its own id and leaves shown as it is.
    if (!v.created) v.adUnitId = std::string(adUnitId);
    v.shown = true;
}

void SimulatedAdNetwork::hideView(AdFormat format, std::string_view /*adUnitId*/) {
    if (!isFullscreen(format)) viewOf(format).shown = false;
}

int SimulatedAdNetwork::loadRequests(AdFormat format) const { return loadRequests_[static_cast<int>(format)]; }
int SimulatedAdNetwork::shows(AdFormat format) const { return shows_[static_cast<int>(format)]; }

// --- main loop ---

void SimulatedAdNetwork::update(double now) {
    // An earlier time is ignored, so the clock does not run backwards.
    now_ = std::max(now_, now);
    // Marks the reward before the auto-close test below, so a video that ends in this update can
    // close in it too. The reward event itself waits for closeShowing().
    if (showing_ && showing_->format != AdFormat::Interstitial && !showing_->rewardPaid &&
        showingElapsed() + 1e-9 >= showing_->duration)
        showing_->rewardPaid = true;
    // An interstitial is tried on each update and closeShowing() refuses until closeAfter has
    // passed. The closing events are queued before limit is taken, so they go out in this same
    // update.
    if (config_.autoClose && showing_ && (showing_->format == AdFormat::Interstitial || showing_->rewardPaid))
        closeShowing();
    // Deliver what was due before this update began, in due order; events queued while
    // delivering wait for the next update.
    const std::uint64_t limit = seq_;
    // Searches afresh for the earliest entry each round, because a delivery may add to the queue:
    // one due at 0.5 goes before one due at 1.0, whatever their numbers. After a long jump in time
    // a refreshing view still advances one step per update.
    for (;;) {
        auto next = queue_.end();
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if (it->seq < limit && it->due <= now_ + 1e-9 &&
                (next == queue_.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq)))
                next = it;
        if (next == queue_.end()) break;
        // Moved out and erased before it runs: the call may queue more entries, which can move the
        // vector's storage and make next invalid.
        auto deliver = std::move(next->deliver);
        queue_.erase(next);
        deliver();
    }
}

}  // namespace platform
