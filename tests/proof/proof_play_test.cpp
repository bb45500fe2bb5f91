// The proof boards solved the way a person solves them: the runner plays each board's input
// script (data/scripts/proof<N>.txt: presses, carries and releases at board cells) headless and
// reports the board.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

// The value of a key in the report's one-line JSON object (numbers and booleans only).
std::string field(const std::string& report, const std::string& key) {
    auto at = report.find("\"" + key + "\":");
    if (at == std::string::npos) return "<missing>";
    at += key.size() + 3;
    return report.substr(at, report.find_first_of(",}", at) - at);
}

struct Board {
    int level, goals;
};

constexpr Board kBoards[] = {{101, 1}, {102, 2}, {103, 1}, {104, 1}, {105, 1}, {106, 2}, {107, 2}, {108, 1},
                             {109, 2}, {110, 1}, {111, 1}, {112, 1}, {113, 2}, {114, 1}, {115, 1}};

TEST(ProofPlay, EachBoardIsUnsolvedUntilItsScriptDragsTheBlocksIntoPlace) {
    for (const Board& b : kBoards) {
        const std::string level = std::to_string(b.level);
        SCOPED_TRACE("level " + level);
        const testsupport::ProgramResult idle = runAcequia("--headless --level " + level + " --frames 300 --report");
        ASSERT_EQ(idle.code, 0) << idle.out;
        EXPECT_EQ(field(idle.out, "solved"), "false") << idle.out;

        const std::string script = std::string(ACEQUIA_SCRIPTS) + "/proof" + level + ".txt";
        const testsupport::ProgramResult played =
            runAcequia("--headless --level " + level + " --script " + script + " --frames 60 --report");
        ASSERT_EQ(played.code, 0) << played.out;
        EXPECT_EQ(field(played.out, "goals"), std::to_string(b.goals)) << played.out;
        EXPECT_EQ(field(played.out, "markers"), std::to_string(b.goals)) << played.out;
        EXPECT_EQ(field(played.out, "solved"), "true") << played.out;
        EXPECT_EQ(field(played.out, "solution"), "0")
            << "solved on the player's board, not the stored solution";
    }
}

// Real drags drain as well: once the chain of basins is solved, carrying away the block that feeds
// it takes both markers away again (the level stays completed).
TEST(ProofPlay, CarryingTheFeedOutOfTheSolvedChainDrainsBothBasins) {
    const std::string script = std::string(ACEQUIA_SCRIPTS) + "/proof109-drain.txt";
    const testsupport::ProgramResult played = runAcequia("--headless --level 109 --script " + script + " --frames 60 --report");
    ASSERT_EQ(played.code, 0) << played.out;
    EXPECT_EQ(field(played.out, "markers"), "0") << played.out;
    EXPECT_EQ(field(played.out, "solved"), "true") << played.out;
}

}  // namespace
