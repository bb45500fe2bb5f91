#include <gtest/gtest.h>

#include "ads_fixture.h"

using adstest::AdsFixture;
using platform::AdFormat;

TEST(AdsManager, StartsUpAndLoadsTheFormats) {
    AdsFixture f;
    auto& m = f.addManager();
    f.run(3);
    EXPECT_EQ(ads::AdsLovingManager::instance, &m);
    EXPECT_TRUE(f.network->isInitialized());
    EXPECT_TRUE(f.logs.contains("Ad SDK is initialized"));
    EXPECT_TRUE(f.network->isReady(AdFormat::Interstitial, m.settings.InterstitialAdUnitId));
    EXPECT_TRUE(f.network->isReady(AdFormat::Rewarded, m.settings.RewardedAdUnitId));
    EXPECT_TRUE(f.logs.contains("Interstitial loaded"));
    EXPECT_TRUE(f.logs.contains("Rewarded ad loaded"));
    EXPECT_TRUE(f.logs.contains("Banner ad loaded"));
    EXPECT_TRUE(f.logs.contains("Rewarded interstitial ad failed to load with error code: InvalidAdUnitId"));
    EXPECT_TRUE(f.logs.contains("MRec ad failed to load with error code: InvalidAdUnitId"));
    EXPECT_TRUE(f.network->view(AdFormat::Banner).shown);
    EXPECT_EQ(f.network->view(AdFormat::Banner).background, (platform::Color{0, 0, 0, 1}));
    EXPECT_FALSE(f.network->view(AdFormat::MRec).shown);
    EXPECT_TRUE(f.attribution.started());
}
