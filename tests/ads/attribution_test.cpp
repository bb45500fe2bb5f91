// The attribution stand-in: one JSON line per ad-revenue record, held until started, never the
// app token, and a file that a kill during a write leaves whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/attribution.h"

namespace fs = std::filesystem;
using platform::AdRevenueRecord;
using platform::FileAttribution;

namespace {

// The process id and the object's address make the path unique, so tests run at the same time do
// not share files. A leftover of the same name is wiped first. Tests declare it before their
// FileAttribution, so the directory is removed only after the writer is gone.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("acequia-attr-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A missing file gives no lines, which lets a writer killed before its first write count as zero
// records. A final newline adds no empty entry, but a half-written last line would appear as an
// entry.
std::vector<std::string> lines(const fs::path& file) {
    auto bytes = platform::files::readFile(file);
    std::vector<std::string> out;
    if (!bytes) return out;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The number shows in both revenue and placement: record(2) has 0.002 and "p2", so a lost or
// reordered record is noticed. The quotes in the network name force the writer to escape them.
AdRevenueRecord record(int i) {
    return {std::string(platform::kMediationRevenueSource), 0.001 * i, "USD", "Sim \"One\"", "0123456789abcdef",
            "p" + std::to_string(i)};
}

}  // namespace

TEST(Attribution, OneJsonLinePerRecordAfterStartWithoutTheToken) {
    TempDir dir;
    FileAttribution a{platform::files::Directory(dir.path)};
    a.trackAdRevenue(record(1));
    EXPECT_FALSE(fs::exists(dir.path / FileAttribution::kDefaultFile)) << "held until the SDK starts";
    a.start({"app-token-123", platform::AttributionEnvironment::Sandbox});
    a.trackAdRevenue(record(2));
    auto got = lines(dir.path / FileAttribution::kDefaultFile);
    ASSERT_EQ(got.size(), 2u);
    // The record held before the start is written ahead of the later one, so the file keeps the
    // order of tracking.
    EXPECT_EQ(got[0], platform::adRevenueJson(record(1), platform::AttributionEnvironment::Sandbox));
    // Spelled out by hand rather than built with adRevenueJson, so field order, number format and
    // escaping are checked on their own.
    EXPECT_EQ(got[1],
              "{\"source\":\"ad_mediation_sdk\",\"revenue\":0.002,\"currency\":\"USD\",\"network\":\"Sim \\\"One\\\"\","
              "\"unit\":\"0123456789abcdef\",\"placement\":\"p2\",\"environment\":\"sandbox\"}");
    for (const auto& l : got) EXPECT_EQ(l.find("app-token-123"), std::string::npos);
    EXPECT_EQ(a.unwritten(), 0u);
}

TEST(Attribution, WithoutADirectoryRecordsStayInMemory) {
    FileAttribution a;
    a.start({});
    a.trackAdRevenue(record(1));
    EXPECT_EQ(a.records().size(), 1u);
    EXPECT_EQ(a.unwritten(), 0u);
}

TEST(Attribution, AnUnwritableDirectoryKeepsTheRecordsPending) {
    TempDir dir;
    fs::path file = dir.path / "blocked";
    { std::ofstream(file) << "x"; }
    FileAttribution a{platform::files::Directory(file)};  // a file where the directory should be
    a.start({});
    a.trackAdRevenue(record(1));
    // The failed write neither throws nor drops the record; it is still counted as waiting.
    EXPECT_EQ(a.unwritten(), 1u);
}

// A writer killed at some moment of its writes leaves a file of whole records, the ones it had
// finished, and the next run appends after them.
TEST(Attribution, AKillDuringAWriteLeavesTheFileWhole) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no processes to kill under Node";
#endif
    // The delays run from 2 to 17 milliseconds, so the kill falls at different points of the
    // writing.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileAttribution a{platform::files::Directory(dir.path)};
            a.start({});
            // The child never leaves this loop, so it neither runs the parent's checks nor removes
            // the directory they share.
            for (int i = 1;; ++i) a.trackAdRevenue(record(i));
        }
        ::usleep(2000 + 3000 * round);
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is dead before the file is read.
        int status = 0;
        ::waitpid(child, &status, 0);
        auto got = lines(dir.path / FileAttribution::kDefaultFile);
        // Line i must be record i + 1, so a gap, a repeat or a torn line fails here. The number of
        // lines is left open, because it depends on when the kill came.
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], platform::adRevenueJson(record(static_cast<int>(i) + 1), platform::AttributionEnvironment::Sandbox));
        FileAttribution next{platform::files::Directory(dir.path)};
        next.start({});
        next.trackAdRevenue(record(1000));
        auto after = lines(dir.path / FileAttribution::kDefaultFile);
        ASSERT_EQ(after.size(), got.size() + 1);
        EXPECT_EQ(after.back(), platform::adRevenueJson(record(1000), platform::AttributionEnvironment::Sandbox));
    }
}
