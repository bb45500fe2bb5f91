/*
 * Drives the ad SDK through events. onFirstRun validates the settings, subscribes to the
 * initialized event and starts the SDK; OnSdkInitialized then attaches the handlers of each ad
 * format, requests the first full-screen ads, creates the banner and medium rectangle views and
 * starts attribution. From there the full-screen formats keep themselves stocked: a dismissal or
 * display failure requests the next ad at once, while a failed load goes through loadFailed, which
 * schedules the load again by name after a growing delay. Revenue handlers of every format meet in
 * trackRevenue. Handlers are wrapped by bind, so an SDK that outlives the manager can still hold
 * them.
 */
#include "ads/manager.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/runtime.h"

namespace ads {

using platform::AdError;
using platform::AdFormat;
using platform::AdInfo;
using platform::AdReward;
using platform::AdViewPosition;
namespace log = platform::log;

namespace {
// Appends the name of the error code directly to the text, so callers pass a line that already
// ends in ": ". Nothing else from the error reaches the log.
std::string withCode(const char* line, const AdError& error) {
    return std::string(line) + std::string(platform::adErrorCodeName(error.code));
}
}  // namespace

// --- life ---

AdsLovingManager::~AdsLovingManager() {
    // The comparison matters for a second copy: destroying it must not clear the pointer to the
    // manager that holds the role.
    if (instance == this) instance = nullptr;
}

// Settles which manager owns `instance` before onFirstRun, which stays idle in any manager that
// did not get it.
void AdsLovingManager::onCreated() { platform::claimSingleton(this, instance); }

void AdsLovingManager::onRemoved() {
    // Clears the pointer at removal already, so the request helpers stop reaching this manager
    // even if its destructor runs later. Whichever of the two comes second finds nothing to clear.
    if (instance == this) instance = nullptr;
}

// Turns a member function into a callback the SDK can store. The lambda holds a raw `this`
// together with a life token, and tests the token before touching `this`; without that test an
// event arriving after destruction would call into a dead object.
template <class... A>
std::function<void(A...)> AdsLovingManager::bind(void (AdsLovingManager::*fn)(A...)) {
    return [this, fn, life = lifeToken()](A... args) {
        if (!life.expired()) (this->*fn)(args...);
    };
}

void AdsLovingManager::onFirstRun() {
    // A duplicate manager stops here, so it neither subscribes nor starts the SDK a second time.
    if (instance != this) return;
    instance = this;
    checkSettings();
    // checkSettings has to run first, since it sets keyOk_. With no SDK or a malformed key nothing
    // is subscribed and the SDK is never initialised from here.
    if (!sdk || !keyOk_) return;
    // Subscribing comes before initialize() so that the event cannot be missed, even if it is
    // raised during that call. The flag keeps OnSdkInitialized from being attached twice.
    if (!subscribed_) sdk->initialized.subscribe(bind(&AdsLovingManager::OnSdkInitialized));
    subscribed_ = true;
    sdk->setSdkKey(settings.SdkKey);
    sdk->initialize();
    // These two calls do not wait for OnSdkInitialized. InitializeRewardedAds requests the
    // rewarded video again after attaching its handlers.
    LoadRewardedAd();
    ShowBanner();
}

// A malformed setting is said once; its format then stays unloaded.
void AdsLovingManager::checkSettings() {
    // The flags are stored rather than acted on here: onFirstRun tests keyOk_, and the load, show
    // and banner set-up code tests the flag of its own format. One bad unit id therefore leaves
    // the other formats working.
    keyOk_ = isSdkKeyForm(settings.SdkKey);
    interstitialOk_ = isUnitIdForm(settings.InterstitialAdUnitId);
    rewardedOk_ = isUnitIdForm(settings.RewardedAdUnitId);
    bannerOk_ = isUnitIdForm(settings.BannerAdUnitId);
    if (!keyOk_) log::write("SdkKey is malformed (it needs 86 letters, digits or underscores); no ads are loaded");
    // Shared middle of three messages, with a space at each end so the parts join up. The setting
    // is named but its value is not printed.
    const char* unitForm = " is malformed (it needs 16 lowercase hexadecimal digits); ";
    if (!interstitialOk_) log::write(std::string("InterstitialAdUnitId") + unitForm + "the interstitial stays unloaded");
    if (!rewardedOk_) log::write(std::string("RewardedAdUnitId") + unitForm + "the rewarded video stays unloaded");
    if (!bannerOk_) log::write(std::string("BannerAdUnitId") + unitForm + "the banner stays unloaded");
}

// Maps operation names to methods for calls made by name. The three Load names must match the
// strings the failure handlers pass to loadFailed, because a retry is scheduled under that string;
// renaming one side alone would break the retry.
bool AdsLovingManager::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"LoadInterstitial", &AdsLovingManager::LoadInterstitial},
                               {"LoadRewardedAd", &AdsLovingManager::LoadRewardedAd},
                               {"LoadRewardedInterstitialAd", &AdsLovingManager::LoadRewardedInterstitialAd},
                               {"ShowInterstitial", &AdsLovingManager::ShowInterstitial},
                               {"ShowRewardedAd", &AdsLovingManager::ShowRewardedAd},
                               {"ShowBanner", &AdsLovingManager::ShowBanner}});
}

// --- start-up ---

void AdsLovingManager::OnSdkInitialized(const platform::AdSdkConfiguration&) {
    // Meant to run once per manager: each Initialize call adds subscriptions, so a second run
    // would have the same event handled twice.
    log::write("Ad SDK is initialized");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeRewardedInterstitialAds();
    InitializeBannerAds();
    InitializeMRecAds();
    startAttribution();
}

void AdsLovingManager::InitializeInterstitialAds() {
    auto& e = sdk->interstitial;
    // The handlers are attached before the first load below, so its success or failure is not
    // lost. The rewarded formats follow the same order.
    e.loaded.subscribe(bind(&AdsLovingManager::OnInterstitialLoadedEvent));
    e.loadFailed.subscribe(bind(&AdsLovingManager::OnInterstitialFailedEvent));
    e.displayFailed.subscribe(bind(&AdsLovingManager::InterstitialFailedToDisplayEvent));
    e.hidden.subscribe(bind(&AdsLovingManager::OnInterstitialDismissedEvent));
    e.revenuePaid.subscribe(bind(&AdsLovingManager::OnInterstitialRevenuePaidEvent));
    LoadInterstitial();
}

void AdsLovingManager::InitializeRewardedAds() {
    auto& e = sdk->rewarded;
    e.loaded.subscribe(bind(&AdsLovingManager::OnRewardedAdLoadedEvent));
    e.loadFailed.subscribe(bind(&AdsLovingManager::OnRewardedAdFailedEvent));
    e.displayFailed.subscribe(bind(&AdsLovingManager::OnRewardedAdFailedToDisplayEvent));
    e.displayed.subscribe(bind(&AdsLovingManager::OnRewardedAdDisplayedEvent));
    e.clicked.subscribe(bind(&AdsLovingManager::OnRewardedAdClickedEvent));
    e.hidden.subscribe(bind(&AdsLovingManager::OnRewardedAdDismissedEvent));
    e.rewardReceived.subscribe(bind(&AdsLovingManager::OnRewardedAdReceivedRewardEvent));
    e.revenuePaid.subscribe(bind(&AdsLovingManager::OnRewardedAdRevenuePaidEvent));
    // Starts the cycle that OnRewardedAdDismissedEvent and the failure handlers keep going.
    LoadRewardedAd();
}

void AdsLovingManager::InitializeRewardedInterstitialAds() {
    auto& e = sdk->rewardedInterstitial;
    e.loaded.subscribe(bind(&AdsLovingManager::OnRewardedInterstitialAdLoadedEvent));
    e.loadFailed.subscribe(bind(&AdsLovingManager::OnRewardedInterstitialAdFailedEvent));
    e.displayFailed.subscribe(bind(&AdsLovingManager::OnRewardedInterstitialAdFailedToDisplayEvent));
    e.displayed.subscribe(bind(&AdsLovingManager::OnRewardedInterstitialAdDisplayedEvent));
    e.clicked.subscribe(bind(&AdsLovingManager::OnRewardedInterstitialAdClickedEvent));
    e.hidden.subscribe(bind(&AdsLovingManager::OnRewardedInterstitialAdDismissedEvent));
    e.rewardReceived.subscribe(bind(&AdsLovingManager::OnRewardedInterstitialAdReceivedRewardEvent));
    e.revenuePaid.subscribe(bind(&AdsLovingManager::OnRewardedInterstitialAdRevenuePaidEvent));
    LoadRewardedInterstitialAd();
}

void AdsLovingManager::InitializeBannerAds() {
    auto& e = sdk->banner;
    e.loaded.subscribe(bind(&AdsLovingManager::OnBannerAdLoadedEvent));
    e.loadFailed.subscribe(bind(&AdsLovingManager::OnBannerAdFailedEvent));
    e.clicked.subscribe(bind(&AdsLovingManager::OnBannerAdClickedEvent));
    e.revenuePaid.subscribe(bind(&AdsLovingManager::OnBannerAdRevenuePaidEvent));
    // The handlers above are attached even when the unit id is malformed; only the creation of the
    // view is skipped.
    if (!bannerOk_) return;
    sdk->createView(AdFormat::Banner, settings.BannerAdUnitId, AdViewPosition::TopCenter);
    // Addresses the view by format and unit id, so it has to follow createView for the same pair.
    sdk->setViewBackgroundColor(AdFormat::Banner, settings.BannerAdUnitId, {0, 0, 0, 1});
}

void AdsLovingManager::InitializeMRecAds() {
    auto& e = sdk->mrec;
    e.loaded.subscribe(bind(&AdsLovingManager::OnMRecAdLoadedEvent));
    e.loadFailed.subscribe(bind(&AdsLovingManager::OnMRecAdFailedEvent));
    e.clicked.subscribe(bind(&AdsLovingManager::OnMRecAdClickedEvent));
    e.revenuePaid.subscribe(bind(&AdsLovingManager::OnMRecAdRevenuePaidEvent));
    sdk->createView(AdFormat::MRec, settings.MRecAdUnitId, AdViewPosition::BottomCenter);
}

void AdsLovingManager::startAttribution() {
    // Attribution is optional. Without it ads still run, and trackRevenue stops after its log
    // line.
    if (attribution) attribution->start({settings.AttributionAppToken, platform::AttributionEnvironment::Sandbox});
}

// --- requests ---

void AdsLovingManager::ShowInterstitial() {
    // When no ad is ready the request is simply dropped. No load is started here, as the initial
    // load, the dismissal and failure handlers and the timed retries take care of that.
    if (sdk && interstitialOk_ && sdk->isReady(AdFormat::Interstitial, settings.InterstitialAdUnitId))
        sdk->show(AdFormat::Interstitial, settings.InterstitialAdUnitId);
}

// The else branch covers a missing SDK, a malformed unit id and an ad that is not ready.
// LoadRewardedAd repeats the first two tests, so only the last leads to a load. The caller is not
// told, and the video is not shown by itself once loaded: OnRewardedAdLoadedEvent only logs and
// resets the counter.
void AdsLovingManager::ShowRewardedAd() {
    if (sdk && rewardedOk_ && sdk->isReady(AdFormat::Rewarded, settings.RewardedAdUnitId))
        sdk->show(AdFormat::Rewarded, settings.RewardedAdUnitId);
    else
        LoadRewardedAd();
}

void AdsLovingManager::ShowBanner() {
    // Creates nothing itself; the view comes from InitializeBannerAds.
    if (sdk && bannerOk_) sdk->showView(AdFormat::Banner, settings.BannerAdUnitId);
}

void AdsLovingManager::LoadInterstitial() {
    // Also the target of the timed retries, so the tests are made again at each call.
    if (sdk && interstitialOk_) sdk->load(AdFormat::Interstitial, settings.InterstitialAdUnitId);
}

void AdsLovingManager::LoadRewardedAd() {
    if (sdk && rewardedOk_) sdk->load(AdFormat::Rewarded, settings.RewardedAdUnitId);
}

void AdsLovingManager::LoadRewardedInterstitialAd() {
    if (sdk) sdk->load(AdFormat::RewardedInterstitial, settings.RewardedInterstitialAdUnitId);
}

float AdsLovingManager::retryDelay(int attempt) {
    // The clamp caps the exponent at 6, so attempt 3 gives 8 seconds and attempts 6 and 9 both
    // give 64. An attempt of 0 or below would give 1 second.
    return std::pow(2.0f, static_cast<float>(std::clamp(attempt, 0, 6)));
}

// Common path for a failed load. `counter` is the retry counter of the format, taken by reference
// so the count survives between failures, and `operation` must be a name known to callOperation.
void AdsLovingManager::loadFailed(int& counter, const char* line, const AdError& error, const char* operation) {
    // Raised before the delay is computed, so from 0 the first failure waits 2 seconds and the
    // second 4. A loaded event sets the counter back to 0, and the next failure starts at 2
    // seconds again.
    ++counter;
    float delay = retryDelay(counter);
    log::write(withCode(line, error));
    invoke(operation, delay);
}

// The log line is written in every case; the record is sent only when both the SDK and attribution
// are present.
void AdsLovingManager::trackRevenue(const char* line, const AdInfo& info) {
    log::write(line);
    if (!sdk) return;
    (void)sdk->configuration();
    if (!attribution) return;
    // Network, unit and placement come from the event's own info rather than from the settings,
    // which lets one function serve all formats.
    platform::AdRevenueRecord r;
    r.source = std::string(platform::kMediationRevenueSource);
    r.revenue = info.revenue;
    r.currency = "USD";
    r.adNetwork = info.networkName;
    r.adUnit = info.adUnitId;
    r.placement = info.placement;
    attribution->trackAdRevenue(r);
}

// --- interstitial ---

void AdsLovingManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    log::write("Interstitial loaded");
    // Ends the run of failures, so a later one does not inherit a long delay.
    interstitialRetryAttempt = 0;
}

void AdsLovingManager::OnInterstitialFailedEvent(const std::string&, const AdError& error) {
    loadFailed(interstitialRetryAttempt, "Interstitial failed to load with error code: ", error, "LoadInterstitial");
}

void AdsLovingManager::InterstitialFailedToDisplayEvent(const std::string&, const AdError& error, const AdInfo&) {
    log::write(withCode("Interstitial failed to display with error code: ", error));
    // Requests a replacement at once, without raising the retry counter. If that load fails too,
    // OnInterstitialFailedEvent takes over with its delays.
    LoadInterstitial();
}

void AdsLovingManager::OnInterstitialDismissedEvent(const std::string&, const AdInfo&) {
    log::write("Interstitial dismissed");
    // The ad just shown is used up, so the next one is requested now to be ready for a later
    // ShowInterstitial.
    LoadInterstitial();
}

void AdsLovingManager::OnInterstitialRevenuePaidEvent(const std::string&, const AdInfo& info) {
    trackRevenue("Interstitial revenue paid", info);
}

// --- rewarded ---

void AdsLovingManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    log::write("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void AdsLovingManager::OnRewardedAdFailedEvent(const std::string&, const AdError& error) {
    loadFailed(rewardedRetryAttempt, "Rewarded ad failed to load with error code: ", error, "LoadRewardedAd");
}

void AdsLovingManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdError& error, const AdInfo&) {
    log::write(withCode("Rewarded ad failed to display with error code: ", error));
    LoadRewardedAd();
}

void AdsLovingManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) { log::write("Rewarded ad displayed"); }

void AdsLovingManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) { log::write("Rewarded ad clicked"); }

void AdsLovingManager::OnRewardedAdDismissedEvent(const std::string&, const AdInfo&) {
    log::write("Rewarded ad dismissed");
    LoadRewardedAd();
}

void AdsLovingManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
    log::write("Rewarded ad received reward");
    // The callback is static and may be unset; calling an empty std::function would throw. The
    // reward's contents are not passed on, so the receiver learns only that a reward was earned.
    if (onVideoSuccessReward) onVideoSuccessReward();
}

void AdsLovingManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo& info) {
    trackRevenue("Rewarded ad revenue paid", info);
}

// --- rewarded interstitial ---

void AdsLovingManager::OnRewardedInterstitialAdLoadedEvent(const std::string&, const AdInfo&) {
    log::write("Rewarded interstitial ad loaded");
    rewardedInterstitialRetryAttempt = 0;
}

void AdsLovingManager::OnRewardedInterstitialAdFailedEvent(const std::string&, const AdError& error) {
    // Uses its own counter, so failures of this format do not lengthen the waits of the other two.
    loadFailed(rewardedInterstitialRetryAttempt, "Rewarded interstitial ad failed to load with error code: ", error,
               "LoadRewardedInterstitialAd");
}

void AdsLovingManager::OnRewardedInterstitialAdFailedToDisplayEvent(const std::string&, const AdError& error, const AdInfo&) {
    log::write(withCode("Rewarded interstitial ad failed to display with error code: ", error));
    LoadRewardedInterstitialAd();
}

void AdsLovingManager::OnRewardedInterstitialAdDisplayedEvent(const std::string&, const AdInfo&) {
    log::write("Rewarded interstitial ad displayed");
}

void AdsLovingManager::OnRewardedInterstitialAdClickedEvent(const std::string&, const AdInfo&) {
    log::write("Rewarded interstitial ad clicked");
}

void AdsLovingManager::OnRewardedInterstitialAdDismissedEvent(const std::string&, const AdInfo&) {
    log::write("Rewarded interstitial ad dismissed");
    LoadRewardedInterstitialAd();
}

void AdsLovingManager::OnRewardedInterstitialAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
    // The reward is only logged. onVideoSuccessReward is run from OnRewardedAdReceivedRewardEvent
    // alone.
    log::write("Rewarded interstitial ad received reward");
}

void AdsLovingManager::OnRewardedInterstitialAdRevenuePaidEvent(const std::string&, const AdInfo& info) {
    trackRevenue("Rewarded interstitial ad revenue paid", info);
}

// --- banner and medium rectangle ---

void AdsLovingManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) { log::write("Banner ad loaded"); }

void AdsLovingManager::OnBannerAdFailedEvent(const std::string&, const AdError& error) {
    // No retry is scheduled for a view format, unlike the three full-screen ones; the same holds
    // for the medium rectangle.
    log::write(withCode("Banner ad failed to load with error code: ", error));
}

void AdsLovingManager::OnBannerAdClickedEvent(const std::string&, const AdInfo&) { log::write("Banner ad clicked"); }

void AdsLovingManager::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo& info) {
    trackRevenue("Banner ad revenue paid", info);
}

void AdsLovingManager::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) { log::write("MRec ad loaded"); }

void AdsLovingManager::OnMRecAdFailedEvent(const std::string&, const AdError& error) {
    log::write(withCode("MRec ad failed to load with error code: ", error));
}

void AdsLovingManager::OnMRecAdClickedEvent(const std::string&, const AdInfo&) { log::write("MRec ad clicked"); }

void AdsLovingManager::OnMRecAdRevenuePaidEvent(const std::string&, const AdInfo& info) {
    trackRevenue("MRec ad revenue paid", info);
}

// --- helpers for callers ---

void requestInterstitial() {
    // The pointer is null before a manager claims it and again after onRemoved or the destructor,
    // so it is tested at each call instead of being kept by callers.
    if (AdsLovingManager::instance) AdsLovingManager::instance->ShowInterstitial();
}

void requestRewardedAd() {
    if (AdsLovingManager::instance) AdsLovingManager::instance->ShowRewardedAd();
}

}  // namespace ads
