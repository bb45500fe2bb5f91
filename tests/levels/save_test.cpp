// The record's rules: piece families by name, colour suffixes, the fixed/texture code both ways,
// file names and places, and reading and writing records.
#include "levels/save.h"

#include <gtest/gtest.h>

#include "levels/nrbf.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "test_util.h"

namespace levels {
namespace {

TEST(PieceFamilies, FirstMatchingRowWins) {
    struct Case {
        const char* name;
        Family family;
    };
    // A row matches on a piece of text anywhere in the name, so "(Clone)" at the end makes no
    // difference. A name that matches no row, even an empty one, is a ControlPieza, while None has
    // to be matched: PiedraFuente7 gets it.
    const Case cases[] = {
        {"Hierba1Fuente(Clone)", Family::ControlPiezaFuente},
        {"Tierra4", Family::ControlPiezaFuente},
        {"Bloque3Fuente", Family::ControlPiezaFuente},
        {"LadrilloFuente(Clone)", Family::ControlPiezaFuente},
        {"PiedraFuente5(Clone)", Family::ControlPiezaPfuente},
        {"BloquePilars(Clone)", Family::ControlFijo},
        {"BloqueTierraFijo", Family::ControlFijo},
        {"BloqueHFijo", Family::ControlFijo},
        {"BloqueFijo(Clone)", Family::ControlFijo},
        {"CubaFuente", Family::ControlPiezaCubetaB},
        {"CubFuenteBCol2(Clone)", Family::ControlPiezaCubetaB},
        {"CubFuenteGC1", Family::ControlPiezaCubetaB},  // contains "CubFuenteG"
        {"CuFuenteCol1", Family::ControlPiezaC},
        {"CubFuenteF", Family::ControlPiezaC},
        {"CuFuenteGCol3(Clone)", Family::ControlPiezaC},
        {"CuFuenteH", Family::ControlPiezaC},
        {"LadrilloLateral3(Clone)", Family::cambiaMascara},
        {"PiedraFuente7(Clone)", Family::None},
        {"Bloque7_Recta(Clone)", Family::ControlPieza},
        {"BloqueCurva1(Clone)", Family::ControlPieza},
        {"hierba1", Family::ControlPieza},  // the tests are case-sensitive
        {"", Family::ControlPieza},
        // Earlier rows take precedence over later ones.
        {"Hierba2PiedraFuente5", Family::ControlPiezaFuente},
        {"PiedraFuente5BloqueFijo", Family::ControlPiezaPfuente},
        {"BloqueFijoCubaFuente", Family::ControlFijo},
        {"LadrilloLatPiedraFuente7", Family::cambiaMascara},
    };
    for (const Case& c : cases) EXPECT_EQ(familyOf(c.name), c.family) << c.name;
}

TEST(PieceColours, HighestSuffixInNamesWithCu) {
    struct Case {
        const char* name;
        int colour;
    };
    // The suffix counts only when the name contains "Cu" with a capital C. "BloqueCurvaCol2"
    // passes because of "Curva" and gives 2; "BloqueCol3" does not and gives 0. With several
    // suffixes the highest wins in either order, and Col5 is no colour.
    const Case cases[] = {
        {"CuFuenteGCol3(Clone)", 3}, {"CubFuenteBCol2Col4", 4}, {"CubFuenteCol4Col2", 4}, {"CuFuenteCol1Col3", 3},
        {"CuFuente", 0},             {"BloqueCurvaCol2", 2},    {"BloqueCol3", 0},        {"cuFuenteCol3", 0},
        {"CuFuenteCol5", 0},         {"CuFuentecol2", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(colourOf(c.name), c.colour) << c.name;
}

// Flags written as a string of set names: "F" fixed, "2".."7" textures.
PieceFlags flags(std::string_view set) {
    // All flags start clear, and the order of the letters does not matter: "F54" and "F45" are the
    // same set.
    PieceFlags f;
    for (char c : set) {
        switch (c) {
            case 'F': f.esPiezaFija = true; break;
            case '2': f.esTextura2 = true; break;
            case '3': f.esTextura3 = true; break;
            case '4': f.esTextura4 = true; break;
            case '5': f.esTextura5 = true; break;
            case '6': f.esTextura6 = true; break;
            case '7': f.esTextura7 = true; break;
            // A mistyped letter fails the test instead of quietly leaving a flag out.
            default: ADD_FAILURE() << "bad flag " << c;
        }
    }
    return f;
}

TEST(PieceCodes, ApplyToAFreshClone) {
    // Columns: families 1/3/6, family 8, family 2, family 5, family 4; template flags all clear.
    struct Row {
        const char* code;
        // Each column holds the flags expected after the code is applied, in the notation that
        // flags() reads.
        const char* f136;
        const char* f8;
        const char* f2;
        const char* f5;
    };
    // One code can mean different things by family. "4" sets fixed, 2 and 4 in the first two
    // columns, fixed and 3 in the third, and fixed and 4 in the last. "A" and "B" work on
    // ControlPieza alone, and unknown codes such as "Z", "YY" and the empty one change nothing.
    const Row rows[] = {
        {"N", "", "", "", ""},        {"Y", "F", "F", "F", ""},     {"2", "F2", "F2", "F2", ""},
        {"3", "F3", "F3", "F3", ""},  {"4", "F24", "F24", "F3", "F4"}, {"5", "F34", "F34", "", ""},
        {"6", "F5", "F5", "F5", ""},  {"7", "F54", "F54", "", ""},  {"8", "F6", "F6", "F6", ""},
        {"9", "F64", "F64", "", ""},  {"A", "", "2", "", ""},       {"B", "", "3", "", ""},
        {"C", "F7", "F7", "F7", ""},  {"D", "F74", "F74", "", ""},  {"Z", "", "", "", ""},
        {"", "", "", "", ""},         {"YY", "", "", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("code ") + r.code);
        for (Family fam : {Family::ControlPiezaFuente, Family::ControlFijo, Family::cambiaMascara}) {
            // New flags for each family, so nothing set by the one before can show through.
            PieceFlags f;
            applyCode(fam, r.code, f);
            EXPECT_EQ(f, flags(r.f136)) << familyName(fam);
        }
        // ControlPiezaCubetaB and None expect no flags whatever the code, so they need no column
        // in the table.
        const std::pair<Family, const char*> others[] = {{Family::ControlPieza, r.f8},
                                                         {Family::ControlPiezaPfuente, r.f2},
                                                         {Family::ControlPiezaC, r.f5},
                                                         {Family::ControlPiezaCubetaB, ""},
                                                         {Family::None, ""}};
        for (const auto& [fam, expected] : others) {
            PieceFlags f;
            applyCode(fam, r.code, f);
            EXPECT_EQ(f, flags(expected)) << familyName(fam);
        }
    }
}

// On a clear set of flags, clearing one and leaving it alone look the same. These cases start with
// flags already set to tell the two apart.
TEST(PieceCodes, KeepTheTemplateFlagsTheyDoNotName) {
    struct Case {
        Family family;
        const char* code;
        const char* before;
        const char* after;
    };
    // For example code "8" on a ControlPieza with textures 4 and 7 sets fixed and 6, clears 4 and
    // leaves 7, which gives "F67".
    const Case cases[] = {
        {Family::ControlPieza, "6", "4", "F5"},          // t4 cleared
        {Family::ControlPieza, "8", "47", "F67"},        // t4 cleared, t7 kept
        {Family::ControlFijo, "C", "24", "F27"},         // t4 cleared, t2 kept
        {Family::ControlPieza, "N", "F37", "F37"},
        {Family::ControlPieza, "A", "F", "F2"},          // not fixed means "not set", the template's flag stays
        {Family::ControlPiezaPfuente, "6", "4", "F45"},  // family 2 does not clear t4
        {Family::ControlPiezaCubetaB, "Y", "", ""},      // basins take no "Y"
        {Family::ControlPiezaC, "Y", "", ""},
        {Family::None, "4", "3", "3"},
    };
    for (const Case& c : cases) {
        // Starts from the template's flags and applies the code on top, as happens when a clone
        // carries its template's settings.
        PieceFlags f = flags(c.before);
        applyCode(c.family, c.code, f);
        EXPECT_EQ(f, flags(c.after)) << familyName(c.family) << " " << c.code << " on " << c.before;
    }
}

TEST(PieceCodes, GameWriter) {
    struct Case {
        Family family;
        const char* set;
        const char* code;
    };
    // For the fixed families the steps go through textures 2, 3, 5, 6 and 7, and the last one set
    // decides: "F237" gives C. Texture 4 has no code of its own here but shifts the others: 2
    // becomes 4, 3 becomes 5, 5 becomes 7, 6 becomes 9 and C becomes D. Alone with fixed it leaves
    // Y.
    const Case cases[] = {
        {Family::ControlPiezaFuente, "", "N"},
        {Family::ControlPiezaFuente, "F", "Y"},
        {Family::ControlFijo, "2", "2"},  // textured pieces of these families are always fixed codes
        {Family::ControlFijo, "24", "4"},
        {Family::cambiaMascara, "F3", "3"},
        {Family::cambiaMascara, "F34", "5"},
        {Family::ControlPiezaFuente, "F5", "6"},
        {Family::ControlPiezaFuente, "F54", "7"},
        {Family::ControlPiezaFuente, "F6", "8"},
        {Family::ControlPiezaFuente, "F64", "9"},
        {Family::ControlPiezaFuente, "F7", "C"},
        {Family::ControlPiezaFuente, "F74", "D"},
        {Family::ControlPiezaFuente, "F237", "C"},  // each later step replaces the one before
        {Family::ControlPiezaFuente, "F4", "Y"},
        {Family::ControlPieza, "", "N"},
        {Family::ControlPieza, "F", "Y"},
        {Family::ControlPieza, "F34", "5"},
        {Family::ControlPieza, "F2", "2"},
        {Family::ControlPieza, "2", "A"},
        {Family::ControlPieza, "3", "B"},
        {Family::ControlPieza, "23", "B"},
        {Family::ControlPieza, "567", "N"},  // other textures of a movable block are not recorded
        {Family::ControlPiezaPfuente, "", "N"},
        {Family::ControlPiezaPfuente, "F", "Y"},
        {Family::ControlPiezaPfuente, "2", "2"},
        {Family::ControlPiezaPfuente, "F3", "3"},
        {Family::ControlPiezaPfuente, "35", "6"},
        {Family::ControlPiezaPfuente, "6", "8"},
        {Family::ControlPiezaPfuente, "67", "C"},
        {Family::ControlPiezaCubetaB, "F4", "Y"},
        {Family::ControlPiezaCubetaB, "4", "N"},
        {Family::ControlPiezaC, "4", "4"},
        {Family::ControlPiezaC, "F", "Y"},
        {Family::ControlPiezaC, "", "N"},
        {Family::None, "F234567", "N"},
    };
    // Writing and applying are not mirror images in every family: a fixed ControlPiezaCubetaB is
    // written as "Y", a code that applyCode leaves without effect on that family.
    for (const Case& c : cases) EXPECT_EQ(gameCode(c.family, flags(c.set)), c.code) << familyName(c.family) << " " << c.set;
}

TEST(PieceCodes, DesignerWriterPicksTheFirstBehaviourInItsOrder) {
    struct Case {
        const char* what;
        // The behaviours a piece carries, listed in the order it carries them; the result must not
        // depend on that order.
        std::vector<CarriedBehaviour> behaviours;
        const char* code;
    };
    // The last three cases list the winning behaviour second, so simply taking the first in the
    // list would fail. The choice is also final: a cambiaMascara without flags gives "N" although
    // the ControlPiezaFuente beside it is fixed. A stone fountain needs the fixed flag here, while
    // gameCode records its texture without it.
    const Case cases[] = {
        {"none", {}, "N"},
        {"only PiedraFuente7's lack of behaviour", {{Family::None, flags("F")}}, "N"},
        {"ControlPieza movable", {{Family::ControlPieza, flags("3")}}, "B"},
        {"stone fountain not fixed", {{Family::ControlPiezaPfuente, flags("3")}}, "N"},
        {"stone fountain fixed", {{Family::ControlPiezaPfuente, flags("F3")}}, "3"},
        {"ControlFijo", {{Family::ControlFijo, flags("F34")}}, "5"},
        {"basin B", {{Family::ControlPiezaCubetaB, flags("F")}}, "Y"},
        {"basin C", {{Family::ControlPiezaC, flags("4")}}, "4"},
        {"cambiaMascara", {{Family::cambiaMascara, flags("2")}}, "2"},
        {"fountain", {{Family::ControlPiezaFuente, flags("F6")}}, "8"},
        {"ControlPieza before ControlPiezaC",
         {{Family::ControlPiezaC, flags("4")}, {Family::ControlPieza, flags("F")}},
         "Y"},
        {"ControlFijo before cambiaMascara",
         {{Family::cambiaMascara, flags("F7")}, {Family::ControlFijo, flags("F")}},
         "Y"},
        {"cambiaMascara before ControlPiezaFuente",
         {{Family::ControlPiezaFuente, flags("F")}, {Family::cambiaMascara, flags("")}},
         "N"},
    };
    for (const Case& c : cases) EXPECT_EQ(designerCode(c.behaviours), c.code) << c.what;
}

TEST(PieceCodes, WrittenAndLoadedAgain) {
    struct Case {
        const char* name;
        const char* set;
        const char* code;
    };
    const Case cases[] = {
        {"Bloque7_Recta(Clone)", "F34", "5"},  // fixed channel block, textures 3 and 4
        {"Bloque8_T(Clone)", "2", "A"},        // movable channel block, texture 2
        {"PiedraFuente5(Clone)", "F3", "3"},   // stone fountain, texture 3
    };
    std::vector<PieceEntry> entries;
    // gameEntry is given no family, so the code written has to follow from the piece's name.
    for (const Case& c : cases) entries.push_back(gameEntry(c.name, {1, 2, 3}, flags(c.set)));
    const Save written = buildRecord(entries, 42);
    // The record passes through its encoded bytes, so the codes are tested as a file would hold
    // them.
    DecodeResult r = decodeSave(encodeSave(written));
    ASSERT_TRUE(r.ok());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(r.save->codeAt(i), cases[i].code);
        PieceFlags loaded;
        // The loading side finds the family from the stored name again. Starting from clear flags,
        // the result must equal the set that was written, so the cases use sets whose code keeps
        // all their flags.
        applyCode(familyOf(r.save->pieza[i]), r.save->codeAt(i), loaded);
        EXPECT_EQ(loaded, flags(cases[i].set)) << cases[i].name;
    }
}

TEST(LevelRecord, NewRecordAndEntries) {
    const Save fresh;
    EXPECT_EQ(fresh.level, 0);
    // A new record has a code list that is present but empty; null is kept for records without
    // one.
    ASSERT_TRUE(fresh.fijo.has_value());
    EXPECT_TRUE(fresh.fijo->empty() && fresh.pieza.empty() && fresh.positionx.empty());

    // One name with "(Clone)" and one without: the record must keep both as they are.
    const PieceEntry pieces[] = {{"Hierba1Fuente(Clone)", {20, 3.95f, -20}, "Y"}, {"Bloque8_T", {0, 11.87f, 0}, "A"}};
    const Save s = buildRecord(pieces, 57);
    EXPECT_EQ(s.level, 57);
    EXPECT_EQ(s.pieza, (std::vector<std::string>{"Hierba1Fuente(Clone)", "Bloque8_T"}));
    EXPECT_EQ(*s.fijo, (std::vector<std::string>{"Y", "A"}));
    EXPECT_EQ(s.positionAt(0), platform::Vec3(20, 3.95f, -20));
    EXPECT_EQ(s.positionAt(1), platform::Vec3(0, 11.87f, 0));

    Save shortCodes = s;
    // Two pieces are left with a single code, so the second has to fall back to "N".
    shortCodes.fijo->pop_back();
    EXPECT_EQ(shortCodes.codeAt(0), "Y");
    EXPECT_EQ(shortCodes.codeAt(1), "N");
    // With no list at all even the first piece reads as "N".
    shortCodes.fijo.reset();
    EXPECT_EQ(shortCodes.codeAt(0), "N");
}

TEST(LevelRecord, RecordsTheBoardsPieces) {
    platform::Runtime rt;
    platform::Node& board = rt.createNode("Board");
    // The parent is moved by 100, so the piece's local x of 20 is 120 in the world and the two
    // cannot be confused.
    board.setPosition({100, 0, 0});
    platform::Node& a = rt.createNode("Bloque7_Recta(Clone)", &board);
    a.setLocalPosition({20, 3.95f, -20});
    a.setTag("Pieza");
    // Left out of the record because its tag is not "Pieza", although it stands under the same
    // parent as a piece.
    rt.createNode("Decoration", &board).setTag("Map");
    platform::Node& hidden = rt.createNode("BloqueFijo(Clone)");
    hidden.setTag("Pieza");
    // It has the right tag but is inactive, so it must not be recorded.
    hidden.setActive(false);
    platform::Node& b = rt.createNode("CuFuenteGCol3(Clone)");
    b.setPosition({0, 11.87f, 40});
    b.setTag("Pieza");

    // The code comes from the callback and not from recordBoard. Answering by the first letter
    // gives the two pieces different codes, so a mix-up between them would show.
    const Save s = recordBoard(rt, 23, [](const platform::Node& n) { return n.name()[0] == 'B' ? "Y" : "4"; });
    EXPECT_EQ(s.level, 23);
    EXPECT_EQ(s.pieza, (std::vector<std::string>{"Bloque7_Recta(Clone)", "CuFuenteGCol3(Clone)"}));
    EXPECT_EQ(*s.fijo, (std::vector<std::string>{"Y", "4"}));
    EXPECT_EQ(s.positionAt(0), platform::Vec3(120, 3.95f, -20));  // world, not local, position
    EXPECT_EQ(s.positionAt(1), platform::Vec3(0, 11.87f, 40));
}

TEST(LevelRecord, Validate) {
    Save good = test::typicalRecord();
    EXPECT_EQ(validate(good), std::nullopt);
    // Each copy breaks a single rule: lists of equal length, finite positions, valid UTF-8 in the
    // names and valid UTF-8 in the codes.
    Save a = good;
    a.positionx.pop_back();
    Save b = good;
    b.positiony[0] = std::numeric_limits<float>::infinity();
    Save c = good;
    c.pieza[0] = "\xFF";
    Save d = good;
    (*d.fijo)[0] = "\xC3";
    for (const Save* bad : {&a, &b, &c, &d}) EXPECT_NE(validate(*bad), std::nullopt);
}

TEST(LevelFileNames, NamesAndPlaces) {
    struct Case {
        // What the function under test returns, worked out when the table is built; the second
        // member is written by hand.
        FileLocation actual;
        FileLocation expected;
    };
    using P = Place;
    // Number 0 is the special case. The packaged level 0 is "gm" without a number, and the
    // packaged solution 0 is "so1". The older designer writes its level 0 as gamesave0 but reads 0
    // from gamesave1. Packaged names carry no extension, while files in directories end in .bytes.
    const Case cases[] = {
        {packagedLevel(12), {P::Packaged, "gm12"}},
        {packagedLevel(0), {P::Packaged, "gm"}},
        {packagedLevel(150), {P::Packaged, "gm150"}},
        {packagedSolution(7), {P::Packaged, "so7"}},
        {packagedSolution(0), {P::Packaged, "so1"}},
        {developmentLevel(3), {P::DevelopmentDirectory, "gm3.bytes"}},
        {developmentSolution(3), {P::DevelopmentDirectory, "so3.bytes"}},
        {boardSnapshot(), {P::DataDirectory, "gs0.bytes"}},
        {designerLevelOutput(9, Platform::Android), {P::DataDirectory, "gm9.bytes"}},
        {designerLevelOutput(9, Platform::Desktop), {P::DevelopmentDirectory, "gm9.bytes"}},
        {designerLevelOutput(9, Platform::IPhone), {P::DataDirectory, "gm9.bytes"}},
        {designerSolutionOutput(9, Platform::Android), {P::DataDirectory, "so9.bytes"}},
        {designerSolutionOutput(9, Platform::IPhone), {P::DataDirectory, "so9.bytes"}},
        {designerSolutionOutput(9, Platform::Desktop), {P::DevelopmentDirectory, "so9.bytes"}},
        {exportedBoard(4), {P::ProjectResourceDirectory, "gamesave4.bytes"}},
        {exportedSolution(4), {P::ProjectResourceDirectory, "so4.bytes"}},
        {olderDesignerLevelWritten(0), {P::ProjectResourceDirectory, "gamesave0.bytes"}},
        {olderDesignerLevelRead(0), {P::Packaged, "gamesave1"}},
        {olderDesignerLevelRead(5), {P::Packaged, "gamesave5"}},
        {olderDesignerSolutionWritten(5), {P::ProjectResourceDirectory, "solu5.bytes"}},
        {olderDesignerSolutionRead(0), {P::Packaged, "solu1"}},
        {olderDesignerSolutionRead(5), {P::Packaged, "solu5"}},
    };
    for (const Case& c : cases) {
        // Only the expected name is printed, which is enough to find the row that failed.
        EXPECT_EQ(c.actual.place, c.expected.place) << c.expected.name;
        EXPECT_EQ(c.actual.name, c.expected.name);
    }
}

// Gives each test three separate directories under a fresh root, so a file that lands in the wrong
// place is not found where the test looks.
class LevelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root = test::freshDir("files_" + name);
        // This only names the directory. It comes into being with the first write, which is why a
        // test that needs it earlier creates it.
        dirs.data = platform::files::Directory(root / "data");
        dirs.development = platform::files::Directory(root / "dev");
        dirs.projectResources = platform::files::Directory(root / "res");
    }
    void TearDown() override {
        // Packaged resources are kept for the whole process and not in the test's directory, so
        // they are taken out by hand. The names are removed after each test, also after those that
        // never added them.
        for (const char* n : {"gm31", "so31", "so1", "gm"}) platform::resources::remove(n);
    }
    std::filesystem::path root;
    Directories dirs;
};

TEST_F(LevelFiles, WriteThenReadBack) {
    const Save s = test::typicalRecord();
    std::string error;
    ASSERT_TRUE(writeRecord(boardSnapshot(), dirs, s, &error)) << error;
    // Looks on the disk itself, since a writer and a reader that agreed on a wrong name would
    // still pass the round trip.
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "gs0.bytes"));
    ReadResult r = readRecord(boardSnapshot(), dirs);
    ASSERT_TRUE(r.ok()) << r.error.reason;
    EXPECT_EQ(*r.save, s);

    // Overwritten whole by a smaller record, no leftovers beside it.
    Save small;
    // A much smaller record than the first, so anything left over from the longer file would be a
    // sign that it was not replaced whole.
    small.level = 2;
    ASSERT_TRUE(writeRecord(boardSnapshot(), dirs, small));
    EXPECT_EQ(*readRecord(boardSnapshot(), dirs).save, small);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root / "data")) ++files;
    // A single file also means that a temporary one, if the writer used it, is gone.
    EXPECT_EQ(files, 1u);
}

TEST_F(LevelFiles, BadWritesLeaveTheOldFile) {
    const Save s = test::typicalRecord();
    ASSERT_TRUE(writeRecord(exportedBoard(4), dirs, s));
    Save bad = s;
    // Eleven z values for twelve pieces: the record is refused before the file is touched, so the
    // old one must still read back below.
    bad.positionz.pop_back();
    std::string error;
    EXPECT_FALSE(writeRecord(exportedBoard(4), dirs, bad, &error));
    EXPECT_NE(error.find("differ in length"), std::string::npos);
    EXPECT_EQ(*readRecord(exportedBoard(4), dirs).save, s);

    // Packaged files can be read but not written, whatever the record holds.
    EXPECT_FALSE(writeRecord(packagedLevel(3), dirs, s, &error));
    // With no directories set there is nowhere to write, and that must be reported as a failure
    // instead of falling back to some other place.
    Directories unset;
    EXPECT_FALSE(writeRecord(boardSnapshot(), unset, s, &error));
}

TEST_F(LevelFiles, ReadFailuresSayWhy) {
    // Nothing has been written yet, so this is the case of a file that does not exist, and it must
    // carry a reason too.
    ReadResult missing = readRecord(boardSnapshot(), dirs);
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error.reason.empty());

    EXPECT_FALSE(readRecord(packagedLevel(131), dirs).ok());  // no world packages level 131

    std::filesystem::create_directories(root / "data");
    std::vector<std::uint8_t> cut = test::readBytes(test::dataPath("nrbf/typical.bytes"));
    cut.resize(700);
    // Written as raw bytes through the directory, because writeRecord takes a whole record and
    // could not produce a cut stream.
    ASSERT_TRUE(dirs.data.write("gs0.bytes", cut));
    ReadResult malformed = readRecord(boardSnapshot(), dirs);
    ASSERT_FALSE(malformed.ok());
    // The decoder's offset is passed on, so it stays within the 700 bytes that are left.
    EXPECT_LE(malformed.error.offset, 700u);
    EXPECT_NE(malformed.error.reason.find("ends inside"), std::string::npos);
}

TEST_F(LevelFiles, PackagedAndDevelopmentLevels) {
    // The typical file holds level 12 and the empty one level 0, so the level in a result tells
    // which file was read, whatever number was asked for.
    const std::vector<std::uint8_t> typical = test::readBytes(test::dataPath("nrbf/typical.bytes"));
    const std::vector<std::uint8_t> empty = test::readBytes(test::dataPath("nrbf/empty.bytes"));
    platform::resources::add("gm31", typical);
    platform::resources::add("so31", typical);
    platform::resources::add("gm", empty);
    platform::resources::add("so1", empty);

    // Asked for 31, the reader gives the number inside the file, 12; it does not put the requested
    // one in its place.
    EXPECT_EQ(readLevel(31, false, dirs).save->level, 12);
    EXPECT_EQ(readLevel(0, false, dirs).save->level, 0);
    // Solution 0 is found under the name "so1", added above.
    EXPECT_TRUE(readSolution(0, false, dirs).ok());

    // A development run prefers the development directory's file when it exists.
    Save dev;
    dev.level = 99;
    // No development file exists yet, so a development run falls back to the packaged level.
    EXPECT_EQ(readLevel(31, true, dirs).save->level, 12);
    ASSERT_TRUE(writeRecord(developmentLevel(31), dirs, dev));
    ASSERT_TRUE(writeRecord(developmentSolution(31), dirs, dev));
    // The same call now gives 99, so the directory is looked at on each read and not remembered
    // from the earlier one.
    EXPECT_EQ(readLevel(31, true, dirs).save->level, 99);
    EXPECT_EQ(readSolution(31, true, dirs).save->level, 99);
    // Outside a development run the file is ignored even though it exists, and the packaged record
    // comes back.
    EXPECT_EQ(readLevel(31, false, dirs).save->level, 12);
    EXPECT_EQ(readSolution(31, false, dirs).save->level, 12);
}

}  // namespace
}  // namespace levels
