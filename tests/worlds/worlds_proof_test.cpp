// Every level of the three worlds, played in the real engine the way a player plays it: the
// board as laid out is not solved, --autoplay solves it through real drags (turning the view by
// swipes where it must), and the water model agrees with the engine goal by goal on the level
// and on its solution. Ten levels per case, so ctest can run the cases side by side.
#include <gtest/gtest.h>

#include <string>

#include "puzzle/curriculum.h"
#include "support/run_program.h"
#include "support/report_fields.h"

namespace {

testsupport::ProgramResult run(const std::string& program, const std::string& args) {
    return testsupport::runProgram(program + " " + args);
}

constexpr auto field = testsupport::reportValue;

class WorldChunk : public ::testing::TestWithParam<int> {};

TEST_P(WorldChunk, EachLevelIsUnsolvedAtStartSolvedByPlayAndAgreesWithTheModel) {
    const int world = GetParam() / 5, first = GetParam() % 5 * 10 + 1;
    for (int k = first; k < first + 10; ++k) {
        const std::string level = std::to_string(puzzle::globalLevel(world, k));
        SCOPED_TRACE("level " + level);
        auto idle = run(ACEQUIA_EXE, "--headless --level " + level + " --frames 600 --report");
        ASSERT_EQ(idle.code, 0) << idle.out;
        EXPECT_EQ(field(idle.out, "solved"), "false") << idle.out;

        auto played = run(ACEQUIA_EXE, "--headless --level " + level + " --autoplay --report");
        EXPECT_EQ(played.code, 0) << played.out;
        EXPECT_EQ(field(played.out, "solved"), "true") << played.out;
        EXPECT_EQ(field(played.out, "solution"), "0") << "solved on the player's board";

        const std::string dir = ACEQUIA_LEVELS_DIR;
        auto compared = run(ACEQUIA_LEVELS_TOOL, std::string("compare --engine ") + ACEQUIA_EXE + " " + dir + "/gm" +
                                                     level + ".json " + dir + "/so" + level + ".json");
        EXPECT_EQ(compared.code, 0) << compared.out;
    }
}

// Cases 0-4: EASY 1-50, 5-9: MEDIUM, 10-14: HARD.
INSTANTIATE_TEST_SUITE_P(Worlds, WorldChunk, ::testing::Range(0, 15));

}  // namespace
