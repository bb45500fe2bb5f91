/*
 * Checks what the game keeps on disk and how it copes when that is damaged, blocked or half
 * written, along with the table of packaged resources. The file tests share a fixture that gives
 * each one an empty directory of its own. A preference store reads its file on construction and
 * writes it on save, so a restart is modelled by opening a second store on the same path. Log
 * messages are collected by a Capture, which has to exist before the step whose message is
 * checked.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty directory. Its name joins the process id and the test name, so test
// processes running side by side do not share files, and SetUp clears whatever an earlier process
// with the same id left behind.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("acequia-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

using Prefs = TempDir;

TEST_F(Prefs, ValuesSurviveARestartAndMissingKeysGiveDefaults) {
    fs::path file = dir / "preferences.txt";
    {
        PreferenceStore p(file);
        EXPECT_EQ(p.getInt("missing", 7), 7);
        EXPECT_EQ(p.getString("missing", "x"), "x");
        p.setInt("completed12", 1);
        p.setFloat("volumen musica", 0.25f);
        // The key ends in a newline and the value holds a newline and a backslash, which a file
        // with one entry per line can only keep by escaping them.
        p.setString("weird key\n", "line one\nline two \\ end");
        EXPECT_TRUE(p.save());
    }
    PreferenceStore q(file);
    EXPECT_EQ(q.getInt("completed12"), 1);
    EXPECT_FLOAT_EQ(q.getFloat("volumen musica"), 0.25f);
    EXPECT_EQ(q.getString("weird key\n"), "line one\nline two \\ end");
    // A value read with the wrong type gives the default.
    EXPECT_EQ(q.getInt("volumen musica", -1), -1);
    q.deleteKey("completed12");
    EXPECT_FALSE(q.hasKey("completed12"));
    // The deletion is not on disk yet, so the store still has something to save.
    EXPECT_TRUE(q.dirty());
}

TEST_F(Prefs, CorruptFileIsMovedAsideWithALogLineAndTheGameStartsFromDefaults) {
    // In turn: no header, a value that is not an integer, an entry kind that version 1 does not
    // know, and an empty file. An existing empty file counts as damaged, unlike a missing one.
    const char* damaged[] = {"garbage", "acequia-preferences 1\ni key notanumber\n", "acequia-preferences 1\nx k v\n",
                             ""};
    for (const char* text : damaged) {
        fs::path file = dir / "preferences.txt";
        { std::ofstream(file) << text; }
        // The store logs while it is being constructed, so the capture has to come first.
        log::Capture cap;
        PreferenceStore p(file);
        EXPECT_FALSE(p.hasKey("key")) << text;
        ASSERT_FALSE(p.movedAside().empty()) << text;
        EXPECT_TRUE(fs::exists(p.movedAside()));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(cap.contains("damaged"));
        // Clears the moved copy so that the next text starts with no leftovers.
        fs::remove(p.movedAside());
    }
}

// What a store file with some damage, or from a newer version, keeps.
TEST_F(Prefs, WellFormedEntriesSurviveDamagedLinesAndANewerVersionIsKept) {
    struct Case {
        const char* what;
        const char* text;
        bool movedAside;
        const char* writtenBack;  // a line the next save must write, or nullptr
    };
    // The version in the header decides what an unfamiliar entry means: under version 1 it is
    // damage, while under version 2 it is kept and written back, so running an older game does not
    // lose what a newer one stored.
    const Case cases[] = {
        {"one bad line among good ones", "acequia-preferences 1\ni EASY-Completed 12\ni broken x\ns name ana\n", true,
         nullptr},
        {"a newer version with a new kind of entry", "acequia-preferences 2\ni EASY-Completed 12\nb flag yes\ns name ana\n",
         false, "b flag yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path file = dir / "preferences.txt";
        { std::ofstream(file) << c.text; }
        log::Capture cap;
        {
            PreferenceStore p(file);
            EXPECT_EQ(p.getInt("EASY-Completed"), 12);
            EXPECT_EQ(p.getString("name"), "ana");
            EXPECT_EQ(!p.movedAside().empty(), c.movedAside);
            EXPECT_EQ(cap.contains("damaged"), c.movedAside);
            // The new value gives save something to write, and the entries that survived the load
            // must go out with it.
            p.setInt("MEDIUM-Completed", 3);
            ASSERT_TRUE(p.save());
        }
        PreferenceStore q(file);
        EXPECT_EQ(q.getInt("EASY-Completed"), 12);
        EXPECT_EQ(q.getInt("MEDIUM-Completed"), 3);
        EXPECT_TRUE(q.movedAside().empty()) << "what was written back reads cleanly";
        if (c.writtenBack) EXPECT_NE(q.serialize().find(c.writtenBack), std::string::npos);
        // Removes the store and any copy moved aside, so the second case starts from an empty
        // directory.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    }
}

// A directory where the store file should be: no abort, nothing moved, a warning, and the store
// works in memory while saves fail with a reason.
TEST_F(Prefs, DirectoryWhereTheStoreShouldBeIsLeftAloneAndWarnedAbout) {
    fs::path file = dir / "preferences.txt";
    fs::create_directories(file);
    log::Capture cap;
    PreferenceStore p(file);
    EXPECT_TRUE(p.movedAside().empty());
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(cap.contains("cannot be used"));
    p.setInt("EASY-Completed", 4);
    EXPECT_EQ(p.getInt("EASY-Completed"), 4);
    EXPECT_FALSE(p.save());
    EXPECT_TRUE(cap.contains("could not be saved"));
}

using Files = TempDir;

// The file reader takes regular files only, up to a limit, and says why it refuses.
TEST_F(Files, ReadsRegularFilesUpToALimitAndRefusesTheRest) {
    { std::ofstream(dir / "small") << "12345"; }
    fs::create_directories(dir / "folder");
    struct Case {
        const char* what;
        fs::path path;
        std::size_t limit;
        const char* reason;  // nullptr: read
    };
    // The limit is inclusive: five bytes pass with a limit of 5 and are refused with 4. /dev/zero
    // never ends, so it has to be refused for its kind, not for its length.
    const Case cases[] = {
        {"a small file", dir / "small", 5, nullptr},
        {"a file over the limit", dir / "small", 4, "larger than"},
        {"a directory", dir / "folder", 100, "directory"},
        {"a device", "/dev/zero", 100, "not a regular file"},
        {"nothing there", dir / "missing", 100, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto bytes = files::readFile(c.path, c.limit, &why);
        if (!c.reason) {
            ASSERT_TRUE(bytes);
            EXPECT_EQ(bytes->size(), 5u);
        } else {
            EXPECT_FALSE(bytes);
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
    }
}

TEST_F(Prefs, KilledWriterLeavesTheOldOrTheNewStoreNeverABrokenOne) {
#ifdef __EMSCRIPTEN__
    // The skip returns from the test, so fork is never reached in that build.
    GTEST_SKIP() << "no processes to kill under Node";
#endif
    fs::path file = dir / "preferences.txt";
    {
        PreferenceStore p(file);
        // A complete store must exist before the first kill, since a writer may die before its
        // first save. Its 20000 characters are also the shortest payload any later save writes,
        // which the final check relies on.
        p.setString("payload", std::string(20000, 'a'));
        ASSERT_TRUE(p.save());
    }
    // The delay before the kill grows by 7 ms a round, from 20 to 48 ms, so that it falls at
    // different points of the writer's work.
    for (int round = 0; round < 5; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PreferenceStore p(file);
            // The child must never leave this loop: returning would make it carry on with the test
            // run as a second copy of the parent. Only the kill ends it.
            for (int i = 0;; ++i) {
                // Lengths run from 20000 to 20006 and the letter cycles, so successive saves
                // differ; i = 8 gives 20001 times 'i'.
                p.setString("payload", std::string(20000 + i % 7, static_cast<char>('a' + i % 26)));
                p.save();
            }
        }
        ::usleep(20000 + round * 7000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The writer has been waited for by now, so nothing changes the file while it is read.
        // Either the old or the new payload is acceptable, but a damaged file would have been
        // moved aside.
        PreferenceStore after(file);
        EXPECT_TRUE(after.movedAside().empty()) << "round " << round;
        EXPECT_GE(after.getString("payload").size(), 20000u);
    }
}

TEST_F(Prefs, FailedWriteKeepsValuesPendingAndTheOldFile) {
    fs::path file = dir / "preferences.txt";
    {
        PreferenceStore p(file);
        p.setInt("a", 1);
        ASSERT_TRUE(p.save());
    }
    // A directory where the temporary file must go makes the write fail, even for root.
    fs::create_directories(dir / "preferences.txt.tmp");
    PreferenceStore p(file);
    p.setInt("a", 2);
    log::Capture cap;
    EXPECT_FALSE(p.save());
    EXPECT_TRUE(p.dirty());
    EXPECT_TRUE(cap.contains("could not be saved"));
    // A fresh store reads the disk, which shows that the failed save left the old value in place.
    EXPECT_EQ(PreferenceStore(file).getInt("a"), 1);
    // With the obstacle gone, the same store saves without the value being set again, because it
    // was still pending.
    fs::remove(dir / "preferences.txt.tmp");
    EXPECT_TRUE(p.save());
    EXPECT_EQ(PreferenceStore(file).getInt("a"), 2);
}

using Files = TempDir;

TEST_F(Files, NamesFromOutsideCannotLeaveTheirDirectory) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"gs0.bytes", true}, {"gm12", true}, {"", false},      {".", false},
                 {"..", false},       {"../x", false}, {"a/b", false}, {"a\\b", false}};
    for (auto c : cases) EXPECT_EQ(files::isSafeName(c.name), c.safe) << c.name;
    files::Directory d(dir);
    std::string err;
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_FALSE(d.write("../escape", bytes, &err));
    EXPECT_FALSE(err.empty());
    // Looks where the name would have led, in case the write was reported as refused but still
    // happened.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape"));
    EXPECT_TRUE(d.write("/gs0.bytes", bytes));  // the leading slash the level files use
    // Written with a leading slash and found without it: both spellings mean the same file.
    EXPECT_TRUE(d.exists("gs0.bytes"));
    EXPECT_EQ(*d.read("gs0.bytes"), files::Bytes({1, 2, 3}));
    EXPECT_TRUE(d.remove("gs0.bytes"));
    EXPECT_FALSE(d.read("gs0.bytes").has_value());
    // A Directory made without a path refuses to write instead of falling back to the working
    // directory.
    EXPECT_FALSE(files::Directory().write("x", bytes));
}

TEST(Resources, PackagedBytesAreFoundByName) {
    const std::uint8_t bytes[] = {9, 8, 7};
    resources::add("test-resource", bytes);
    auto found = resources::find("test-resource");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2], 7);
    EXPECT_TRUE(resources::exists("test-resource"));
    // The table outlives the test, so the entry is taken out again; afterwards a lookup gives an
    // empty result, not an error.
    resources::remove("test-resource");
    EXPECT_TRUE(resources::find("test-resource").empty());
    EXPECT_FALSE(resources::exists("test-resource"));
}

}  // namespace
