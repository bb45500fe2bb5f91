// Everything the game writes survives a write that is interrupted at any step: by a failure the
// system reports (the write is abandoned), by the process dying on the spot (half a file left
// behind, nothing cleaned up), by a real SIGKILL at a random moment, and by a full disk. Each
// time the file read back is the old one or the new one, whole, and the next write succeeds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "levels/save.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;
using platform::files::WriteOutcome;
using platform::files::WriteStep;

// A kind of file the game writes: write version `v` (1 or 2) of it, read back which version is
// there (nullopt when the file is missing or damaged).
struct Writer {
    const char* name;
    std::function<bool(int v)> write;
    std::function<std::optional<int>()> read;
};

class Interrupted : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("acequia-kill-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));  // runs from other checkouts on the machine use their own
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "dev");
        dirs.data = platform::files::Directory(dir / "data");
        dirs.development = platform::files::Directory(dir / "dev");
        auto one = levels::readLevel(1, false, dirs), two = levels::readLevel(2, false, dirs);
        ASSERT_TRUE(one.ok() && two.ok());
        records[0] = *one.save;
        records[1] = *two.save;
    }
    void TearDown() override {
        platform::files::writeFaults() = nullptr;
        fs::remove_all(dir);
    }

    // The preference store, with enough entries that a half-written file is plainly cut short.
    Writer preferences() {
        fs::path file = dir / "data" / "preferences.txt";
        return {"preference store",
                [file](int v) {
                    platform::PreferenceStore s(file);
                    s.setInt("version", v);
                    for (int i = 0; i < 400; ++i) s.setString("key" + std::to_string(i), std::string(20, char('a' + v)));
                    return s.save();
                },
                [file]() -> std::optional<int> {
                    if (!fs::exists(file)) return std::nullopt;
                    platform::PreferenceStore s(file);
                    if (!s.movedAside().empty() || s.getString("key399").size() != 20) return std::nullopt;
                    return s.getInt("version");
                }};
    }

    // A level record at `where`: version 1 is level 1's board, version 2 level 2's.
    Writer record(const char* name, levels::FileLocation where) {
        return {name,
                [this, where](int v) { return levels::writeRecord(where, dirs, records[v - 1]); },
                [this, where]() -> std::optional<int> {
                    auto r = levels::readRecord(where, dirs);
                    if (!r.ok()) return std::nullopt;
                    for (int v = 1; v <= 2; ++v)
                        if (*r.save == records[v - 1]) return v;
                    return 0;  // a whole record, but neither version
                }};
    }

    std::vector<Writer> writers() {
        return {preferences(), record("board snapshot", levels::boardSnapshot()),
                record("designer level", levels::designerLevelOutput(12, levels::Platform::Desktop)),
                record("designer solution", levels::designerSolutionOutput(12, levels::Platform::Desktop))};
    }

    fs::path dir;
    levels::Directories dirs;
    levels::Save records[2];
};

TEST_F(Interrupted, AtEveryStepTheOldOrTheNewFileIsThere) {
    const WriteStep steps[] = {WriteStep::Create, WriteStep::Write, WriteStep::Flush, WriteStep::Rename,
                               WriteStep::SyncDirectory};
    for (Writer& w : writers()) {
        for (WriteStep step : steps) {
            for (WriteOutcome outcome : {WriteOutcome::Fail, WriteOutcome::Die}) {
                SCOPED_TRACE(std::string(w.name) + ", step " + std::to_string(static_cast<int>(step)) +
                             (outcome == WriteOutcome::Die ? ", killed" : ", failed"));
                platform::files::writeFaults() = nullptr;
                ASSERT_TRUE(w.write(1));
                ASSERT_EQ(w.read(), 1);
                platform::files::writeFaults() = [=](WriteStep s) { return s == step ? outcome : WriteOutcome::Proceed; };
                bool wrote = w.write(2);
                platform::files::writeFaults() = nullptr;
                std::optional<int> now = w.read();
                ASSERT_TRUE(now == 1 || now == 2) << "the file is damaged or gone";
                // Up to the rename the old file stays; after it the new one is in place, and a
                // directory that cannot be synced is no reason to call the write failed.
                bool afterRename = step == WriteStep::SyncDirectory;
                EXPECT_EQ(now, afterRename ? 2 : 1);
                EXPECT_EQ(wrote, afterRename && outcome == WriteOutcome::Fail);
                // What the interruption left behind does not stop the next write.
                ASSERT_TRUE(w.write(2));
                EXPECT_EQ(w.read(), 2);
            }
        }
    }
}

// A child process rewrites the file as fast as it can, alternating two versions; it is killed
// with SIGKILL at random moments, and the file must always read back whole.
TEST_F(Interrupted, KilledBySignalAtRandomMoments) {
    unsigned seed = 12345;
    for (Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(w.write(1));
        for (int round = 0; round < 25; ++round) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (int v = 2;; v = 3 - v) w.write(v);
            }
            seed = seed * 1103515245u + 12345u;
            std::this_thread::sleep_for(std::chrono::microseconds(200 + (seed >> 8) % 6000));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            std::optional<int> now = w.read();
            ASSERT_TRUE(now == 1 || now == 2) << "round " << round << ": the file is damaged or gone";
        }
        ASSERT_TRUE(w.write(1));
        EXPECT_EQ(w.read(), 1);
    }
}

// A full disk (the kernel's own ENOSPC, from /dev/full) loses nothing already stored and says so.
TEST_F(Interrupted, FullDiskKeepsTheOldFileAndSaysSo) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    fs::path file = dir / "data" / "preferences.txt";
    {
        platform::PreferenceStore s(file);
        s.setInt("EASY-Completed", 7);
        ASSERT_TRUE(s.save());
    }
    fs::path tmp = file;
    tmp += ".tmp";
    fs::create_symlink("/dev/full", tmp);  // the next write's temporary file lands on a full device
    platform::log::Capture log;
    platform::PreferenceStore s(file);
    s.setInt("EASY-Completed", 8);
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(s.dirty());
    EXPECT_TRUE(log.contains("could not be saved")) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_EQ(platform::PreferenceStore(file).getInt("EASY-Completed"), 7);
    // Room again: the pending value goes out with the next save.
    fs::remove(tmp);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(platform::PreferenceStore(file).getInt("EASY-Completed"), 8);
}

}  // namespace
