// Hostile input at the front door: every bad option or file gives one clear message and a
// non-zero exit, never a crash, a hang or a success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program with bad command lines and checks that it refuses them itself. The test
// first creates damaged or misplaced files in a temporary directory, then passes each case through
// a shell-style command and inspects exit code and output. q() wraps a path in single quotes, so
// the path must not contain one.
std::string q(const std::string& s) { return "'" + s + "'"; }

TEST(FrontDoor, BadInputIsRefusedWithAReason) {
    fs::path dir = fs::temp_directory_path() / "acequia-front-door";
    // Clears what an aborted earlier run may have left.
    fs::remove_all(dir);
    fs::create_directories(dir / "a-directory");
    {
        std::ofstream garbage(dir / "garbage.txt", std::ios::binary);
        // Writes all 256 byte values, including NUL and control codes; binary mode keeps them
        // unaltered.
        for (int i = 0; i < 256; ++i) garbage.put(static_cast<char>(i));
        garbage << "\ntap \x1b[31m 12 \xff\xfe\n";
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program runs.
    std::ofstream(dir / "not-a-dir") << "a file";
    // Longer than the 3000 character limit on output below, so echoing it in full fails the test.
    const std::string longText(5000, 'x');
    struct Case {
        const char* what;
        std::string args;
        const char* said;  // a word the message must hold
    } cases[] = {
        {"level 0", "--headless --level 0", "level"},
        {"level beyond the packaged ones", "--headless --level 99999", "level"},
        {"negative level", "--headless --level -4", "level"},
        {"level that is not a number", "--headless --level twelve", "level"},
        {"screen size 0x0", "--headless --size 0x0", "size"},
        {"huge screen size", "--headless --size 100000x100000", "size"},
        {"missing script", "--headless --level 1 --script " + q((dir / "none.txt").string()), "script"},
        {"garbage script", "--headless --level 1 --script " + q((dir / "garbage.txt").string()), "garbage.txt"},
        {"script that is a directory", "--headless --level 1 --script " + q((dir / "a-directory").string()), "script"},
        {"data directory that is a file", "--headless --level 1 --data-dir " + q((dir / "not-a-dir").string()),
         "data directory"},
        {"data directory under a file", "--headless --level 1 --data-dir " + q((dir / "not-a-dir" / "x").string()),
         "data directory"},
        {"unknown option", "--headless --fly", "unknown option"},
        {"option without its value", "--headless --level", "level"},
        {"over-long argument", "--headless --screen " + longText, "long"},
        {"over-long unknown option", "--" + longText, "long"},
        {"no such screen", "--headless --screen NoSuchScreen", "NoSuchScreen"},
        {"monkey without a seed", "--headless --monkey", "seed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // If a bad option were accepted, the frame limit would still end the run.
        auto r = testsupport::runProgram(q(ACEQUIA_EXE) + " " + c.args + " --frames 5");
        EXPECT_GT(r.code, 0) << r.out;   // refused
        EXPECT_LT(r.code, 10) << r.out;  // by the program itself, not by a signal or an abort
        EXPECT_NE(r.out.find("acequia:"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        EXPECT_LT(r.out.size(), 3000u) << "the message repeats the input at length";
        // Where char is signed, bytes from 0x80 up are negative and fail too, leaving printable
        // ASCII, newline and tab.
        for (char ch : r.out) EXPECT_TRUE(ch == '\n' || ch == '\t' || (ch >= 0x20 && ch != 0x7f)) << "raw bytes echoed";
    }
    fs::remove_all(dir);
}

}  // namespace
