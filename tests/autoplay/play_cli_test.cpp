// Playing levels through the command line the way a person does: scripted drags and autoplay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "levels/nrbf.h"
#include "levels/save.h"
#include "platform/files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// The build must define ACEQUIA_EXE as the program's path; the arguments follow it as one string.
testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

std::string data(const char* name) { return std::string(ACEQUIA_TEST_DATA) + "/" + name; }

TEST(ScriptedPlay, DraggingTheBlockIntoPlaceSolvesTheLevel) {
    auto solved = runAcequia("--headless --level 1 --script " + data("level1.txt") + " --frames 30 --report");
    // Both runs must exit with 0, because an unsolved board is a normal outcome and only the
    // report tells the two apart. The report is searched as plain text, so a space after a colon
    // would break these checks.
    ASSERT_EQ(solved.code, 0) << solved.out;
    EXPECT_NE(solved.out.find("\"solved\":true"), std::string::npos) << solved.out;
    EXPECT_NE(solved.out.find("\"markers\":1"), std::string::npos) << solved.out;

    auto wrong = runAcequia("--headless --level 1 --script " + data("level1-wrong.txt") + " --frames 30 --report");
    ASSERT_EQ(wrong.code, 0) << wrong.out;
    EXPECT_NE(wrong.out.find("\"solved\":false"), std::string::npos) << wrong.out;
}

TEST(ScriptedPlay, UnknownCellStopsTheScriptWithItsLine) {
    // The process id keeps test processes running side by side from sharing the script. The stream
    // is closed at the end of its own block, so the text is written out before the program starts.
    fs::path script = fs::temp_directory_path() / ("acequia-bad-script-" + std::to_string(::getpid()) + ".txt");
    { std::ofstream(script) << "wait 1\npress cell:9:9\n"; }
    auto r = runAcequia("--headless --level 1 --script " + script.string() + " --report");
    fs::remove(script);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cell:9:9"), std::string::npos) << r.out;
}

// Every packaged level with a solution is solved by autoplay's drags.
TEST(Autoplay, SolvesEveryPackagedLevelByDragging) {
    auto list = runAcequia("--list-levels");
    ASSERT_EQ(list.code, 0);
    std::istringstream lines(list.out);
    std::string line;
    int played = 0;
    while (std::getline(lines, line)) {
        // An asterisk marks the levels to play. std::stoi reads the number at the start of the
        // line and stops at the first other character, so "12 *" gives 12; a marked line without a
        // leading number would throw.
        if (line.find('*') == std::string::npos) continue;
        int level = std::stoi(line);
        auto r = runAcequia("--headless --level " + std::to_string(level) + " --autoplay --report");
        // These are expectations, not assertions, so one failing level does not keep the others
        // from being played.
        EXPECT_EQ(r.code, 0) << "level " << level << ": " << r.out;
        EXPECT_NE(r.out.find("\"solved\":true"), std::string::npos) << "level " << level << ": " << r.out;
        ++played;
    }
    // Without this check, a list with no marked level would let the test pass without playing
    // anything.
    EXPECT_GT(played, 0);
}

TEST(Autoplay, SaysSoAndFailsWhenTheSolutionCannotBeReached) {
    // A development directory whose level 1 solution moves a fixed block.
    fs::path dir = fs::temp_directory_path() / ("acequia-autoplay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    levels::Save level;
    level.level = 1;
    level.pieza = {"BloqueRecta(Clone)", "BloqueHFijo(Clone)"};
    level.fijo = std::vector<std::string>{"N", "Y"};
    level.positionx = {0, 60};
    level.positiony = {3.95f, 3.95f};
    level.positionz = {-20, 60};
    levels::Save solution = level;
    // The second piece, whose code is Y, goes from x 60 to x 40; nothing else differs, so it alone
    // can make the solution unreachable.
    solution.positionx = {0, 40};
    platform::files::Directory d(dir);
    ASSERT_TRUE(d.write(levels::developmentLevel(1).name, levels::encodeSave(level)));
    ASSERT_TRUE(d.write(levels::developmentSolution(1).name, levels::encodeSave(solution)));
    auto r = runAcequia("--headless --level 1 --autoplay --dev-dir " + dir.string());
    fs::remove_all(dir);
    // The exit code is 2, as for a bad script. The output must hold both the general statement and
    // the planner's own reason, the same "fixed piece" text that the planner tests expect.
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("cannot be reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fixed piece"), std::string::npos) << r.out;
}

// A fountain one level up pours down onto a lower block beside it; a block then set beside it at
// its own level takes the water (the fountain's side sphere comes back when its cascade goes).
TEST(Autoplay, RaisedFountainFeedsABlockSetBesideItAtItsLevel) {
    fs::path dir = fs::temp_directory_path() / ("acequia-fountain-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    levels::Save level;
    level.level = 199;
    level.pieza = {"BloqueTierraFijo(Clone)", "Tierra4a(Clone)", "PiedraRectaSexta(Clone)", "CubaFuente4(Clone)",
                   "BloqueRectaSexta(Clone)"};
    level.fijo = std::vector<std::string>{"Y", "N", "Y", "N", "N"};
    // Index i in each list describes piece i. Piece 1 stands at y 11.87 on piece 0 in the same
    // cell, and piece 2 is the lower block in the next cell, 20 units along x.
    level.positionx = {20, 20, 40, 60, -20};
    level.positiony = {3.95f, 11.87f, 3.95f, 3.95f, 3.95f};
    level.positionz = {-20, -20, -20, -20, 40};
    levels::Save solution = level;
    // Only the last block moves, from (-20, 3.95, 40) to (40, 11.87, -20). That place is on top of
    // piece 2 and beside piece 1 at the same height, so the move tests stacking as well as the
    // water.
    solution.positionx.back() = 40;
    solution.positiony.back() = 11.87f;
    solution.positionz.back() = -20;
    platform::files::Directory d(dir);
    ASSERT_TRUE(d.write(levels::developmentLevel(199).name, levels::encodeSave(level)));
    ASSERT_TRUE(d.write(levels::developmentSolution(199).name, levels::encodeSave(solution)));
    auto r = runAcequia("--headless --level 199 --autoplay --report --dev-dir " + dir.string());
    fs::remove_all(dir);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"solved\":true"), std::string::npos) << r.out;
}

TEST(Autoplay, NeedsALevel) {
    auto r = runAcequia("--headless --screen CoreDemo --autoplay");
    // Asking for autoplay on a screen without a level ends with 1, distinct from the 2 that a bad
    // script or an unreachable solution gives.
    EXPECT_EQ(r.code, 1) << r.out;
}

}  // namespace
