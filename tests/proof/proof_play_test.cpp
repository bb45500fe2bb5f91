// The proof boards solved the way a person solves them: the runner plays each board's input
// script (data/scripts/proof<N>.txt: presses, carries and releases at board cells) headless and
// reports the board.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/run_program.h"
#include "support/report_fields.h"

namespace {

testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

constexpr auto field = testsupport::reportText;

// The stored board hash of each proof board.
std::map<int, std::string> goldenHashes() { return testsupport::readGoldenHashes(ACEQUIA_GOLDEN); }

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

// Each board played twice ends in the same board hash, and that hash is the stored one: any
// change in frame order, overlap order or scheduling shows up here as a reviewed change.
TEST(ProofPlay, EachBoardPlayedTwiceEndsInItsStoredHash) {
    const std::map<int, std::string> golden = goldenHashes();
    ASSERT_FALSE(golden.empty()) << "no hashes in " << ACEQUIA_GOLDEN;
    std::string fresh;
    for (const Board& b : kBoards) {
        const std::string level = std::to_string(b.level);
        SCOPED_TRACE("level " + level);
        const std::string args = "--headless --level " + level + " --script " + std::string(ACEQUIA_SCRIPTS) +
                                 "/proof" + level + ".txt --frames 60 --report";
        const testsupport::ProgramResult first = runAcequia(args);
        const testsupport::ProgramResult second = runAcequia(args);
        ASSERT_EQ(first.code, 0) << first.out;
        ASSERT_EQ(second.code, 0) << second.out;
        const std::string hash = field(first.out, "hash");
        EXPECT_EQ(hash.size(), 16u) << first.out;
        EXPECT_EQ(field(second.out, "hash"), hash) << "the same play gave two boards";
        const auto stored = golden.find(b.level);
        EXPECT_TRUE(stored != golden.end() && stored->second == hash)
            << "board hash " << hash << " is not the stored one";
        fresh += level + " " + hash + "\n";
    }
    if (HasFailure()) ADD_FAILURE() << "the hashes of this build, for " << ACEQUIA_GOLDEN << ":\n" << fresh;
}

// Real drags drain as well: carrying away the block that feeds the first basin takes its marker
// away again.
TEST(ProofPlay, CarryingTheFeedAwayDrainsTheBasin) {
    const std::string script = std::string(ACEQUIA_SCRIPTS) + "/proof109-feed-away.txt";
    const testsupport::ProgramResult played = runAcequia("--headless --level 109 --script " + script + " --frames 60 --report");
    ASSERT_EQ(played.code, 0) << played.out;
    EXPECT_EQ(field(played.out, "markers"), "0") << played.out;
    EXPECT_EQ(field(played.out, "solved"), "false") << played.out;
}

// Once the chain of basins is solved the level-complete sequence pauses the board: carrying the
// feed out afterwards is refused, both markers stay and the completion panel is up.
TEST(ProofPlay, AfterTheChainIsSolvedTheBoardNoLongerTakesDrags) {
    const std::string script = std::string(ACEQUIA_SCRIPTS) + "/proof109-drain.txt";
    const testsupport::ProgramResult played = runAcequia("--headless --level 109 --script " + script + " --frames 60 --report");
    ASSERT_EQ(played.code, 0) << played.out;
    EXPECT_EQ(field(played.out, "markers"), "2") << played.out;
    EXPECT_EQ(field(played.out, "solved"), "true") << played.out;
    EXPECT_EQ(field(played.out, "state"), "2") << played.out;
}

}  // namespace
