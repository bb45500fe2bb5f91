// The menus driven by headless scripts through the program itself: the road from the home screen
// to a level and back to the quit question, and a world opened by stored progress.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

std::string data(const char* name) {
    return std::string(ACEQUIA_TEST_DATA) + "/" + name;
}

}  // namespace

TEST(MenuScripts, TheRoadToALevelAndBackEndsAtTheQuitQuestion) {
    auto r = runAcequia("--headless --script " + data("road.txt") + " --frames 1 --verbose");
    ASSERT_EQ(r.code, 0) << r.out;
    // The run ended by the quit question's confirm control, on the home screen.
    EXPECT_NE(r.out.find("\"screen\":\"Home\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1world is"), std::string::npos) << r.out;  // the MEDIUM lock read the EASY record
}

TEST(MenuScripts, StoredProgressOpensTheNextWorld) {
    fs::path dir = fs::temp_directory_path() / ("acequia-menus-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto withEasy = [&](int done) {
        std::ofstream(dir / "preferences.txt") << "acequia-preferences 1\ni EASY-Completed " << done << "\n";
        return runAcequia("--headless --data-dir " + dir.string() + " --script " + data("medium.txt") +
                          " --frames 1 --report");
    };
    auto open = withEasy(20);
    ASSERT_EQ(open.code, 0) << open.out;
    EXPECT_NE(open.out.find("\"level\":51"), std::string::npos) << open.out;
    // One level short: MEDIUM stays locked, the press shows the alert, and there is no level grid
    // to tap.
    auto locked = withEasy(19);
    EXPECT_NE(locked.code, 0);
    EXPECT_NE(locked.out.find("cannot find the point \"ui:Level1\""), std::string::npos) << locked.out;
    fs::remove_all(dir);
}
