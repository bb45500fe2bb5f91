/*
 * Runs the program with a command line and judges it by exit code and output text alone. One test
 * covers a normal headless run, the other the screen list and refused arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

TEST(Runner, RunsAScreenAndReportsFigures) {
    auto r = runAcequia("--headless --screen CoreDemo --frames 30");
    ASSERT_EQ(r.code, 0) << r.out;
    // The frame count and screen name are checked with their values; node count and timing can
    // vary, so only their keys are looked for.
    for (const char* key : {"\"frames\":30", "\"screen\":\"CoreDemo\"", "\"nodes\":", "\"ms_per_frame\":"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key << " in " << r.out;
}

TEST(Runner, ListsScreensAndRefusesBadArguments) {
    auto list = runAcequia("--list-screens");
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("CoreDemo"), std::string::npos);
    // A malformed command line exits with 1; a well-formed one naming a screen or script that
    // cannot be found exits with 2.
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
    };
    for (auto c : cases) {
        auto r = runAcequia(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
}

}  // namespace
