/*
 * Runs the built game as a separate process and judges it by its exit code and the text it prints.
 * In these cases 0 means success, 1 a command line that is refused, and 2 a request that was
 * understood but could not be carried out. The failure tests first place broken files or
 * directories in a temporary directory and then point the program at them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"

namespace {

// The arguments are appended as one string with no quoting, so a space always separates two of
// them. ACEQUIA_EXE has to be defined by the build.
testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

TEST(Runner, RunsAScreenAndReportsFigures) {
    auto r = runAcequia("--headless --screen CoreDemo --frames 30");
    ASSERT_EQ(r.code, 0) << r.out;
    // The frame count and screen name must echo the request, while the node count and timing vary,
    // so only their keys are looked for.
    for (const char* key : {"\"frames\":30", "\"screen\":\"CoreDemo\"", "\"nodes\":", "\"ms_per_frame\":"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key << " in " << r.out;
}

TEST(Runner, ListsScreensAndRefusesBadArguments) {
    auto list = runAcequia("--list-screens");
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("CoreDemo"), std::string::npos);
    struct Case {
        const char* args;
        int code;
        const char* says;
    } cases[] = {
        {"--headless --screen NoSuchScreen --frames 1", 2, "no screen named"},
        {"--bogus", 1, "unknown option"},
        {"--headless --frames many", 1, "--frames"},
        {"--headless --size 10", 1, "--size"},
        {"--report", 1, "need --headless"},
        {"--headless --screen CoreDemo --script /nonexistent/script.txt", 2, "cannot read the script"},
        {"--headless --screen CoreDemo --script /tmp", 2, "is a directory"},
        {"--headless --screen CoreDemo --script /dev/zero", 2, "not a regular file"},
        {"--headless --level 1 --screenshot shot.jpg", 1, "ending in .png"},
        {"--headless --level 0 --frames 1", 2, "numbered from 1"},
    };
    for (auto c : cases) {
        auto r = runAcequia(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.out;
        // Five cases share code 1 and five share code 2, so the message is what shows that the
        // right check refused.
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
}

// Failures the runner must not report as success, each with a reason on stderr.
class RunnerFailures : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("acequia-runner-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Returns the full path, ready for a command line. The temporary stream closes at the end of
    // its statement, so the file is complete before the program starts, and binary mode keeps the
    // bytes as given.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    std::filesystem::path dir;
};

TEST_F(RunnerFailures, GarbageScriptIsReportedWithoutItsRawBytes) {
    const std::string script = write("bad.txt", "\x1b[31mgarbage 1 2\n");
    auto r = runAcequia("--headless --screen CoreDemo --script " + script);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no terminal escape echoed";
    // The escape byte must appear as the four visible characters \x1b, so the message still shows
    // what was wrong in the script.
    EXPECT_NE(r.out.find("\\x1b"), std::string::npos) << r.out;
}

TEST_F(RunnerFailures, ScriptCutShortByTheFrameCapExitsNonZero) {
    // The wait is longer than the runner's cap on frames, so the script cannot finish, and that
    // must not pass for a successful run.
    const std::string script = write("long.txt", "wait 200000\n");
    auto r = runAcequia("--headless --screen CoreDemo --frames 1 --script " + script);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("cut short"), std::string::npos) << r.out;
}

TEST_F(RunnerFailures, UnreadableDevelopmentLevelFileIsAFailure) {
    write("gm1.bytes", "not a level record");
    auto r = runAcequia("--headless --level 1 --frames 1 --report --dev-dir " + dir.string());
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("development level file could not be read"), std::string::npos) << r.out;
}

TEST_F(RunnerFailures, DataDirectoryWhosePreferenceStoreIsADirectoryStillPlaysAndSaysSo) {
    std::filesystem::create_directories(dir / "preferences.txt");
    // Play itself does not need the store, so the exit code stays 0. Two warnings are expected,
    // one for opening the store and one for saving to it.
    auto r = runAcequia("--headless --level 1 --autoplay --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("cannot be used"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("could not be saved"), std::string::npos) << "the lost progress is not silent: " << r.out;
}

TEST_F(RunnerFailures, NoDisplayFallbackFailsWhenALevelCannotBePlayed) {
    // Level 2's development file is broken: the fallback plays level 1, then stops at level 2.
    write("gm2.bytes", "broken");
    // Clearing both display variables and naming this video driver keeps a window from opening
    // even on a desktop machine, which forces the fallback. The data directory is the test's own,
    // so no real progress is read or changed.
    auto r = testsupport::runProgram("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen-none " +
                                     std::string(ACEQUIA_EXE) + " --level 1 --data-dir " + (dir / "data").string() +
                                     " --dev-dir " + dir.string());
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("level 2 could not be played headless"), std::string::npos) << r.out;
}

}  // namespace
