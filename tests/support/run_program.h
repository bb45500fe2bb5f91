// Runs a command line for tests that drive the program the way a person does, and collects what
// it printed (stdout and stderr together) with its exit code.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct ProgramResult {
    int code = -1;    // the exit code, or -1 when the program did not exit normally
    std::string out;  // stdout and stderr
};

inline ProgramResult runProgram(const std::string& commandLine) {
    ProgramResult r;
    FILE* p = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace testsupport
