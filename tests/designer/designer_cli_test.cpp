// Levels built by hand in the designer screens through the command line: the scripts press the
// palette's buttons and drag the pieces into place, save the level and its solution, and the game
// then plays what was saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "levels/nrbf.h"
#include "platform/files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Drives the built program from outside, as a player's session would. A designer run presses
// through a script and saves into a development directory. Later runs are separate processes that
// find the level in that directory, play it and print a report, which is searched as plain text.
// The directory links the runs, so the designer run has to come first and the directory must start
// empty. The last test covers option combinations that the program refuses.
testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

std::string data(const char* name) {
    return std::string(ACEQUIA_TEST_DATA) + "/" + name;
}

// The level number is passed to the program and also names the files, so 121 gives gm121.bytes and
// so121.bytes. The codes are compared as one joined string.
struct Build {
    const char* screen;
    int level;
    const char* script;
    std::size_t pieces;
    const char* codes;  // the stored codes, in the order the pieces were placed
};

class DesignerCli : public ::testing::TestWithParam<Build> {};

TEST_P(DesignerCli, ABuiltLevelIsUnsolvedAsLaidOutAndSolvedByAutoplay) {
    const Build& b = GetParam();
    // The process id keeps parallel test runs apart, and the screen name separates the two rows.
    fs::path dev = fs::temp_directory_path() / ("acequia-designer-cli-" + std::to_string(::getpid()) + "-" + b.screen);
    // A failed ASSERT leaves the test before the cleanup at its end, so leftovers are possible.
    fs::remove_all(dev);
    const std::string devArg = " --dev-dir " + dev.string();

    auto built = runAcequia("--headless --screen " + std::string(b.screen) + " --level " + std::to_string(b.level) +
                            devArg + " --script " + data(b.script) + " --frames 5");
    ASSERT_EQ(built.code, 0) << built.out;
    const fs::path levelFile = dev / ("gm" + std::to_string(b.level) + ".bytes");
    const fs::path solutionFile = dev / ("so" + std::to_string(b.level) + ".bytes");
    // Both files must exist before the level is read, because the read result is dereferenced
    // unchecked.
    ASSERT_TRUE(fs::exists(levelFile)) << built.out;
    ASSERT_TRUE(fs::exists(solutionFile)) << built.out;

    auto level = levels::decodeSave(*platform::files::readFile(levelFile));
    ASSERT_TRUE(level.ok()) << level.error.reason;
    EXPECT_EQ(level.save->level, b.level);
    EXPECT_EQ(level.save->size(), b.pieces);
    std::string codes;
    for (const std::string& c : *level.save->fijo) codes += c;
    EXPECT_EQ(codes, b.codes);

    // Without this unsolved run, the solved result under autoplay would prove nothing.
    auto laidOut = runAcequia("--headless" + devArg + " --level " + std::to_string(b.level) + " --report");
    ASSERT_EQ(laidOut.code, 0) << laidOut.out;
    EXPECT_NE(laidOut.out.find("\"pieces\":" + std::to_string(b.pieces)), std::string::npos) << laidOut.out;
    EXPECT_NE(laidOut.out.find("\"solved\":false"), std::string::npos) << laidOut.out;

    auto played = runAcequia("--headless" + devArg + " --level " + std::to_string(b.level) + " --autoplay --report");
    ASSERT_EQ(played.code, 0) << played.out;
    EXPECT_NE(played.out.find("\"solved\":true"), std::string::npos) << played.out;
    fs::remove_all(dev);
}

// The screen name becomes the test's name, which must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Screens, DesignerCli,
                         ::testing::Values(Build{"Levely5", 121, "build_5x5.txt", 5, "NYBNY"},
                                           Build{"Levely5_7x7", 361, "build_7x7.txt", 6, "NY3ANY"}),
                         [](const auto& info) { return std::string(info.param.screen); });

// No autoplay here: the three pieces must solve the level as they were laid out, within 300
// frames.
TEST(DesignerCliRelay, ARelayPlacedInTheDesignerCarriesWaterInTheGame) {
    fs::path dev = fs::temp_directory_path() / ("acequia-designer-relay-" + std::to_string(::getpid()));
    fs::remove_all(dev);
    const std::string devArg = " --dev-dir " + dev.string();
    auto built = runAcequia("--headless --screen Levely5 --level 122" + devArg + " --script " + data("relay_5x5.txt"));
    ASSERT_EQ(built.code, 0) << built.out;
    auto played = runAcequia("--headless" + devArg + " --level 122 --frames 300 --report");
    ASSERT_EQ(played.code, 0) << played.out;
    EXPECT_NE(played.out.find("\"pieces\":3"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("\"solved\":true"), std::string::npos) << played.out;
    fs::remove_all(dev);
}

TEST(DesignerCliOptions, ALevelGoesWithADesignerScreenOnly) {
    auto game = runAcequia("--headless --screen Game --level 3");
    EXPECT_EQ(game.code, 1) << game.out;
    auto autoplay = runAcequia("--headless --screen Levely5 --level 3 --autoplay");
    EXPECT_EQ(autoplay.code, 1) << autoplay.out;
}

}  // namespace
