// Interoperation with a real BinaryFormatter (mono), when mcs and mono are installed: records it
// writes decode with ours, and records ours writes it reads and writes back byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "levels/nrbf.h"
#include "test_util.h"

namespace levels {
namespace {

// The program is compiled as GameLogic.exe, so its assembly has the library name our encoder writes.
constexpr const char* kProgram = R"cs(
using System;
using System.IO;
using System.Collections.Generic;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public class Save {
    public List<string> fijo = new List<string>();
    public int level;
    public List<string> pieza = new List<string>();
    public List<float> positionx = new List<float>();
    public List<float> positiony = new List<float>();
    public List<float> positionz = new List<float>();
    [NonSerialized] public List<object> nodes = new List<object>();
}

public static class Interop {
    static void Write(Save s, string path) {
        using (var f = File.Create(path)) new BinaryFormatter().Serialize(f, s);
    }

    public static int Main(string[] args) {
        if (args[0] == "write") {
            var s = new Save();
            s.level = 77;
            string[] codes = {"N", "Y", "5", "N", "Y", "A", "N"};
            string[] names = {"Hierba1Fuente(Clone)", "CuFuenteGCol3(Clone)", "Bloque7_Recta(Clone)",
                              "PiedraFuente5(Clone)", "Tierra2Fuente(Clone)", "Bloque7_Recta(Clone)",
                              "Piedra\u00f1a", "BloqueFijo(Clone)", "CubFuenteBCol2(Clone)"};
            foreach (var c in codes) s.fijo.Add(c);
            for (int i = 0; i < names.Length; ++i) {
                s.pieza.Add(names[i]);
                s.positionx.Add(20f * i - 40f);
                s.positiony.Add(3.95f);
                s.positionz.Add(-0.5f * i);
            }
            Write(s, args[1]);
            var empty = new Save();
            empty.fijo = null;
            Write(empty, args[2]);
            return 0;
        }
        if (args[0] == "roundtrip") {
            Save s;
            using (var f = File.OpenRead(args[1])) s = (Save) new BinaryFormatter().Deserialize(f);
            Console.WriteLine(s.level + " " + s.pieza.Count + " " + (s.fijo == null ? -1 : s.fijo.Count));
            Write(s, args[2]);
            return 0;
        }
        return 2;
    }
}
)cs";

// Returns the first executable of that name along PATH, or an empty string when there is none. An
// unset PATH is read as an empty list.
std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path p = std::filesystem::path(dir) / name;
        // An empty entry would turn into a bare relative name and match a file in the current
        // directory, so it is passed over.
        if (!dir.empty() && access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// The program is compiled once for the suite and its path, directory and build result are kept in
// static members; the tests then exchange files with it in that directory.
class FormatterInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mono = findProgram("mono");
        const std::string mcs = findProgram("mcs");
        if (mono.empty() || mcs.empty()) return;
        dir = test::freshDir("interop");
        // The stream is a temporary, so the source is flushed and closed at the end of this
        // statement, before the compiler opens it.
        std::ofstream(dir / "GameLogic.cs") << kProgram;
        // Paths are quoted for the shell in case they contain spaces, and both output streams go
        // to mcs.log, which is shown when the build fails.
        const std::string cmd = "'" + mcs + "' -nologo -out:'" + (dir / "GameLogic.exe").string() + "' '" +
                                (dir / "GameLogic.cs").string() + "' >'" + (dir / "mcs.log").string() + "' 2>&1";
        built = std::system(cmd.c_str()) == 0;
    }

    void SetUp() override {
        if (mono.empty()) GTEST_SKIP() << "mono and mcs are not installed";
        ASSERT_TRUE(built) << test::readText(dir / "mcs.log");
    }

    // Runs the program; its stdout goes to `out`.
    bool run(const std::string& args, std::string* out = nullptr) const {
        // `args` is pasted in as it is, so callers quote file names with path(). The stdout and
        // stderr files are overwritten by each run and must be read before the next one.
        const std::string cmd = "'" + mono + "' '" + (dir / "GameLogic.exe").string() + "' " + args + " >'" +
                                (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'";
        const int rc = std::system(cmd.c_str());
        if (out) *out = test::readText(dir / "stdout");
        // std::system returns a wait status and not the exit code. The code may be extracted only
        // after a normal exit has been confirmed.
        return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    }

    // Quoted for use on a command line; opening the file from C++ needs the plain `dir / name`
    // instead.
    std::string path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }

    static inline std::string mono;
    static inline std::filesystem::path dir;
    static inline bool built = false;
};

TEST_F(FormatterInterop, WhatItWritesWeRead) {
    // One run makes two files: a filled record, and one whose code list is null while its other
    // lists are empty.
    ASSERT_TRUE(run("write " + path("mono.bytes") + " " + path("mono-empty.bytes"))) << test::readText(dir / "stderr");
    const std::vector<std::uint8_t> bytes = test::readBytes(dir / "mono.bytes");
    DecodeResult r = decodeSave(bytes);
    ASSERT_TRUE(r.ok()) << "byte " << r.error.offset << ": " << r.error.reason;
    Save expected;
    expected.level = 77;
    // Seven codes against nine pieces: the lists need not be equally long, and the shorter one
    // must come back at its own length.
    expected.fijo = std::vector<std::string>{"N", "Y", "5", "N", "Y", "A", "N"};
    // The accented letter is two bytes in UTF-8. The literal is split after them because a hex
    // escape takes in every hex digit that follows, and the "a" would count as one.
    expected.pieza = {"Hierba1Fuente(Clone)", "CuFuenteGCol3(Clone)", "Bloque7_Recta(Clone)",
                      "PiedraFuente5(Clone)", "Tierra2Fuente(Clone)", "Bloque7_Recta(Clone)",
                      "Piedra\xC3\xB1" "a",   "BloqueFijo(Clone)",    "CubFuenteBCol2(Clone)"};
    // The same formulas as in the program, giving x from -40 to 120. They matter to the last bit:
    // at i = 0, z is -0.5 * 0, which is negative zero, and a plain 0 would compare equal but
    // encode differently.
    for (int i = 0; i < 9; ++i) {
        expected.positionx.push_back(20.0f * static_cast<float>(i) - 40.0f);
        expected.positiony.push_back(3.95f);
        expected.positionz.push_back(-0.5f * static_cast<float>(i));
    }
    EXPECT_EQ(*r.save, expected);
    // The program's strings are literals, so equal ones are one object, as our encoder assumes.
    EXPECT_EQ(encodeSave(expected), bytes);

    const std::vector<std::uint8_t> empty = test::readBytes(dir / "mono-empty.bytes");
    DecodeResult e = decodeSave(empty);
    ASSERT_TRUE(e.ok()) << e.error.reason;
    // A null list must stay distinct from an empty one, so it decodes to no value at all; encoding
    // it again has to give the same bytes.
    EXPECT_FALSE(e.save->fijo.has_value());
    EXPECT_EQ(encodeSave(*e.save), empty);
}

TEST_F(FormatterInterop, WhatWeWriteItReadsAndWritesBackUnchanged) {
    Save many;
    many.level = 150;
    // 50 different names used 12 times each make most names repeats of an earlier string. A .NET
    // list that doubles from 4 holds 600 entries in an array of 1024, leaving 424 unused slots,
    // more than a one-byte count of nulls can express.
    for (int i = 0; i < 600; ++i) {
        many.fijo->push_back(i % 2 ? "Y" : "C");
        many.pieza.push_back("Bloque" + std::to_string(i % 50));
        many.positionx.push_back(static_cast<float>(i));
        many.positiony.push_back(7.92f);
        many.positionz.push_back(-static_cast<float>(i) / 3.0f);
    }
    Save noCodes = test::typicalRecord();
    noCodes.fijo.reset();
    Save shortCodes = test::typicalRecord();
    // Seven codes in an array of eight leave exactly one empty slot, the smallest padding there
    // can be.
    shortCodes.fijo->resize(7);
    struct Case {
        const char* what;
        Save save;
        // The line the program prints: level, number of pieces and number of codes, with -1 for a
        // null code list. It shows that the values were understood, which the byte comparison
        // alone would not.
        const char* summary;
    };
    const Case cases[] = {
        {"typical", test::typicalRecord(), "12 12 12\n"},
        {"empty", Save{}, "0 0 0\n"},
        {"no codes", noCodes, "12 12 -1\n"},
        {"one null of padding", shortCodes, "12 12 7\n"},
        {"six hundred pieces", many, "150 600 600\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> ours = encodeSave(c.save);
        // Binary mode keeps the bytes unchanged, and the temporary stream closes the file before
        // the program reads it.
        std::ofstream(dir / "ours.bytes", std::ios::binary)
            .write(reinterpret_cast<const char*>(ours.data()), static_cast<std::streamsize>(ours.size()));
        std::string summary;
        ASSERT_TRUE(run("roundtrip " + path("ours.bytes") + " " + path("back.bytes"), &summary))
            << test::readText(dir / "stderr");
        EXPECT_EQ(summary, c.summary);
        // Equal bytes also prove what equal values cannot, such as the order of records, the
        // object numbering and the padding of the arrays.
        EXPECT_EQ(test::readBytes(dir / "back.bytes"), ours);
    }
}

}  // namespace
}  // namespace levels
