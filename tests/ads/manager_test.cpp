// The ad manager on the simulated network: start-up, the load retry, display failures, the
// single instance, early requests, the reward callback and revenue records.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ads_fixture.h"

using adstest::AdsFixture;
using adstest::sureNetwork;
using ads::AdsLovingManager;
using platform::AdFormat;

TEST(AdsManager, StartsUpAndLoadsTheFormats) {
    // With the placeholder settings the interstitial, rewarded and banner units load, while the
    // rewarded interstitial and MRec units are refused as invalid. One start-up therefore
    // exercises both the success and the failure handlers.
    AdsFixture f;
    auto& m = f.addManager();
    f.run(3);
    EXPECT_EQ(AdsLovingManager::instance, &m);
    EXPECT_TRUE(f.network->isInitialized());
    EXPECT_TRUE(f.logs.contains("Ad SDK is initialized"));
    EXPECT_TRUE(f.network->isReady(AdFormat::Interstitial, m.settings.InterstitialAdUnitId));
    EXPECT_TRUE(f.network->isReady(AdFormat::Rewarded, m.settings.RewardedAdUnitId));
    for (const char* line : {"Interstitial loaded", "Rewarded ad loaded", "Banner ad loaded",
                             "Rewarded interstitial ad failed to load with error code: InvalidAdUnitId",
                             "MRec ad failed to load with error code: InvalidAdUnitId"})
        EXPECT_TRUE(f.logs.contains(line)) << line;
    // The banner is shown by the manager itself during start-up; the MRec view is only created and
    // placed.
    EXPECT_TRUE(f.network->view(AdFormat::Banner).shown);
    EXPECT_EQ(f.network->view(AdFormat::Banner).position, platform::AdViewPosition::TopCenter);
    EXPECT_EQ(f.network->view(AdFormat::Banner).background, (platform::Color{0, 0, 0, 1}));
    EXPECT_TRUE(f.network->view(AdFormat::MRec).created);
    EXPECT_EQ(f.network->view(AdFormat::MRec).position, platform::AdViewPosition::BottomCenter);
    EXPECT_FALSE(f.network->view(AdFormat::MRec).shown);
    EXPECT_FALSE(m.isMRecShowing);
    EXPECT_TRUE(f.attribution.started());
    // The placeholder rewarded interstitial keeps being retried.
    int before = f.network->loadRequests(AdFormat::RewardedInterstitial);
    // A refused unit id is handled like any other failed load: the counter climbs and new requests
    // follow. Only lower bounds are checked, so the test does not hang on exact timing.
    f.run(10);
    EXPECT_GT(f.network->loadRequests(AdFormat::RewardedInterstitial), before);
    EXPECT_GE(m.rewardedInterstitialRetryAttempt, 2);
}

// Seven consecutive failures: a retry 2, 4, 8, 16, 32, 64 and 64 seconds after each; after a
// success the next failure is retried after 2 seconds again.
TEST(AdsManager, LoadRetryDelaysDoubleUpToAMinuteAndResetOnSuccess) {
    AdsFixture f(sureNetwork(0.0));
    auto& m = f.addManager();
    std::vector<double> failures, requests;
    // This listener sits beside the manager's own on the same event and notes when each failure is
    // delivered.
    f.network->interstitial.loadFailed.subscribe(
        [&](const std::string&, const platform::AdError& e) {
            EXPECT_EQ(e.code, platform::AdErrorCode::NoFill);
            failures.push_back(f.rt->time());
        });
    int seen = 0;
    // The network offers only a running count of requests, so a request is dated by the frame in
    // which the count is seen to rise. It has to be called on every frame, or the recorded time
    // would be late.
    auto watch = [&] {
        if (f.network->loadRequests(AdFormat::Interstitial) > seen) {
            seen = f.network->loadRequests(AdFormat::Interstitial);
            requests.push_back(f.rt->time());
        }
    };
    // Eight requests are needed to see seven gaps between a failure and its retry. The waits add
    // up to 2+4+8+16+32+64+64 = 190 seconds, well inside the 400 allowed.
    auto until = [&](std::size_t n) { return f.runUntil([&] { watch(); return requests.size() >= n; }, 400); };
    ASSERT_TRUE(until(8));
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    ASSERT_GE(failures.size(), 7u);
    // Request 0 is the first load, so failure k is answered by request k + 1: the first gap is
    // requests[1] - failures[0], about 2 seconds. The tolerance is just over one frame of 0.05
    // seconds.
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(requests[k + 1] - failures[k], expected[k], 0.06) << "failure " << k + 1;
    EXPECT_EQ(m.interstitialRetryAttempt, 7);

    // The eighth request fills; the next failure after that is retried after 2 seconds.
    auto config = sureNetwork(1.0);
    // The loop above stopped as soon as it saw the eighth request, and the counter still stands at
    // 7, so that load has not failed yet and can be decided by the new fill rate.
    f.network->reconfigure(config);
    ASSERT_TRUE(f.runUntil([&] { return f.network->isReady(AdFormat::Interstitial, m.settings.InterstitialAdUnitId); }));
    EXPECT_EQ(m.interstitialRetryAttempt, 0);
    // The fill rate drops before the loaded ad is shown. That ad can still be shown, but the load
    // asked for after it closes must fail.
    f.network->reconfigure(sureNetwork(0.0));
    m.ShowInterstitial();
    ASSERT_TRUE(f.runUntil([&] { return f.network->showingClosable(); }));
    // Counted before the ad is closed, so the wait below ends on the failure of the reload and not
    // on an older one.
    std::size_t failed = failures.size();
    ASSERT_TRUE(f.network->closeShowing());
    ASSERT_TRUE(f.runUntil([&] { watch(); return failures.size() > failed; }));
    // The reload's own request was already recorded by watch while waiting for its failure, so the
    // next one recorded is the retry.
    std::size_t asked = requests.size();
    ASSERT_TRUE(f.runUntil([&] { watch(); return requests.size() > asked; }));
    // Without the reset on success this gap would be 64 seconds, as after the seventh failure.
    EXPECT_NEAR(requests.back() - failures.back(), 2.0, 0.06);
    EXPECT_EQ(m.interstitialRetryAttempt, 1);
}

TEST(AdsManager, RewardedDisplayFailurePaysNothingAndReloadsAtOnce) {
    auto config = sureNetwork();
    // Loads still succeed; it is each attempt to show the ad that fails.
    config.waterfall[0].displayErrorRate = 1.0;
    AdsFixture f(config);
    auto& m = f.addManager();
    int rewards = 0;
    AdsLovingManager::onVideoSuccessReward = [&] { ++rewards; };
    ASSERT_TRUE(f.runUntil([&] { return f.network->isReady(AdFormat::Rewarded, m.settings.RewardedAdUnitId); }));
    m.rewardedRetryAttempt = 3;  // as if earlier loads had failed
    int loads = f.network->loadRequests(AdFormat::Rewarded);
    m.ShowRewardedAd();
    EXPECT_EQ(f.network->loadRequests(AdFormat::Rewarded), loads) << "the failure comes later, not inside the call";
    // A single frame is enough to deliver the failure event that the show call left waiting.
    f.run(0.05);
    EXPECT_TRUE(f.logs.contains("Rewarded ad failed to display with error code: AdDisplayFailed"));
    // The reload is asked for in that same frame. A retry at a count of 3 would have waited 8
    // seconds, so a failed display does not go through the load retry, and the counter is left
    // alone.
    EXPECT_EQ(f.network->loadRequests(AdFormat::Rewarded), loads + 1);
    EXPECT_EQ(m.rewardedRetryAttempt, 3);
    // Stepping on gives a reward that came late the chance to be counted.
    f.run(20);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(f.network->showing(), nullptr);
}

TEST(AdsManager, ASecondManagerRemovesItselfAndTheFirstKeepsItsAds) {
    AdsFixture f;
    // Loading this screen adds another manager while the first is alive, as happens when a player
    // comes back to a screen that carries one.
    f.rt->registerScreen("Again", [&](platform::Runtime&) { f.addManager(); });
    auto& first = f.addManager();
    f.run(3);
    ASSERT_TRUE(f.network->isReady(AdFormat::Interstitial, first.settings.InterstitialAdUnitId));
    // Both numbers are taken before the second manager exists. If it subscribed and stayed
    // subscribed, each event would be handled twice; if it asked for loads, it would disturb those
    // of the first.
    std::size_t listeners = f.network->interstitial.loaded.listenerCount();
    int loads = f.network->loadRequests(AdFormat::Interstitial);
    f.rt->loadScreen("Again");
    f.run(1);
    EXPECT_EQ(AdsLovingManager::instance, &first);
    EXPECT_EQ(f.rt->findAll<AdsLovingManager>().size(), 1u);
    EXPECT_EQ(f.network->interstitial.loaded.listenerCount(), listeners);
    EXPECT_EQ(f.network->loadRequests(AdFormat::Interstitial), loads);
    EXPECT_TRUE(f.network->isReady(AdFormat::Interstitial, first.settings.InterstitialAdUnitId));
    // The surviving manager must still be able to show the ad it had loaded earlier.
    first.ShowInterstitial();
    f.run(0.1);
    EXPECT_NE(f.network->showing(), nullptr);
}

TEST(AdsManager, RewardedRequestBeforeInitialisationShowsNothingAndAsksForOneLoad) {
    AdsFixture f;
    auto& m = f.addManager();
    // One frame lets the manager start, but 0.01 seconds is far short of the 0.25 seconds the
    // network takes to initialise.
    f.rt->frame(0.01f);
    ASSERT_FALSE(f.network->isInitialized());
    int loads = f.network->loadRequests(AdFormat::Rewarded);
    // With nothing ready, the request to show turns into a request to load. It is counted at once,
    // even though the network is still starting.
    m.ShowRewardedAd();
    EXPECT_EQ(f.network->loadRequests(AdFormat::Rewarded), loads + 1);
    EXPECT_EQ(f.network->shows(AdFormat::Rewarded), 0);
    f.run(0.1);
    EXPECT_EQ(f.network->showing(), nullptr);
}

TEST(AdsManager, RewardComesAtTheEndOfTheVideoAndTheCallbackStays) {
    AdsFixture f;
    auto& m = f.addManager();
    int rewards = 0;
    AdsLovingManager::onVideoSuccessReward = [&] { ++rewards; };
    ASSERT_TRUE(f.runUntil([&] { return f.network->isReady(AdFormat::Rewarded, m.settings.RewardedAdUnitId); }));
    m.ShowRewardedAd();
    // The two runs bracket the end of the video: the first stops one second before it, the second
    // 0.2 seconds after it.
    f.run(f.network->config().rewardedSeconds - 1);
    EXPECT_FALSE(f.network->showing()->rewardPaid);
    f.run(1.2);
    // The network marks the reward as earned when the video ends, but the event that reaches the
    // callback waits until the ad is closed.
    EXPECT_TRUE(f.network->showing()->rewardPaid);
    EXPECT_EQ(rewards, 0) << "reported as the player closes the video";
    ASSERT_TRUE(f.network->closeShowing());
    f.run(0.05);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(f.logs.contains("Rewarded ad received reward"));
    ASSERT_TRUE(f.runUntil([&] { return f.network->isReady(AdFormat::Rewarded, m.settings.RewardedAdUnitId); }));
    EXPECT_TRUE(f.logs.contains("Rewarded ad dismissed"));
    // The manager does not clear the static callback after a reward, so it would fire for the next
    // video too. AdsFixture resets it before and after each test to keep them apart.
    EXPECT_TRUE(static_cast<bool>(AdsLovingManager::onVideoSuccessReward));
    // Closed early: the hidden event, no reward.
    m.ShowRewardedAd();
    // Just past the moment closing becomes possible, and before the video's end.
    f.run(f.network->config().closeAfter + 0.1);
    ASSERT_TRUE(f.network->closeShowing());
    // Runs on for the full length of a video, so a countdown that survived the close would be
    // caught paying its reward.
    f.run(f.network->config().rewardedSeconds);
    EXPECT_EQ(rewards, 1);
}

// Each revenue event, of every format, is one attribution record in "USD" with the ad info's
// network, unit and placement.
TEST(AdsManager, EveryRevenueEventIsOneAttributionRecordInDollars) {
    AdsFixture f;
    f.addManager();
    f.run(3);
    // Start-up may already have left records, so the object is replaced by an empty one. Assigning
    // in place matters: the manager holds its address, which stays the same.
    f.attribution = platform::FileAttribution();
    f.attribution.start({});
    struct Case {
        AdFormat format;
        const char* line;
    };
    // The events are raised by hand rather than by playing ads, because the placeholder units of
    // two of these formats never load.
    const Case cases[] = {
        {AdFormat::Interstitial, "Interstitial revenue paid"},
        {AdFormat::Rewarded, "Rewarded ad revenue paid"},
        {AdFormat::RewardedInterstitial, "Rewarded interstitial ad revenue paid"},
        {AdFormat::Banner, "Banner ad revenue paid"},
        {AdFormat::MRec, "MRec ad revenue paid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The network name differs for each format, so a record left from the previous round
        // cannot pass for this one.
        platform::AdInfo info{"Net " + std::string(platform::adFormatName(c.format)), "0123456789abcdef", "level", 0.0125};
        std::size_t before = f.attribution.records().size();
        f.logs.clear();
        // Full-screen formats and views keep their events in separate groups, so the format
        // decides which accessor to use.
        if (platform::isFullscreen(c.format))
            f.network->fullscreenEvents(c.format).revenuePaid.raise(info.adUnitId, info);
        else
            f.network->viewEvents(c.format).revenuePaid.raise(info.adUnitId, info);
        ASSERT_EQ(f.attribution.records().size(), before + 1);
        const auto& r = f.attribution.records().back();
        EXPECT_EQ(r.currency, "USD");
        EXPECT_EQ(r.source, platform::kMediationRevenueSource);
        EXPECT_DOUBLE_EQ(r.revenue, 0.0125);
        EXPECT_EQ(r.adNetwork, info.networkName);
        EXPECT_EQ(r.adUnit, info.adUnitId);
        EXPECT_EQ(r.placement, "level");
        // The whole log is compared, not searched, so a second line from another format's handler
        // would fail the test.
        EXPECT_EQ(f.logs.lines(), std::vector<std::string>{c.line});
    }
}

TEST(AdsManager, AShownInterstitialGivesExactlyOneRecord) {
    AdsFixture f;
    auto& m = f.addManager();
    f.run(3);
    // Records made during start-up, such as the banner's impression, are left out by comparing
    // against this count.
    std::size_t before = f.attribution.records().size();
    m.ShowInterstitial();
    f.run(1);
    ASSERT_EQ(f.attribution.records().size(), before + 1);
    EXPECT_EQ(f.attribution.records().back().adNetwork, "Sim One");
    EXPECT_GT(f.attribution.records().back().revenue, 0.0);
}

// A level completed, then restarted at once: two requests; the second shows an ad only once the
// manager has loaded a new one since the first was closed.
TEST(AdsManager, BackToBackInterstitialRequestsShowOnlyWhatHasLoaded) {
    AdsFixture f;
    auto& m = f.addManager();
    f.run(3);
    m.ShowInterstitial();  // level complete
    f.run(0.1);
    ASSERT_NE(f.network->showing(), nullptr);
    // Closing is refused until closeAfter seconds have passed since the ad was shown.
    f.run(f.network->config().closeAfter);
    ASSERT_TRUE(f.network->closeShowing());
    f.run(0.05);
    EXPECT_TRUE(f.logs.contains("Interstitial dismissed"));
    m.ShowInterstitial();  // restart, at once: the next one is still loading
    f.run(0.1);
    EXPECT_EQ(f.network->showing(), nullptr);
    // Only ads that really came up are counted; the refused second request leaves the number at 1.
    EXPECT_EQ(f.network->shows(AdFormat::Interstitial), 1);
    // Time for the load that began when the first ad was dismissed.
    f.run(1);
    m.ShowInterstitial();  // a later moment, with the new one loaded
    f.run(0.1);
    EXPECT_NE(f.network->showing(), nullptr);
    EXPECT_EQ(f.network->shows(AdFormat::Interstitial), 2);
}

TEST(AdsManager, MalformedSettingsAreLoggedAndTheirFormatsStayUnloaded) {
    struct Case {
        const char* what;
        // A pointer to the member lets each row spoil one setting and leave the others at their
        // placeholder values.
        std::string ads::AdSettings::*field;
        std::string value;
        const char* line;
        AdFormat unloaded;
    };
    // The two bad keys are checked against different formats, because the key affects more than
    // one. "00000000000000A1" has the usual 16 characters and fails on its capital letter.
    const Case cases[] = {
        {"short key", &ads::AdSettings::SdkKey, "abc", "SdkKey is malformed", AdFormat::Rewarded},
        {"key with a dash", &ads::AdSettings::SdkKey, std::string(85, 'a') + "-", "SdkKey is malformed", AdFormat::Interstitial},
        {"upper-case unit", &ads::AdSettings::InterstitialAdUnitId, "00000000000000A1", "InterstitialAdUnitId is malformed",
         AdFormat::Interstitial},
        {"short unit", &ads::AdSettings::RewardedAdUnitId, "b2", "RewardedAdUnitId is malformed", AdFormat::Rewarded},
        {"banner unit", &ads::AdSettings::BannerAdUnitId, "zz00000000000000", "BannerAdUnitId is malformed", AdFormat::Banner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsFixture f;
        ads::AdSettings s = ads::AdSettings::placeholders();
        s.*(c.field) = c.value;
        s.AttributionAppToken = "secret-token-value";
        f.addManager(s);
        f.run(3);
        EXPECT_TRUE(f.logs.contains(c.line));
        // No request is made at all, unlike the placeholder units, which are requested, refused
        // and retried.
        EXPECT_EQ(f.network->loadRequests(c.unloaded), 0);
        // The log may name a broken setting but not show its value. Values as short as "b2" are
        // searched for in every line, so a new log message that happens to contain one would fail
        // here.
        for (const auto& line : f.logs.lines()) {
            EXPECT_EQ(line.find(c.value), std::string::npos) << line;
            EXPECT_EQ(line.find("secret-token-value"), std::string::npos) << line;
        }
    }
}

TEST(AdsManager, HelpersDoNothingWithoutAManager) {
    // Cleared by hand so that the result does not depend on earlier tests. Reaching the end
    // without a crash is the whole check.
    AdsLovingManager::instance = nullptr;
    ads::requestInterstitial();
    ads::requestRewardedAd();
    SUCCEED();
}
