// The ads a player sees on the game screen: the banner above the top bar, a full-screen ad that
// takes every press and key while it is up, its close control and the back key.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/manager.h"
#include "content/ads_content.h"
#include "content/content.h"
#include "content/game_flow.h"
#include "flow/play_helper.h"
#include "platform/ad_network_sim.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "support/press_control.h"

using platform::AdFormat;
using platform::Node;

namespace {

class AdViews : public ::testing::Test {
protected:
    void SetUp() override {
        platform::files::dataDirectory() = platform::files::Directory();
        rt = std::make_unique<platform::Runtime>();
        content::registerAll(*rt);
        platform::SimulatedAdConfig c;
        c.waterfall = {{"Sim One", 1.0, 0.3, 0.0, 0.0, 0.0, 10.0}};
        c.initLatency = 0.2;
        content::AdServices services;
        services.sdk = std::make_unique<platform::SimulatedAdNetwork>(c);
        services.attribution = std::make_unique<platform::FileAttribution>();
        content::installAds(*rt, std::move(services));
        network = content::simulatedAdNetwork(*rt);
        std::string why;
        ASSERT_TRUE(content::startGame(*rt, 2, false, &why)) << why;
        frames(120);
    }
    void TearDown() override { rt.reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(1.0f / 60.0f);
    }
    void press(const std::string& name) { testsupport::pressControl(*rt, name); }
    void back() {
        rt->input().feedKey(platform::Key::Back, true);
        frames(1);
        rt->input().feedKey(platform::Key::Back, false);
        frames(1);
    }
    bool shown(const char* name) const {
        Node* n = rt->find(name);
        return n && n->isLive();
    }
    std::unique_ptr<platform::Runtime> rt;
    platform::SimulatedAdNetwork* network = nullptr;
};

}  // namespace

TEST_F(AdViews, TheBannerShowsOnceLoadedAndTheTopBarSitsBelowIt) {
    ASSERT_NE(ads::AdsLovingManager::instance, nullptr);
    EXPECT_TRUE(shown("AdBanner"));
    EXPECT_FALSE(shown("AdMRec")) << "created, never shown";
    EXPECT_GT(content::adBannerHeight(*rt), 0.0f);
    Node* top = rt->find("top");
    ASSERT_NE(top, nullptr);
    const platform::Vec2 screen = rt->input().screenSize();
    const platform::Rect bar = top->get<platform::RectTransform>()->screenRect(screen);
    EXPECT_LE(bar.y + bar.h, screen.y - content::adBannerHeight(*rt) + 0.5f) << "the banner covers the top bar";
}

TEST_F(AdViews, AFullScreenAdTakesEveryPressAndKeyUntilClosed) {
    ASSERT_TRUE(network->isReady(AdFormat::Interstitial, ads::AdsLovingManager::instance->settings.InterstitialAdUnitId));
    ads::requestInterstitial();
    frames(2);
    ASSERT_TRUE(shown("AdScreen"));
    EXPECT_FALSE(shown("AdClose")) << "no close control for the first seconds";
    // The pause button under the ad and the back key do nothing to the game.
    auto pause = content::resolveWidgetPoint(*rt, "button:Pause");
    ASSERT_TRUE(pause);
    rt->input().feedPointer(*pause);
    rt->input().feedButton(0, true);
    frames(1);
    rt->input().feedButton(0, false);
    frames(2);
    back();
    EXPECT_FALSE(flow::PlayHelper::gamePaused);
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_TRUE(shown("AdScreen"));
    // Once the close control shows, the back key closes the ad; the game sees none of it.
    frames(200);
    ASSERT_TRUE(shown("AdClose"));
    back();
    frames(2);
    EXPECT_FALSE(shown("AdScreen"));
    EXPECT_FALSE(flow::PlayHelper::gamePaused);
    EXPECT_FALSE(shown("pausePanel"));
    // With the ad gone the same back key pauses the game again.
    back();
    EXPECT_TRUE(flow::PlayHelper::gamePaused);
}

TEST_F(AdViews, TheCloseControlEndsTheAd) {
    ads::requestInterstitial();
    frames(200);
    press("AdClose");
    frames(2);
    EXPECT_FALSE(shown("AdScreen"));
    EXPECT_EQ(network->showing(), nullptr);
}

// Leaving a level for the home screen with an interstitial loaded shows it; the congratulation
// behaviour of the home screen asks again as it starts, which shows nothing while the first is
// up and its successor has not loaded. Restarting a level asks once more: shown only once the
// next interstitial has loaded.
TEST_F(AdViews, InterstitialMomentsShowOnlyWhatHasLoaded) {
    auto* ph = rt->findFirst<flow::PlayHelper>();
    ASSERT_NE(ph, nullptr);
    ph->Home();
    frames(5);
    ASSERT_EQ(rt->currentScreen(), "Home");
    EXPECT_EQ(network->shows(AdFormat::Interstitial), 1);
    EXPECT_TRUE(shown("AdScreen"));
    ASSERT_NE(ads::AdsLovingManager::instance, nullptr);
    EXPECT_EQ(rt->findAll<ads::AdsLovingManager>().size(), 1u) << "the home screen's copy removed itself";
    frames(200);
    press("AdClose");
    frames(2);
    EXPECT_FALSE(shown("AdScreen"));
    // Back to a level, restarted at once: the next interstitial is still loading.
    std::string why;
    ASSERT_TRUE(content::startGame(*rt, 2, false, &why)) << why;
    frames(2);
    rt->findFirst<flow::PlayHelper>()->Restart();
    frames(2);
    EXPECT_EQ(network->shows(AdFormat::Interstitial), 1);
    frames(60);
    rt->findFirst<flow::PlayHelper>()->Restart();
    frames(2);
    EXPECT_EQ(network->shows(AdFormat::Interstitial), 2);
    EXPECT_TRUE(shown("AdScreen"));
}
