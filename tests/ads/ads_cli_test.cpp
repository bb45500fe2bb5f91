// The game played headless with ads, the way a person plays it: the options, the attribution
// file of a run, and the hint unlocked by a rewarded video (or not).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

testsupport::ProgramResult runAcequia(const std::string& args) {
    return testsupport::runProgram(std::string(ACEQUIA_EXE) + " " + args);
}

struct RunDir {
    fs::path path;
    explicit RunDir(const std::string& name) {
        path = fs::temp_directory_path() / ("acequia-ads-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~RunDir() { fs::remove_all(path); }
    std::string read(const std::string& file) const {
        std::ifstream in(path / file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& file, const std::string& text) const { std::ofstream(path / file) << text; }
};

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

TEST(AdsCli, OptionsAndSettingsAreCheckedWithClearErrors) {
    RunDir dir("options");
    dir.write("bad.settings", "SdkKey = x\nBannerUnit = 1\n");
    struct Case {
        std::string args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"--headless --level 1 --ads fill=2", 1, "--ads: fill needs a number"},
        {"--headless --level 1 --ads colour=red", 1, "unknown ad option"},
        {"--headless --level 1 --ads", 1, "--ads needs options"},
        {"--headless --level 1 --ads on --ads-settings /nonexistent/ads.settings", 2, "cannot read the ad settings"},
        {"--headless --level 1 --ads on --ads-settings " + (dir.path / "bad.settings").string(), 2,
         "line 2: unknown setting \"BannerUnit\""},
    };
    for (const Case& c : cases) {
        auto r = runAcequia(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
}

TEST(AdsCli, HeadlessRunsHaveNoAdsUnlessAsked) {
    RunDir dir("off");
    auto r = runAcequia("--headless --level 2 --frames 300 --verbose --data-dir " + dir.path.string());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("Ad SDK is initialized"), std::string::npos) << r.out;
    auto off = runAcequia("--headless --level 2 --frames 300 --verbose --ads off --data-dir " + dir.path.string());
    EXPECT_EQ(off.out.find("Ad SDK is initialized"), std::string::npos) << off.out;
    EXPECT_FALSE(fs::exists(dir.path / "attribution.jsonl"));
}

// The attribution file holds exactly the revenue records of the run, none of the app token.
TEST(AdsCli, TheAttributionFileHoldsTheRecordsOfTheRun) {
    RunDir dir("attribution");
    dir.write("ads.settings", "AttributionAppToken = tok-do-not-write\nSimulatedNetwork = refresh=2\n");
    auto r = runAcequia("--headless --level 2 --autoplay --frames 600 --verbose --ads fill=1,seed=3 --data-dir " +
                        dir.path.string());
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string file = dir.read("attribution.jsonl");
    const int paid = count(r.out, "revenue paid\n");
    EXPECT_GE(paid, 3) << r.out;
    EXPECT_EQ(count(file, "\n"), paid) << file;
    EXPECT_EQ(count(file, "\"currency\":\"USD\""), paid);
    EXPECT_EQ(count(file, "\"environment\":\"sandbox\""), paid);
    EXPECT_EQ(file.find("tok-do-not-write"), std::string::npos);
    EXPECT_EQ(r.out.find("tok-do-not-write"), std::string::npos);
    EXPECT_NE(r.out.find("Interstitial revenue paid"), std::string::npos) << "the level's completion shows one";
}

// The hint of a locked level through a rewarded video, end to end: with a network that always
// fills the video plays to its end, the unlock is stored and the solution shows; with no fill
// nothing is shown and nothing stored; a video closed early stores nothing.
TEST(AdsCli, TheHintIsUnlockedOnlyByAVideoWatchedToTheEnd) {
    struct Case {
        const char* what;
        const char* ads;
        const char* script;
        bool unlocked;
        const char* says;  // a log line the run must write
    };
    const Case cases[] = {
        {"watched", "fill=1", "hint-video.txt", true, "Rewarded ad received reward"},
        {"no fill", "fill=0", "hint-no-video.txt", false, "Rewarded ad failed to load with error code: NoFill"},
        {"closed early", "fill=1", "hint-video-closed-early.txt", false, "Rewarded ad dismissed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunDir dir(std::string("hint-") + c.ads);
        auto r = runAcequia(std::string("--headless --level 2 --report --verbose --ads ") + c.ads + " --data-dir " +
                            dir.path.string() + " --script " + ACEQUIA_TEST_DATA + "/" + c.script);
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        const std::string prefs = dir.read("preferences.txt");
        EXPECT_EQ(prefs.find("Solution-0-2 1") != std::string::npos, c.unlocked) << prefs;
        EXPECT_EQ(r.out.find("\"panel\":\"hint\"") != std::string::npos, c.unlocked) << r.out;
        EXPECT_EQ(r.out.find("Rewarded ad displayed") != std::string::npos, std::string(c.ads) == "fill=1") << r.out;
        if (!c.unlocked) {
            EXPECT_EQ(r.out.find("Rewarded ad received reward"), std::string::npos);
        }
    }
}
