// Two levels played headless from start to finish by one script: the tutorial level solved by
// drags while its pointer moves between drops, the completion panel waited for, the next-level
// control pressed by name, level 2 solved the same way, arriving on level 3; the report and the
// stored progress show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/prefs.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

std::string field(const std::string& report, const std::string& key) {
    auto at = report.find("\"" + key + "\":");
    if (at == std::string::npos) return "<missing>";
    at += key.size() + 3;
    return report.substr(at, report.find_first_of(",}", at) - at);
}

TEST(FullFlow, OneScriptPlaysLevelOneAndTwoAndArrivesOnLevelThree) {
    const fs::path data = fs::temp_directory_path() / ("acequia-full-flow-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string script = std::string(ACEQUIA_FLOW_DATA) + "/full-flow.txt";
    auto r = runAcequia("--headless --level 1 --data-dir " + data.string() + " --script " + script +
                        " --frames 10 --report");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(field(r.out, "level"), "3") << r.out;
    EXPECT_EQ(field(r.out, "state"), "0") << r.out;
    EXPECT_EQ(field(r.out, "panel"), "\"none\"") << r.out;
    EXPECT_EQ(field(r.out, "solved"), "false") << r.out;

    platform::PreferenceStore prefs(data / "preferences.txt");
    EXPECT_EQ(prefs.getInt("EASY-Completed", 0), 2) << "world completion of levels 1 and 2";
    EXPECT_EQ(prefs.getInt("levelMaxP1", 0), 2);
    fs::remove_all(data);
}

}  // namespace
