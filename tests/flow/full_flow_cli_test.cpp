// Two levels played headless from start to finish by one script: the tutorial level solved by
// drags while its pointer moves between drops, the completion panel waited for, the next-level
// control pressed by name, level 2 solved the same way, arriving on level 3; the report and the
// stored progress show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/prefs.h"
#include "support/run_program.h"
#include "support/report_fields.h"

namespace fs = std::filesystem;

namespace {

testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

constexpr auto field = testsupport::reportValue;

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The script up to the line "# step: NAME", in a file of its own.
fs::path scriptUpTo(const std::string& whole, const std::string& step, const fs::path& dir) {
    const auto at = whole.find("# step: " + step);
    EXPECT_NE(at, std::string::npos) << step;
    const fs::path out = dir / ("upto-" + std::to_string(whole.size()) + "-" + std::to_string(at) + ".txt");
    std::ofstream(out) << whole.substr(0, at);
    return out;
}

// Each step of the same run, as the report and the stored progress show it.
TEST(FullFlow, EachStepShowsInTheReportAndTheStoredProgress) {
    const fs::path dir = fs::temp_directory_path() / ("acequia-flow-steps-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string whole = readText(std::string(ACEQUIA_FLOW_DATA) + "/full-flow.txt");
    struct Step {
        const char* name;
        const char *level, *state, *panel, *tutorial;
        int worldRecord, packRecord;
    };
    const Step steps[] = {
        {"first drop", "1", "0", "\"none\"", "1", 0, 0},
        {"level 1 complete", "1", "2", "\"complete\"", "4", 1, 1},
        {"level 2 complete", "2", "2", "\"complete\"", "-1", 2, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const fs::path data = dir / (std::string("data-") + s.level + s.state + s.tutorial);
        fs::remove_all(data);
        auto r = runAcequia("--headless --level 1 --data-dir " + data.string() + " --script " +
                            scriptUpTo(whole, s.name, dir).string() + " --frames 1 --report");
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(field(r.out, "level"), s.level) << r.out;
        EXPECT_EQ(field(r.out, "state"), s.state) << r.out;
        EXPECT_EQ(field(r.out, "panel"), s.panel) << r.out;
        EXPECT_EQ(field(r.out, "tutorial"), s.tutorial) << r.out;
        platform::PreferenceStore prefs(data / "preferences.txt");
        EXPECT_EQ(prefs.getInt("EASY-Completed", 0), s.worldRecord);
        EXPECT_EQ(prefs.getInt("levelMaxP1", 0), s.packRecord);
    }
    fs::remove_all(dir);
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
