// The acequia-levels tool as people use it: its output, files and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "levels/nrbf.h"
#include "record_json.h"
#include "json.h"
#include "test_util.h"

namespace levels {
namespace {

// Result of one tool run. The status stays -1 unless the process exited normally, so a run killed
// by a signal can't match the 0, 1 or 2 that the tests expect.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class LevelTool : public ::testing::Test {
protected:
    // The directory carries the name of the running test, which GoogleTest only knows while a test
    // is in progress.
    void SetUp() override {
        dir = test::freshDir(std::string("tool_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Quotes a path for the shell, so spaces in it don't split the argument. The path itself must
    // not contain a single quote.
    static std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

    // Runs the tool through the shell and waits for it. The arguments go in as written, so callers
    // quote their paths with q(). Each run overwrites the files out and err in dir, so tests must
    // not use those names for their own data.
    ToolRun run(const std::string& args) const {
        const std::string cmd = q(ACEQUIA_LEVELS_TOOL) + " " + args + " >" + q(dir / "out") + " 2>" + q(dir / "err");
        const int rc = std::system(cmd.c_str());
        ToolRun r;
        // std::system returns a wait status, not the exit code: on Linux, exit code 2 arrives as
        // 512 and WEXITSTATUS turns it back into 2.
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = test::readText(dir / "out");
        r.err = test::readText(dir / "err");
        return r;
    }

    // Replaces the file if it exists. The stream closes on return, so the bytes are on hand for a
    // tool run that follows.
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream f(dir / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir / name;
    }

    std::filesystem::path dir;
};

TEST_F(LevelTool, DumpPrintsOneObjectWithTheSixKeys) {
    ToolRun r = run("dump " + q(test::dataPath("nrbf/typical.bytes")));
    ASSERT_EQ(r.status, 0) << r.err;
    // One newline in total means the whole object sits on a single line.
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    json::ParseResult doc = json::parse(r.out);
    ASSERT_TRUE(doc.value) << doc.error;
    std::vector<std::string> keys;
    for (const auto& m : doc.value->members) keys.push_back(m.name);
    // Compares a list, so the order of the keys counts as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "fijo", "pieza", "positionx", "positiony", "positionz"}));
    EXPECT_EQ(*fromJson(r.out).save, test::typicalRecord());

    ToolRun old = run("dump " + q(test::dataPath("nrbf/missing-codes.bytes")));
    ASSERT_EQ(old.status, 0);
    // A record without codes must dump as null, which keeps it distinct from an empty list.
    EXPECT_NE(old.out.find("\"fijo\":null"), std::string::npos);
}

TEST_F(LevelTool, EncodeWritesWhatTheFormatterWrites) {
    const auto out = dir / "typical.bytes";
    ToolRun r = run("encode " + q(test::dataPath("nrbf/typical.bytes.json")) + " " + q(out));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(out), test::readBytes(test::dataPath("nrbf/typical.bytes")));
}

TEST_F(LevelTool, EncodeRefusesBadJsonAndKeepsTheOldFile) {
    const auto json = write("bad.json", {'{', '"', 'l', 'e', 'v', 'e', 'l', '"', ':', '1', '}'});
    // Existing content that the failed encode has to leave untouched.
    const auto out = write("keep.bytes", {1, 2, 3});
    ToolRun r = run("encode " + q(json) + " " + q(out));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("key \"pieza\" is missing"), std::string::npos) << r.err;
    EXPECT_EQ(test::readBytes(out), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(run("encode " + q(dir / "absent.json") + " " + q(out)).status, 2);
}

TEST_F(LevelTool, CheckReportsEachFile) {
    std::vector<std::uint8_t> cut = test::readBytes(test::dataPath("nrbf/typical.bytes"));
    // Cuts the record off partway. The fixture must be longer than 100 bytes, since resize would
    // otherwise pad it with zeros.
    cut.resize(100);
    const auto bad = write("cut.bytes", cut);
    const auto good = test::dataPath("nrbf/empty.bytes");

    ToolRun allGood = run("check " + q(good) + " " + q(test::dataPath("nrbf/short-codes.bytes")));
    EXPECT_EQ(allGood.status, 0);
    EXPECT_EQ(allGood.out, good.string() + ": ok\n" + test::dataPath("nrbf/short-codes.bytes").string() + ": ok\n");

    // One bad file makes the status 2, yet the files after it still get their own lines.
    ToolRun mixed = run("check " + q(bad) + " " + q(good) + " " + q(dir / "absent.bytes"));
    EXPECT_EQ(mixed.status, 2);
    EXPECT_NE(mixed.out.find(bad.string() + ": byte "), std::string::npos) << mixed.out;
    EXPECT_NE(mixed.out.find(good.string() + ": ok"), std::string::npos);
    EXPECT_NE(mixed.out.find("absent.bytes: cannot read"), std::string::npos);

    ToolRun dumpBad = run("dump " + q(bad));
    EXPECT_EQ(dumpBad.status, 2);
    EXPECT_TRUE(dumpBad.out.empty());
}

// Wrong usage exits with 1, while unreadable or bad data exits with 2. The list covers no command,
// too few or too many arguments, and an unknown command.
TEST_F(LevelTool, UsageErrors) {
    for (const char* args : {"", "check", "dump", "dump a b", "encode a", "frobnicate x"}) {
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("usage"), std::string::npos) << args;
    }
}

}  // namespace
}  // namespace levels

namespace levels {
namespace {

// solve on a HARD level whose fewest moves the search cannot reach: the stored solution beside it
// proves them through the lower bound; without one, or with one that is not this level's, nothing
// is claimed.
TEST_F(LevelTool, SolveProvesTheFewestMovesByTheStoredSolutionBesideTheLevel) {
    namespace fs = std::filesystem;
    const fs::path levels = ACEQUIA_LEVELS_DIR;
    struct Case {
        const char* what;
        const char* solution;  // packaged solution copied beside as so171.bytes, or none
        const char* fewest;
        const char* exact;
    };
    const Case cases[] = {
        {"its own solution", "so171.bytes", "7", "true"},
        {"no solution", nullptr, "-1", "false"},
        {"another level's solution", "so157.bytes", "-1", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one directory, so a solution left by the first would be found in the
        // second, which needs none.
        fs::remove(dir / "so171.bytes");
        fs::copy_file(levels / "gm171.bytes", dir / "gm171.bytes", fs::copy_options::overwrite_existing);
        // The copy is named so171.bytes whatever its source, so the third case puts a solution for
        // another level where this level's own would be.
        if (c.solution) fs::copy_file(levels / c.solution, dir / "so171.bytes");
        ToolRun r = run("solve --states 2000 " + q(dir / "gm171.bytes"));
        ASSERT_EQ(r.status, 0) << r.err;
        json::ParseResult doc = json::parse(r.out);
        ASSERT_TRUE(doc.value) << doc.error;
        // A member as text: a number's literal, a boolean, or an array's length.
        auto member = [&](const std::string& name) -> std::string {
            const json::Value* v = doc.value->find(name);
            // Gives a readable mismatch instead of dereferencing null.
            if (!v) return "<missing>";
            if (v->type == json::Value::Type::Bool) return v->boolean ? "true" : "false";
            if (v->type == json::Value::Type::Array) return std::to_string(v->items.size());
            return v->text;
        };
        EXPECT_EQ(member("fewest_moves"), c.fewest);
        EXPECT_EQ(member("exact"), c.exact);
        if (std::string(c.exact) == "true") {
            // The moves member is an array, so this compares its length with the proven count of
            // 7.
            EXPECT_EQ(member("moves"), "7") << "the moves that prove it, in an order the dragging allows";
            EXPECT_EQ(member("solved_arrangements"), "-1");
            EXPECT_NE(r.out.find("\"solved_arrangements_not_counted\""), std::string::npos) << "and why not";
        }
    }
}

}  // namespace
}  // namespace levels
