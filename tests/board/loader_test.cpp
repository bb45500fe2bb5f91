// The level loader: entries become clones of the first matching template, at their stored places,
// with colours and fixed/texture codes written before the pieces first run.
#include <gtest/gtest.h>

#include <map>

#include <cmath>
#include <limits>

#include "support/loader_scene.h"
#include "platform/log.h"

namespace boardtest {
namespace {

using platform::Vec3;

// Builds levels from small hand-written records and checks the pieces that come out. The usual
// path is record() to make a save, packageLevel() to store it for kLevel, startLoader() to read
// and build it, then livePieces(), whose order is compared with the order of the record. Some
// tests assign the save of SaveLoadManager::instance directly and call doProcesoPiezas(), which
// bypasses the reading step. Static settings such as nivelActual, var_solucion and developmentRun
// choose the source that is read, so they are set before the loader starts. The closing tests
// check the piece catalogue and the family table against the behaviours the templates really
// carry.
TEST_F(BoardTest, EveryEntryIsClonedAtItsStoredPlaceWithoutTurn) {
    packageLevel(record({{"Hierba1a(Clone)", {-20, 3.95f, 20}},
                         {"BloqueRecta(Clone)", {0, 3.95f, -20}},
                         {"BloqueFijo(Clone)", {60, 11.87f, 60}, "Y"},
                         {"CuFuenteCol2(Clone)", {40, 3.95f, 0}}}));
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 4u);
    const std::vector<std::string> names = {"Hierba1a(Clone)", "BloqueRecta(Clone)", "BloqueFijo(Clone)",
                                            "CuFuenteCol2(Clone)"};
    const std::vector<Vec3> at = {{-20, 3.95f, 20}, {0, 3.95f, -20}, {60, 11.87f, 60}, {40, 3.95f, 0}};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->name(), names[i]);
        EXPECT_TRUE(platform::nearlyEqual(pieces[i]->position(), at[i])) << names[i];
        EXPECT_EQ(pieces[i]->rotation(), platform::Quat{}) << names[i];
        EXPECT_EQ(pieces[i]->parent(), nullptr) << names[i];
        EXPECT_EQ(pieces[i]->tag(), "Pieza");
    }
    EXPECT_EQ(levels::SaveLoadManager::instance->save.size(), 4u);
}

// The stored name contains both "CuFuente" and "CuFuenteG", so the result depends purely on the
// order of the list handed to startLoader(). The template gives the kind, while the colour 3 and
// the final name come from the stored entry. A name with a colour suffix is kept as it is, without
// "(Clone)" added.
TEST_F(BoardTest, FirstTemplateInListOrderWinsAndColouredEntryKeepsItsName) {
    packageLevel(record({{"CuFuenteGCol3", {0, 3.95f, 0}}}));
    startLoader({rt.findTemplate("CuFuente"), rt.findTemplate("CuFuenteG")});
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->name(), "CuFuenteGCol3");
    auto* c = pieces[0]->get<board::ControlPiezaC>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->color, 3);
    EXPECT_EQ(c->tipoPieza, 3);  // the "CuFuente" template's kind, not "CuFuenteG"'s
}

// Each stored name here also contains the name of a shorter piece: "BloqueRectaCentro" contains
// "BloqueRecta", for example. The loader takes the first substring match, so the default list must
// hold the longer names first. The kind 4 and the origen flags would differ if a shorter template
// had won.
TEST_F(BoardTest, GameScreenOrderPrefersTheLongerName) {
    packageLevel(record({{"CuFuenteGCol1(Clone)", {0, 3.95f, 0}},
                         {"BloqueRectaCentro(Clone)", {20, 3.95f, 0}},
                         {"BloqueCruzCentro(Clone)", {40, 3.95f, 0}}}));
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->get<board::ControlPiezaC>()->tipoPieza, 4);
    EXPECT_TRUE(pieces[1]->get<board::ControlPieza>()->origen5);
    EXPECT_TRUE(pieces[2]->get<board::ControlPieza>()->origen5);
    EXPECT_TRUE(pieces[2]->get<board::ControlPieza>()->origen4);
}

// An unknown name costs just its own entry: the loop goes on, and the second entry still receives
// its code, seen here as the fixed flag.
TEST_F(BoardTest, EntriesWithoutTemplateAreSkippedAndTheRestIsBuilt) {
    packageLevel(record({{"Desconocida", {0, 3.95f, 0}, "Y"}, {"BloqueTe(Clone)", {20, 3.95f, 0}, "Y"}}));
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->name(), "BloqueTe(Clone)");
    EXPECT_TRUE(pieces[0]->get<board::ControlPieza>()->esPiezaFija);
}

// The code table, applied through the loader to each family's behaviour.
struct CodeCase {
    const char* name;
    // One character from the record's code list, the same form that record() takes as its third
    // value.
    const char* code;
    // Flags expected after loading, in the order fixed, then textures 2 to 7.
    levels::PieceFlags expected;
};

class LoaderCodes : public BoardTest, public ::testing::WithParamInterface<CodeCase> {};

// The meaning of a code depends on the family. Code "5" gives Hierba1a fixed, texture 3 and
// texture 4, yet leaves PiedraFuente5 with no flag set; "Y" fixes BloqueRecta but does nothing to
// CuFuenteCol1. An unlisted code such as "Z" also leaves the flags clear.
TEST_P(LoaderCodes, CodeSetsTheFamilyFlags) {
    const CodeCase& c = GetParam();
    platform::Node* piece = loadOne(c.name, {0, 11.87f, 0}, c.code);
    ASSERT_NE(piece, nullptr);
    auto flags = board::familyFlags(*piece, levels::familyOf(c.name));
    // familyFlags() gives an empty result when the piece lacks the behaviour of the family its
    // name selects. The second lookup then reads ControlPiezaPfuente directly, and the assertion
    // below fails if that is absent too.
    if (!flags) flags = board::familyFlags(*piece, levels::Family::ControlPiezaPfuente);  // family 7 piece
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(*flags, c.expected);
}

using F = levels::PieceFlags;
// fixed, t2, t3, t4, t5, t6, t7
INSTANTIATE_TEST_SUITE_P(
    Families, LoaderCodes,
    ::testing::Values(CodeCase{"BloqueRecta_7", "A", F{false, true, false, false, false, false, false}},
                      CodeCase{"BloqueRecta", "B", F{false, false, true, false, false, false, false}},
                      CodeCase{"BloqueRecta", "Y", F{true, false, false, false, false, false, false}},
                      CodeCase{"PiedraCruz", "9", F{true, false, false, true, false, true, false}},
                      CodeCase{"Hierba1a", "5", F{true, false, true, true, false, false, false}},
                      CodeCase{"Hierba1a", "A", F{false, false, false, false, false, false, false}},
                      CodeCase{"BloqueFijo", "6", F{true, false, false, false, true, false, false}},
                      CodeCase{"LadrilloLateral1", "D", F{true, false, false, true, false, false, true}},
                      CodeCase{"PiedraFuente5", "4", F{true, false, true, false, false, false, false}},
                      CodeCase{"PiedraFuente5", "5", F{false, false, false, false, false, false, false}},
                      CodeCase{"CuFuenteCol1", "4", F{true, false, false, true, false, false, false}},
                      CodeCase{"CuFuenteCol1", "Y", F{false, false, false, false, false, false, false}},
                      CodeCase{"CubaFuente1", "Y", F{false, false, false, false, false, false, false}},
                      CodeCase{"PiedraFuente7", "Y", F{false, false, false, false, false, false, false}},
                      CodeCase{"BloqueRecta", "Z", F{false, false, false, false, false, false, false}}));

TEST_F(BoardTest, CodeClearsTextureFourOnlyWhereTheTableSaysSo) {
    // A fixed block whose template has texture 4 on: "6" clears it, "3" leaves it.
    rt.defineTemplate("BloqueFijoPlantas", [this](platform::Node& root) {
        // The stock template is built first because the behaviour changed on the next line exists
        // only after that.
        rt.findTemplate("BloqueFijo")->build(root);
        root.get<board::ControlFijo>()->esTextura4 = true;
    });
    packageLevel(
        record({{"BloqueFijoPlantas_a", {0, 3.95f, 0}, "6"}, {"BloqueFijoPlantas_b", {20, 3.95f, 0}, "3"}}));
    // The list holds just the custom template. With "BloqueFijo" in front of it, both stored names
    // would match that one first and texture 4 would not start switched on.
    startLoader({rt.findTemplate("BloqueFijoPlantas")});
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FALSE(pieces[0]->get<board::ControlFijo>()->esTextura4);
    EXPECT_TRUE(pieces[1]->get<board::ControlFijo>()->esTextura4);  // "3" keeps the template's value
}

// Flags and colours are written to the behaviour that the name implies, not to whatever the clone
// happens to carry. When the two disagree the piece is still built and keeps its template's
// values.
TEST_F(BoardTest, CloneWithoutTheBehaviourOfItsNameKeepsItsTemplateValues) {
    // The capture has to exist before the loader starts, since the message checked at the end is
    // logged during loading.
    platform::log::Capture log;
    // A basin named with a colour suffix: the name is kept, the basin's own colour stays.
    // A non-goal basin (no `ControlPiezaCubetaB`) with a fixed code: the code is ignored.
    packageLevel(record({{"CubaFuente1Col3", {0, 3.95f, 0}}, {"CubFuenteB2(Clone)", {20, 3.95f, 0}, "Y"}}));
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->name(), "CubaFuente1Col3");
    // The name says colour 3, but the basin stays at 1: a colour suffix reaches the piece's name
    // here and not its colour.
    EXPECT_EQ(pieces[0]->get<board::ControlPiezaCubetaB>()->color, 1);
    EXPECT_NE(pieces[1]->get<board::ControlPiezaCubetaC>(), nullptr);
    EXPECT_TRUE(log.contains("has no ControlPiezaCubetaB behaviour"));
}

// Covers two shapes of incomplete data: a code list shorter than the list of names, and no code
// list at all. Both entries are recorded with "Y", so a piece that is not fixed proves that its
// code was treated as absent.
TEST_F(BoardTest, MissingOrShortCodeListReadsAsN) {
    auto s = record({{"BloqueRecta_1", {0, 3.95f, 0}, "Y"}, {"BloqueRecta_2", {20, 3.95f, 0}, "Y"}});
    // Keeps the code of the first entry and drops that of the second, while the names and
    // positions still number two.
    s.fijo->resize(1);
    packageLevel(s);
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(pieces[0]->get<board::ControlPieza>()->esPiezaFija);
    EXPECT_FALSE(pieces[1]->get<board::ControlPieza>()->esPiezaFija);

    // Clears the first level and runs a frame before loading again, so that the count further down
    // covers the second level alone.
    for (auto* p : livePieces()) rt.remove(*p);
    frames(1);
    auto noCodes = record({{"BloqueRecta_3", {0, 3.95f, 0}, "Y"}}, false);
    noCodes.fijo.reset();
    packageLevel(noCodes);
    // Loads again through the loader already running, so the same instance must cope with a level
    // that has codes followed by one that has none.
    levels::SaveLoadManager::instance->doCargarEscena();
    pieces = livePieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FALSE(pieces[0]->get<board::ControlPieza>()->esPiezaFija);
}

// Nothing is packaged for kLevel, so reading fails. The overlay must still be lifted, exactly
// once, or the player would stay behind it on a failed load.
TEST_F(BoardTest, MissingLevelBuildsNothingAndStillLiftsTheOverlay) {
    platform::log::Capture log;
    startLoader();
    EXPECT_TRUE(livePieces().empty());
    EXPECT_EQ(overlayHidden, 1);
    EXPECT_TRUE(log.contains("could not be read"));
}

TEST_F(BoardTest, MalformedLevelBuildsNothingAndStillLiftsTheOverlay) {
    const std::vector<std::uint8_t> junk = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1};
    platform::resources::add("gm" + std::to_string(kLevel), junk);
    // The resource is added without packageLevel(), so its name is entered by hand in packaged,
    // the list from which resources are later removed.
    packaged.push_back("gm" + std::to_string(kLevel));
    startLoader();
    EXPECT_TRUE(livePieces().empty());
    EXPECT_EQ(overlayHidden, 1);
}

// A missing coordinate ends the build instead of skipping one entry. With three names but a single
// y value, the first piece is built and the entries at index 1 and 2 are not, although their x and
// z values are present.
TEST_F(BoardTest, RecordWithFewerPositionsThanNamesBuildsUpToTheFirstMissingOne) {
    auto s = record(
        {{"BloqueRecta", {0, 3.95f, 0}}, {"BloqueCruz", {20, 3.95f, 0}}, {"BloqueTe", {40, 3.95f, 0}}});
    levels::SaveLoadManager* loader = nullptr;
    // Starts with no level packaged, which leaves a live loader and an empty board. The uneven
    // save is then assigned in memory and built directly.
    startLoader();
    loader = levels::SaveLoadManager::instance;
    ASSERT_NE(loader, nullptr);
    s.positiony.resize(1);
    loader->save = s;
    loader->doProcesoPiezas();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->name(), "BloqueRecta(Clone)");
}

// In contrast to a missing coordinate, a NaN or infinite one drops just its own entry, and the
// entry after it is still built.
TEST_F(BoardTest, EntryWithANonFinitePositionIsSkipped) {
    startLoader();
    auto* loader = levels::SaveLoadManager::instance;
    loader->save = record({{"BloqueRecta", {std::nanf(""), 3.95f, 0}}, {"BloqueCruz", {20, 3.95f, 0}}});
    // Entry 0 now has NaN in x and infinity in z, while its y remains an ordinary number.
    loader->save.positionz[0] = std::numeric_limits<float>::infinity();
    loader->doProcesoPiezas();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->name(), "BloqueCruz(Clone)");
}

// Level 0 is looked up as plain "gm", with no digit appended; other levels use "gm" followed by
// their number.
TEST_F(BoardTest, LevelZeroReadsTheResourceWithoutNumber) {
    state::PlayMonitor::nivelActual = 0;
    package("gm", record({{"BloqueCruz", {0, 3.95f, 0}}}));
    packaged.push_back("gm");
    startLoader();
    EXPECT_EQ(livePieces().size(), 1u);
}

// The level has one piece and its solution two, so the count alone shows which record was read.
// The loader's solution field must be back at 0 once the board is built.
TEST_F(BoardTest, SolutionSwitchOpensTheLevelOnItsSolution) {
    state::SelectLevel::var_solucion = 1;
    packageLevel(record({{"BloqueRecta", {0, 3.95f, 0}}}));
    packageSolution(record({{"BloqueCruz", {20, 3.95f, 0}}, {"BloqueTe", {40, 3.95f, 0}}}));
    auto& loader = startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->name(), "BloqueCruz(Clone)");
    EXPECT_EQ(loader.solution, 0);
}

TEST_F(BoardTest, DevelopmentRunPrefersTheDevelopmentFileAndFallsBack) {
    const auto devDir = dataDir / "dev";
    platform::files::developmentDirectory() = platform::files::Directory(devDir);
    levels::LoaderSettings::developmentRun = true;
    packageLevel(record({{"BloqueRecta", {0, 3.95f, 0}}}));
    // The same level now exists twice with different pieces: BloqueCruz in the development file
    // and BloqueRecta in the package. The name of the piece that appears tells which source was
    // used.
    ASSERT_TRUE(platform::files::developmentDirectory().write(
        "gm" + std::to_string(kLevel) + ".bytes",
        levels::encodeSave(record({{"BloqueCruz", {0, 3.95f, 0}}}))));
    auto& loader = startLoader();
    ASSERT_EQ(livePieces().size(), 1u);
    EXPECT_EQ(livePieces()[0]->name(), "BloqueCruz(Clone)");

    // The old piece is deleted and a frame is run before the reload; otherwise it could be counted
    // along with the new one.
    loader.doBorradoPiezas();
    frames(1);
    platform::files::developmentDirectory().remove("gm" + std::to_string(kLevel) + ".bytes");
    loader.doCargarEscena();
    ASSERT_EQ(livePieces().size(), 1u);
    EXPECT_EQ(livePieces()[0]->name(), "BloqueRecta(Clone)");
    // The directory and the switch are static state that outlives the test, so both are put back
    // for the tests that follow.
    platform::files::developmentDirectory() = platform::files::Directory();
    levels::LoaderSettings::developmentRun = false;
}

// The fallback to the packaged level applies when the development file is absent, not when it is
// unreadable. The valid BloqueRecta level must therefore stay unused, and the overlay is lifted
// all the same.
TEST_F(BoardTest, DamagedDevelopmentFileBuildsNothing) {
    platform::files::developmentDirectory() = platform::files::Directory(dataDir / "dev");
    levels::LoaderSettings::developmentRun = true;
    packageLevel(record({{"BloqueRecta", {0, 3.95f, 0}}}));
    ASSERT_TRUE(platform::files::developmentDirectory().write("gm" + std::to_string(kLevel) + ".bytes",
                                                              std::vector<std::uint8_t>{1, 2, 3}));
    startLoader();
    EXPECT_TRUE(livePieces().empty());
    EXPECT_EQ(overlayHidden, 1);
    platform::files::developmentDirectory() = platform::files::Directory();
    levels::LoaderSettings::developmentRun = false;
}

TEST_F(BoardTest, InstanceIsClearedWhenTheLoaderGoesAway) {
    auto& loader = startLoader();
    EXPECT_EQ(levels::SaveLoadManager::instance, &loader);
    // The static pointer must not outlive the loader. Removing the node and running one frame is
    // enough for it to become null.
    rt.remove(loader.node());
    frames(1);
    EXPECT_EQ(levels::SaveLoadManager::instance, nullptr);
}

// The board's highest cell is at 60 and cells are 20 apart, so the lowest coordinate on either
// axis fixes the size: -40 gives (60 + 40) / 20 + 1 = 6. The size never goes below 5 in these
// cases, even when the lowest piece is at 0 or the save is empty. No runtime is needed, hence a
// plain TEST.
TEST(BoardSize, KnownFromTheLowestCell) {
    struct Case {
        float x, z;
        int size;
    };
    for (const Case& c :
         {Case{-20, 60, 5}, Case{0, 0, 5}, Case{-40, 0, 6}, Case{0, -40, 6}, Case{-60, 20, 7}}) {
        levels::Save s = record({{"BloqueRecta", {c.x, 3.95f, c.z}}, {"BloqueCruz", {60, 3.95f, 60}}});
        EXPECT_EQ(board::boardSizeFor(s), c.size) << c.x << "," << c.z;
        // Checks the inverse direction: size 5 gives -20, size 6 gives -40 and size 7 gives -60.
        EXPECT_EQ(board::lowestCell(c.size), 60.0f - 20.0f * (c.size - 1));
    }
    EXPECT_EQ(board::boardSizeFor(levels::Save{}), 5);
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

// Every catalogue name selects its own template through the game screen's list, and falls into
// the family of the behaviour its template carries.
TEST_F(BoardTest, CatalogueNamesSelectTheirOwnTemplateAndFamily) {
    const auto templates = content::pieceTemplates(rt);
    ASSERT_EQ(templates.size(), content::pieceTemplateOrder().size());
    for (const std::string& name : content::pieceTemplateOrder()) {
        // The suffix imitates a stored clone name, so the search must work on a substring and not
        // on equality.
        const std::string stored = name + "(Clone)";
        platform::TemplateRef chosen = nullptr;
        // Repeats the loader's rule, in which the first template whose name occurs in the stored
        // name wins. A short name placed before a longer one that contains it would be caught here
        // as the wrong choice.
        for (auto t : templates)
            if (stored.find(t->name) != std::string::npos) {
                chosen = t;
                break;
            }
        ASSERT_NE(chosen, nullptr) << name;
        EXPECT_EQ(chosen->name, name);

        platform::Node* piece = rt.instantiate(chosen);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->tag(), "Pieza") << name;
        const levels::Family family = levels::familyOf(stored);
        // Two groups cannot be checked through familyFlags(). Names without a family must carry
        // ControlPiezaPfuente, and pieces with ControlPiezaCubetaC fall into the
        // ControlPiezaCubetaB family although they lack that behaviour.
        if (family == levels::Family::None) {
            EXPECT_NE(piece->get<board::ControlPiezaPfuente>(), nullptr) << name;
        } else if (piece->get<board::ControlPiezaCubetaC>()) {
            EXPECT_EQ(family, levels::Family::ControlPiezaCubetaB) << name;
        } else {
            EXPECT_TRUE(board::familyFlags(*piece, family).has_value())
                << name << " is in family " << levels::familyName(family);
        }
        rt.remove(*piece);
    }
    frames(1);
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

// The family table says which flags each family's behaviour declares; the board's behaviours
// carry exactly those (a flag outside the set is never stored, one inside always is).
TEST_F(BoardTest, EachFamilysBehaviourCarriesExactlyTheFlagsTheTableDeclares) {
    // Asking for all seven flags at once shows the filter: whatever reads back as false is a flag
    // the family does not declare.
    const levels::PieceFlags all{true, true, true, true, true, true, true};
    for (const levels::FamilyInfo& f : levels::families()) {
        // None stands for names without a family, so there is no behaviour to set flags on.
        if (f.family == levels::Family::None) continue;
        SCOPED_TRACE(std::string(f.name));
        // A catalogue piece of the family.
        const std::map<levels::Family, std::string> sample = {
            {levels::Family::ControlPiezaFuente, "Hierba1d"},  {levels::Family::ControlPiezaPfuente, "PiedraFuente5"},
            {levels::Family::ControlFijo, "BloqueFijo"},       {levels::Family::ControlPiezaCubetaB, "CubaFuente3"},
            {levels::Family::ControlPiezaC, "CuFuenteCol2"},   {levels::Family::cambiaMascara, "LadrilloLateral1"},
            {levels::Family::ControlPieza, "BloqueRecta"}};
        // at() throws for a family that has no sample, so a family added to the table also needs a
        // catalogue piece in the map above.
        const std::string name = sample.at(f.family);
        ASSERT_EQ(levels::familyOf(name), f.family) << name;
        platform::Node* piece = loadOne(name + "(Clone)");
        ASSERT_NE(piece, nullptr) << name;
        ASSERT_TRUE(levels::setFamilyFlags(*piece, f.family, all));
        const levels::PieceFlags got = *levels::familyFlags(*piece, f.family);
        const bool bits[] = {got.esPiezaFija, got.esTextura2, got.esTextura3, got.esTextura4,
                             got.esTextura5,  got.esTextura6, got.esTextura7};
        // Bit b of declared belongs to entry b of bits: bit 0 is the fixed flag and bit 6 is
        // texture 7. For b = 3 the expression tests the value 8 and is compared with esTextura4.
        // The shift binds tighter than the &, so no inner parentheses are needed.
        for (int b = 0; b < 7; ++b) EXPECT_EQ(bits[b], (f.declared >> b & 1u) != 0) << "flag " << b;
        rt.remove(*piece);
        frames(1);
        // loadOne() packages a level on each round, so the resource is removed before the next
        // family is loaded.
        for (const auto& n : packaged) platform::resources::remove(n);
        packaged.clear();
    }
}

}  // namespace
}  // namespace boardtest
