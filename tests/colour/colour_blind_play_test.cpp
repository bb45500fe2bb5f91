// The program with the colour-blind setting stored on (a data directory whose preference store
// has "ColourBlind 1"): every proof board played by its input script ends solved in its stored
// board hash, the same as with the setting off, and the setting is still stored afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "support/run_program.h"
#include "support/report_fields.h"

namespace {

constexpr auto field = testsupport::reportText;

std::map<int, std::string> goldenHashes() { return testsupport::readGoldenHashes(ACEQUIA_GOLDEN); }

TEST(ColourBlindPlay, EachProofBoardEndsInItsStoredHashWithTheSettingOn) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("acequia-colour-blind-play-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "preferences.txt") << "acequia-preferences 1\ni ColourBlind 1\n";
    const std::map<int, std::string> golden = goldenHashes();
    ASSERT_FALSE(golden.empty()) << "no hashes in " << ACEQUIA_GOLDEN;
    for (const auto& [level, hash] : golden) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string args = " --headless --data-dir " + dir.string() + " --level " + std::to_string(level) +
                                 " --script " + std::string(ACEQUIA_SCRIPTS) + "/proof" + std::to_string(level) +
                                 ".txt --frames 60 --report";
        const testsupport::ProgramResult played = testsupport::runProgram(std::string(ACEQUIA_EXE) + args);
        ASSERT_EQ(played.code, 0) << played.out;
        EXPECT_EQ(field(played.out, "solved"), "true") << played.out;
        EXPECT_EQ(field(played.out, "hash"), hash);
    }
    std::ifstream stored(dir / "preferences.txt");
    const std::string text((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("i ColourBlind 1"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

}  // namespace
