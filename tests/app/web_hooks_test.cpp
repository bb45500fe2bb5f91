// The browser front end's page options, address check and test hooks. The drag test plays level
// 1 through the CSS-pixel points the browser test receives, turned back into screen points as
// the page's mouse would deliver them, so a fault in either conversion shows as a missed drag.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/web/web_hooks.h"
#include "board/block_movement.h"
#include "content/content.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/play_monitor.h"

namespace {

using app::web::isWebAddress;
using app::web::parseQuery;

// Runs the page's string checks over tables, then drives a real game through the hooks. The
// WebHooks fixture registers the content in a fresh runtime and clears the level state on both
// sides of a test, since that state is not part of the runtime. A drag goes from JSON to CSS
// points, through screen() to the input, and the frames run in between let the game act on it.
TEST(WebPageOptions, OnlyLevelAndScreenAreRead) {
    struct Case {
        const char* query;
        int level;  // 0: none
        const char* screen;
    } cases[] = {
        {"", 0, ""},
        {"?level=12", 12, ""},
        {"level=151&x=1", 151, ""},
        {"?level=0", 0, ""},
        {"?level=12abc", 0, ""},
        {"?level=-3", 0, ""},
        {"?level=99999999999", 0, ""},
        {"?screen=Home", 0, "Home"},
        {"?screen=../../etc", 0, ""},
        {"?screen=Home&level=3", 3, ""},
        {"?levels=4&screenx=Home", 0, ""},
    };
    // Text after the digits, a minus sign or a number too large for an int leaves no level. Names
    // must match whole, so levels=4 is not level, and a valid level beside a screen drops the
    // screen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        app::Options o = parseQuery(c.query);
        EXPECT_EQ(o.level.value_or(0), c.level);
        EXPECT_EQ(o.screen, c.screen);
        EXPECT_FALSE(o.headless);
    }
}

// The page may ask for simulated ads; options the network does not take are ignored.
TEST(WebPageOptions, AdsOptionsAreCheckedBeforeUse) {
    struct Case {
        const char* query;
        const char* ads;
    } cases[] = {
        {"?ads=on", "on"}, {"?level=2&ads=fill=0.9,seed=7", "fill=0.9,seed=7"}, {"?ads=fill=9", ""}, {"?ads=x", ""}, {"", ""},
    };
    // The value of ads may itself hold equals signs and commas; a refused one comes back as an
    // empty string.
    for (const auto& c : cases) EXPECT_EQ(parseQuery(c.query).ads, c.ads) << c.query;
}

TEST(WebPageOptions, OnlyWebAddressesOpen) {
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/game?id=1&hl=en", true}, {"http://example.org", true},
        {"javascript:alert(1)", false},                {"file:///etc/passwd", false},
        {"https://example.org/\" onload=x", false},    {"HTTPS://", false},
        {"", false},                                   {"https://a b", false},
    };
    // A web scheme is not enough: a quote or a space in the address refuses it too.
    for (const auto& c : cases) EXPECT_EQ(isWebAddress(c.url), c.opens) << c.url;
}

struct CssPoint {
    double x, y;
};

// Finds the key by its exact text, without spaces, and scans two numbers from there. A missing key
// or fewer than two numbers gives false.
bool readPoint(const std::string& json, const char* key, CssPoint& out) {
    auto at = json.find(std::string("\"") + key + "\":{\"x\":");
    if (at == std::string::npos) return false;
    return std::sscanf(json.c_str() + at, (std::string("\"") + key + "\":{\"x\":%lf,\"y\":%lf}").c_str(), &out.x,
                       &out.y) == 2;
}

class WebHooks : public ::testing::Test {
protected:
    // The page is half the drawable size in CSS pixels, as on a screen of pixel ratio 2.
    static constexpr int kDrawW = 1280, kDrawH = 720;
    static constexpr double kCssW = 640, kCssH = 360;

    void SetUp() override {
        // The level state and the file directories are shared by the whole process, so what an
        // earlier test left is cleared before the content is registered.
        state::resetLevelState();
        platform::files::dataDirectory() = platform::files::Directory();
        platform::files::developmentDirectory() = platform::files::Directory();
        rt.input().setScreenSize({kDrawW, kDrawH});
        content::registerAll(rt);
    }
    void TearDown() override { state::resetLevelState(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0f / 60.0f);
    }
    // Scales by 2 and flips y, as screen points count up from the bottom: CSS (160, 90) becomes
    // (320, 720 - 180) = (320, 540).
    platform::Vec2 screen(CssPoint p) const {
        return {static_cast<float>(p.x * kDrawW / kCssW), static_cast<float>(kDrawH - p.y * kDrawH / kCssH)};
    }

    platform::Runtime rt;
};

TEST_F(WebHooks, NextDragsSolveLevelOne) {
    std::string why;
    ASSERT_TRUE(content::startGame(rt, 1, false, &why)) << why;
    frames(90);
    EXPECT_EQ(app::web::reportJson(rt).rfind("{\"screen\":\"Game\",\"level\":1,", 0), 0u) << app::web::reportJson(rt);
    int drags = 0;
    // Twelve drags are the limit, so a hook that never answers null cannot keep the test running.
    for (; drags < 12; ++drags) {
        std::string next = app::web::nextDragJson(rt, kDrawW, kDrawH, kCssW, kCssH);
        if (next == "null") break;
        CssPoint from{}, to{};
        ASSERT_TRUE(readPoint(next, "from", from) && readPoint(next, "to", to)) << next;
        ASSERT_TRUE(from.x >= 0 && from.x <= kCssW && from.y >= 0 && from.y <= kCssH) << next;
        rt.input().feedPointer(screen(from));
        rt.input().feedButton(0, true);
        frames(2);
        // Twenty even steps, a frame each, end on the target: from x 100 to 200 the pointer moves
        // 5 CSS pixels a frame.
        for (int i = 1; i <= 20; ++i) {
            CssPoint p{from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20};
            rt.input().feedPointer(screen(p));
            frames(1);
        }
        frames(4);
        rt.input().feedButton(0, false);
        frames(1);
        // Waits for the block to stop before the next drag is asked for, at most 600 frames or 10
        // seconds of game time.
        for (int i = 0; i < 600 && board::BlockMovment::MoviendoBloque; ++i) frames(1);
        frames(60);
    }
    EXPECT_GT(drags, 0);
    for (int i = 0; i < 600 && !(state::PlayHelper::me && state::PlayHelper::me->solved()); ++i) frames(1);
    ASSERT_NE(state::PlayHelper::me, nullptr);
    EXPECT_TRUE(state::PlayHelper::me->solved()) << app::web::reportJson(rt);
    EXPECT_EQ(app::web::nextDragJson(rt, kDrawW, kDrawH, kCssW, kCssH), "null");
}

TEST_F(WebHooks, PointsAreInCssPixelsFromTheTopLeft) {
    std::string why;
    ASSERT_TRUE(content::startGame(rt, 1, false, &why)) << why;
    frames(60);
    // pointJson answers with a bare point and no key, so it is scanned directly rather than
    // through readPoint.
    std::string near = app::web::pointJson(rt, "cell:0:0", kDrawW, kDrawH, kCssW, kCssH);
    std::string far = app::web::pointJson(rt, "cell:4:4", kDrawW, kDrawH, kCssW, kCssH);
    CssPoint a{}, b{};
    ASSERT_EQ(std::sscanf(near.c_str(), "{\"x\":%lf,\"y\":%lf}", &a.x, &a.y), 2) << near;
    ASSERT_EQ(std::sscanf(far.c_str(), "{\"x\":%lf,\"y\":%lf}", &b.x, &b.y), 2) << far;
    // The near corner of the board is lower on the page (larger y) than the far one.
    EXPECT_GT(a.y, b.y);
    EXPECT_TRUE(a.x > 0 && a.x < kCssW && a.y > 0 && a.y < kCssH) << near;
    EXPECT_EQ(app::web::pointJson(rt, "no-such-point", kDrawW, kDrawH, kCssW, kCssH), "null");
}

TEST_F(WebHooks, ReportOffTheGameScreenNamesTheScreen) {
    ASSERT_TRUE(rt.loadScreenNow("CoreDemo"));
    // The whole text is compared, so off the game screen the report holds no level or other field.
    EXPECT_EQ(app::web::reportJson(rt), "{\"screen\":\"CoreDemo\"}");
    EXPECT_EQ(app::web::nextDragJson(rt, kDrawW, kDrawH, kCssW, kCssH), "null");
}

}  // namespace
