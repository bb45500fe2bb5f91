// Swipes on the game screen as the runner starts it: under the game's camera, a swipe that starts
// in the margins beside the board turns the view, one that starts on the board does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/swipe.h"
#include "content/content.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "state/level_state.h"

namespace {

using platform::TouchPhase;
using platform::Vec2;

class GameScreenSwipes : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() /
                  ("acequia-swipes-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
        platform::files::dataDirectory() = platform::files::Directory(dataDir);
        platform::files::developmentDirectory() = platform::files::Directory();
        content::registerAll(rt);
    }
    void TearDown() override {
        std::filesystem::remove_all(dataDir);
        platform::files::dataDirectory() = platform::files::Directory();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0f / 60.0f);
    }
    // A fast swipe of 200 screen units to the right starting at `from`.
    void swipe(Vec2 from) {
        rt.input().feedTouch(0, TouchPhase::Began, from);
        frames(1);
        for (int i = 1; i <= 5; ++i) {
            rt.input().feedTouch(0, TouchPhase::Moved, from + Vec2{40.0f * static_cast<float>(i), 0});
            frames(1);
        }
        rt.input().feedTouch(0, TouchPhase::Ended, from + Vec2{200, 0});
        frames(1);
    }

    platform::Runtime rt;
    std::filesystem::path dataDir;
};

TEST_F(GameScreenSwipes, MarginsTurnTheViewAndTheBoardDoesNot) {
    struct Case {
        int level;  // 1: 5x5, 51: 6x6, 151: 7x7
        Vec2 start;
        bool turns;
    };
    const Case cases[] = {
        {1, {40, 360}, true},  {1, {1000, 600}, true},  {1, {640, 20}, true},   {1, {640, 330}, false},
        {51, {30, 360}, true}, {51, {640, 330}, false}, {151, {20, 360}, true}, {151, {640, 330}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " at " << c.start.x << "," << c.start.y);
        std::string why;
        ASSERT_TRUE(content::startGame(rt, c.level, false, &why)) << why;
        frames(5);
        auto* rotation = rt.findFirst<board::SwipeHandler2>();
        ASSERT_NE(rotation, nullptr);
        swipe(c.start);
        EXPECT_FLOAT_EQ(rotation->rotationFinal.y, c.turns ? 90.0f : 0.0f);
    }
}

}  // namespace
