// AdsLovingManager: the game's only contact with advertising. One instance lives for the whole
// run (a later copy removes its own node when created). It initialises the ad-mediation SDK,
// keeps one interstitial, one rewarded video and one rewarded interstitial loaded (failed loads
// are retried after 2, 4, 8, 16, 32, then every 64 seconds, scheduled by name), puts a banner at
// the top centre, creates a medium rectangle at the bottom centre, reports the revenue of every
// paid impression to the attribution SDK (one record in "USD") and passes a rewarded video's
// reward to the single callback `onVideoSuccessReward`.
//
// Callers use only `ShowInterstitial()` and `ShowRewardedAd()` on `instance` (or the helpers
// `ads::requestInterstitial()` / `ads::requestRewardedAd()`, which do nothing when the game runs
// without ads and so there is no instance). The hint flow is the only writer of
// `onVideoSuccessReward`; it is not cleared after running.
//
// Set-up by the creator, written after the behaviour is created and before it first runs:
// `sdk`, `attribution` (either may be null: no ads, no revenue reports) and `settings`. A
// malformed setting is one log line and its format stays unloaded (a malformed SDK key keeps
// every format unloaded). Nothing here logs the SDK key or the app token.
#pragma once

#include <functional>
#include <string>

#include "ads/settings.h"
#include "platform/ad_mediation.h"
#include "platform/attribution.h"
#include "platform/behaviour.h"

namespace ads {

class AdsLovingManager : public platform::Behaviour {
public:
    using OnVideoSuccessReward = std::function<void()>;

    static inline AdsLovingManager* instance = nullptr;
    static inline OnVideoSuccessReward onVideoSuccessReward;

    platform::AdMediationSdk* sdk = nullptr;
    platform::AttributionSdk* attribution = nullptr;
    AdSettings settings = AdSettings::placeholders();

    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;
    bool isMRecShowing = false;

    ~AdsLovingManager() override;
    void onCreated() override;
    void onFirstRun() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // --- used by the rest of the game ---
    void ShowInterstitial();
    void ShowRewardedAd();
    void ShowBanner();

    // --- loads (also scheduled by name for the retries) ---
    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadRewardedInterstitialAd();

    // The delay before retry number `attempt` (1, 2, ...): 2^min(6, attempt) seconds.
    static float retryDelay(int attempt);

    // --- SDK events ---
    void OnSdkInitialized(const platform::AdSdkConfiguration& config);

    void OnInterstitialLoadedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnInterstitialFailedEvent(const std::string& unit, const platform::AdError& error);
    void InterstitialFailedToDisplayEvent(const std::string& unit, const platform::AdError& error, const platform::AdInfo& info);
    void OnInterstitialDismissedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnInterstitialRevenuePaidEvent(const std::string& unit, const platform::AdInfo& info);

    void OnRewardedAdLoadedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnRewardedAdFailedEvent(const std::string& unit, const platform::AdError& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& unit, const platform::AdError& error, const platform::AdInfo& info);
    void OnRewardedAdDisplayedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnRewardedAdClickedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnRewardedAdDismissedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnRewardedAdReceivedRewardEvent(const std::string& unit, const platform::AdReward& reward, const platform::AdInfo& info);
    void OnRewardedAdRevenuePaidEvent(const std::string& unit, const platform::AdInfo& info);

    void OnRewardedInterstitialAdLoadedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnRewardedInterstitialAdFailedEvent(const std::string& unit, const platform::AdError& error);
    void OnRewardedInterstitialAdFailedToDisplayEvent(const std::string& unit, const platform::AdError& error,
                                                      const platform::AdInfo& info);
    void OnRewardedInterstitialAdDisplayedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnRewardedInterstitialAdClickedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnRewardedInterstitialAdDismissedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnRewardedInterstitialAdReceivedRewardEvent(const std::string& unit, const platform::AdReward& reward,
                                                     const platform::AdInfo& info);
    void OnRewardedInterstitialAdRevenuePaidEvent(const std::string& unit, const platform::AdInfo& info);

    void OnBannerAdLoadedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnBannerAdFailedEvent(const std::string& unit, const platform::AdError& error);
    void OnBannerAdClickedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnBannerAdRevenuePaidEvent(const std::string& unit, const platform::AdInfo& info);

    void OnMRecAdLoadedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnMRecAdFailedEvent(const std::string& unit, const platform::AdError& error);
    void OnMRecAdClickedEvent(const std::string& unit, const platform::AdInfo& info);
    void OnMRecAdRevenuePaidEvent(const std::string& unit, const platform::AdInfo& info);

private:
    void checkSettings();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeRewardedInterstitialAds();
    void InitializeBannerAds();
    void InitializeMRecAds();
    void startAttribution();
    void loadFailed(int& counter, const char* line, const platform::AdError& error, const char* operation);
    void trackRevenue(const char* line, const platform::AdInfo& info);
    // Wraps a handler so it does nothing once this manager is gone.
    template <class... A>
    std::function<void(A...)> bind(void (AdsLovingManager::*fn)(A...));

    bool keyOk_ = false;
    bool interstitialOk_ = false;
    bool rewardedOk_ = false;
    bool bannerOk_ = false;
    bool subscribed_ = false;
};

// AdsLovingManager::instance->ShowInterstitial(), or nothing when there is no manager.
void requestInterstitial();
// AdsLovingManager::instance->ShowRewardedAd(), or nothing when there is no manager.
void requestRewardedAd();

}  // namespace ads
