// Saving a designed board: the designer writer's codes, the targets on the desktop and on a phone,
// crash-safe replacement, a failed write, the older designer, and the round trip into the game.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "designer_fixture.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace designer_test {

namespace fs = std::filesystem;
using levels::Family;

// Runs the designer's save operations against real files and reads the results back. SetUp points
// the development and data directories at subdirectories of one temporary directory and gives the
// controller a text to report into. A test then places pieces through the controller, saves, and
// checks the decoded record, the raw bytes, or the report and log. Later tests load a saved board
// into the game and drive the older designer, which writes under a project directory of its own.
// Directories and level numbers are static settings, so they must be set before the save that uses
// them.
class SavingTest : public DesignerTest {
protected:
    fs::path dir;
    void SetUp() override {
        DesignerTest::SetUp();
        // The process id and the test's name keep runs and tests side by side from sharing files.
        dir = fs::temp_directory_path() /
              ("acequia-designer-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // Neither subdirectory is created here, so a test can tell from a missing directory that
        // nothing was written there.
        platform::files::developmentDirectory() = platform::files::Directory(dir / "dev");
        platform::files::dataDirectory() = platform::files::Directory(dir / "data");
        ctrl->mensaje = &rt.createNode("Mensaje").add<platform::Text>();
    }
    void TearDown() override {
        fs::remove_all(dir);
        DesignerTest::TearDown();
    }
    // The checks do not stop the test: a missing or undecodable file counts as a failure and
    // yields an empty Save, so callers compare against empty fields instead of reading an absent
    // value.
    levels::Save read(const fs::path& p) {
        auto bytes = platform::files::readFile(p);
        EXPECT_TRUE(bytes.has_value()) << p;
        auto r = levels::decodeSave(bytes.value_or(platform::files::Bytes{}));
        EXPECT_TRUE(r.ok()) << p << ": " << r.error.reason;
        return r.save.value_or(levels::Save{});
    }
    // The position is set after the piece is made, because IncluirPieza takes only a name. The
    // node returned is the first of those just added.
    Node* add(const std::string& piece, platform::Vec3 at) {
        ctrl->IncluirPieza(piece);
        Node* n = ctrl->lastAdded().at(0);
        n->setPosition(at);
        return n;
    }
};

// Each row sets the fixed switch and the textures, adds a piece and checks its code. The same
// settings give different codes on different pieces: texture 3 alone makes BloqueRecta "B" but
// PiedraFuente5 "N", which becomes "3" once fixed.
TEST_F(SavingTest, CodesFollowTheBehaviourTheNodeCarries) {
    struct Case {
        const char* piece;
        bool fixed;
        std::vector<int> textures;
        const char* code;
    };
    const Case cases[] = {
        {"BloqueRecta", false, {3}, "B"},     {"BloqueRecta", true, {3, 4}, "5"}, {"BloqueRecta", false, {2}, "A"},
        {"BloqueRecta", false, {4}, "N"},     {"PiedraFuente5", false, {3}, "N"}, {"PiedraFuente5", true, {3}, "3"},
        {"CubaFuente2", true, {}, "Y"},       {"CuFuenteG", false, {4}, "4"},     {"LadrilloLateral1", false, {2}, "2"},
        {"Hierba1a", false, {}, "N"},         {"BloqueFijo", false, {}, "Y"},     {"RelevoRecta", true, {}, "N"},
    };
    for (const Case& c : cases) {
        // PiezaFija and doTextura are toggles and their state carries over between rows, so each
        // is called only where the current state differs. From the second row to the third, fixed
        // goes off, textures 3 and 4 go off and 2 goes on.
        if (c.fixed != ctrl->piezaFija) ctrl->PiezaFija();
        for (int n = 2; n <= 7; ++n) {
            bool want = std::find(c.textures.begin(), c.textures.end(), n) != c.textures.end();
            if (ctrl->textura(n) != want) ctrl->doTextura(n);
        }
        ctrl->IncluirPieza(c.piece);
        // Must stop the test here, since the next line indexes the list.
        ASSERT_FALSE(ctrl->lastAdded().empty()) << c.piece;
        EXPECT_EQ(designer::designerCodeOf(*ctrl->lastAdded()[0]), c.code) << c.piece;
    }
}

TEST_F(SavingTest, LevelAndSolutionGoToTheDevelopmentDirectoryOnTheDesktop) {
    state::PlayMonitor::nivelActual = 12;
    add("Hierba2a", {0, 3.95f, 40});
    ctrl->PiezaColor(2);
    // The goal added with colour 2 is saved as "CuFuenteGCol2", without the "(Clone)" ending that
    // the plain piece carries.
    ctrl->IncluirPiezaColor2("CuFuenteG");
    ctrl->lastAdded()[0]->setPosition({40, 3.95f, 40});
    ctrl->callOperation("salvarEscena", {});
    ctrl->callOperation("salvarSolucion", {});
    levels::Save level = read(dir / "dev" / "gm12.bytes");
    EXPECT_EQ(level.level, 12);
    EXPECT_EQ(level.pieza, (std::vector<std::string>{"Hierba2a(Clone)", "CuFuenteGCol2"}));
    EXPECT_EQ(level.positionx, (std::vector<float>{0, 40}));
    EXPECT_EQ(level.positionz, (std::vector<float>{40, 40}));
    // Both operations record the same board, so the decoded solution equals the level in every
    // compared field and only the file name differs.
    EXPECT_EQ(read(dir / "dev" / "so12.bytes"), level);
    EXPECT_FALSE(fs::exists(dir / "data" / "gm12.bytes"));
    // The solution was saved last, so its file is the one named in the report.
    EXPECT_NE(ctrl->mensaje->text.find("so12.bytes"), std::string::npos) << ctrl->mensaje->text;
    EXPECT_EQ(ctrl->mensaje->color, designer::kReportSaved);
}

TEST_F(SavingTest, OnAPhoneBothFilesGoToTheDataDirectoryReplacingEarlierOnes) {
    designer::SaveSettings::platform = levels::Platform::Android;
    state::PlayMonitor::nivelActual = 12;
    add("BloqueRecta", {20, 3.95f, 20});
    ctrl->salvarEscena();
    add("PiedraRecta", {40, 3.95f, 20});
    ctrl->salvarEscena();
    ctrl->salvarSolucion();
    // Two pieces show that the second save replaced the first, which held only BloqueRecta.
    EXPECT_EQ(read(dir / "data" / "gm12.bytes").size(), 2u);
    EXPECT_EQ(read(dir / "data" / "so12.bytes").size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "dev"));
    // A finished save leaves no temporary file beside its target.
    EXPECT_FALSE(fs::exists(dir / "data" / "gm12.bytes.tmp"));
    designer::SaveSettings::platform = levels::Platform::IPhone;
    ctrl->salvarSolucion();
    EXPECT_TRUE(fs::exists(dir / "data" / "so12.bytes"));
}

// Runs on the loaded designer screen and its own controller, not the fixture's ctrl. The second
// file holding only PiedraCruz shows that the next button both raised the level from 30 to 31 and
// left an empty board.
TEST_F(SavingTest, SaveNextSaveWritesTwoLevels) {
    ASSERT_TRUE(rt.loadScreenNow("Levely5"));
    rt.flushFirstRuns();
    state::PlayMonitor::nivelActual = 30;
    auto* c = UIManagerScriptDesign::me;
    c->IncluirPieza("BloqueRecta");
    c->salvarEscena();
    c->botonNextDown();
    rt.frame(1.0f / 60);
    rt.flushFirstRuns();
    // The controller is looked up again through me, since c was taken before the step to the next
    // level.
    UIManagerScriptDesign::me->IncluirPieza("PiedraCruz");
    UIManagerScriptDesign::me->salvarEscena();
    EXPECT_EQ(read(dir / "dev" / "gm30.bytes").pieza, (std::vector<std::string>{"BloqueRecta(Clone)"}));
    EXPECT_EQ(read(dir / "dev" / "gm31.bytes").pieza, (std::vector<std::string>{"PiedraCruz(Clone)"}));
}

TEST_F(SavingTest, AFailedWriteIsShownAndLoggedAndKeepsTheOldFile) {
    state::PlayMonitor::nivelActual = 5;
    add("BloqueRecta", {20, 3.95f, 20});
    ctrl->salvarEscena();
    const auto before = platform::files::readFile(dir / "dev" / "gm5.bytes");
    ASSERT_TRUE(before.has_value());
    // The temporary file cannot be made: a directory stands in its place.
    fs::create_directories(dir / "dev" / "gm5.bytes.tmp" / "x");
    // Changes the board, so a write that went through would also change the bytes compared below.
    add("PiedraRecta", {40, 3.95f, 20});
    platform::log::Capture log;
    ctrl->salvarEscena();
    EXPECT_EQ(platform::files::readFile(dir / "dev" / "gm5.bytes"), before);
    EXPECT_NE(ctrl->mensaje->text.find("Could not save level 5"), std::string::npos) << ctrl->mensaje->text;
    EXPECT_EQ(ctrl->mensaje->color, designer::kReportFailed);
    EXPECT_TRUE(log.contains("Could not save level 5"));
}

TEST_F(SavingTest, AnEmptyBoardOrAMovingBlockSavesNothing) {
    state::PlayMonitor::nivelActual = 6;
    Node* block = add("BloqueRecta", {20, 3.95f, 20});
    ctrl->salvarEscena();
    const auto before = platform::files::readFile(dir / "dev" / "gm6.bytes");
    ASSERT_TRUE(before.has_value());

    // A block on its way: the mover holds it.
    auto& mover = rt.createNode("MoveBloqueDesign2").add<board::MoveBloqueDesign2>();
    // The mover targets the block's "objeto" child, not the block's own node, and the save has to
    // recognise the piece by it.
    mover.getTarget.reset(block->child("objeto"));
    block->setPosition({40, 30, 20});
    ctrl->salvarEscena();
    EXPECT_EQ(platform::files::readFile(dir / "dev" / "gm6.bytes"), before);
    EXPECT_NE(ctrl->mensaje->text.find("still moving"), std::string::npos) << ctrl->mensaje->text;
    // Lets go of the block so that the next refusal comes from the empty board and not from the
    // move.
    mover.getTarget.reset();

    rt.remove(*block);
    ctrl->salvarEscena();
    ctrl->salvarSolucion();
    EXPECT_EQ(platform::files::readFile(dir / "dev" / "gm6.bytes"), before);
    // No solution was saved while the board had a piece, so the refused one must not leave a file.
    EXPECT_FALSE(fs::exists(dir / "dev" / "so6.bytes"));
    EXPECT_NE(ctrl->mensaje->text.find("the board is empty"), std::string::npos) << ctrl->mensaje->text;
    EXPECT_EQ(ctrl->mensaje->color, designer::kReportFailed);
}

TEST_F(SavingTest, WithoutADevelopmentDirectoryTheDesktopWritesUnderTheDataDirectory) {
    // With no development directory set, the desktop save falls back to "designer" under the data
    // directory, apart from the files a phone writes directly there.
    platform::files::developmentDirectory() = {};
    state::PlayMonitor::nivelActual = 7;
    add("BloqueRecta", {20, 3.95f, 20});
    ctrl->salvarEscena();
    EXPECT_TRUE(fs::exists(dir / "data" / "designer" / "gm7.bytes"));
}

TEST_F(SavingTest, ASavedBoardLoadsInTheGameWithItsFlagsAndColour) {
    state::PlayMonitor::nivelActual = 44;
    // A piece keeps the settings in force when it is added, so the toggles are flipped between
    // pieces: the first gets texture 3, the second is fixed with textures 3 and 4, and the goal
    // gets colour 4 with all of these off again.
    ctrl->doTextura(3);
    add("BloqueRecta", {20, 3.95f, 40});
    ctrl->doTextura(3);
    ctrl->PiezaFija();
    ctrl->doTextura(3);
    ctrl->doTextura(4);
    add("PiedraRecta", {0, 3.95f, 40});
    ctrl->PiezaFija();
    ctrl->doTextura(3);
    ctrl->doTextura(4);
    ctrl->PiezaColor(4);
    ctrl->IncluirPiezaColor2("CuFuente");
    ctrl->lastAdded()[0]->setPosition({60, 3.95f, 40});
    ctrl->salvarEscena();

    std::string why;
    ASSERT_TRUE(content::startGame(rt, 44, false, &why)) << why;
    auto* loader = levels::SaveLoadManager::instance;
    ASSERT_NE(loader, nullptr);
    // The indices below rely on the loader keeping the order in which the pieces were added.
    auto board = loader->pieces();
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(flags(*board[0], Family::ControlPieza), (levels::PieceFlags{false, false, true}));
    EXPECT_EQ(flags(*board[1], Family::ControlPieza), (levels::PieceFlags{true, false, true, true}));
    auto* goal = board[2]->get<board::ControlPiezaC>();
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->color, 4);
    EXPECT_EQ(board[2]->position(), (platform::Vec3{60, 3.95f, 40}));
}

TEST_F(SavingTest, OlderDesignerNamesLoadsAndWrites) {
    levels::LoaderSettings::projectResourceDirectory = dir / "project";
    auto& older = rt.createNode("SaveLoadManagerDesign").add<designer::SaveLoadManagerDesign>();
    older.templates = ctrl->templates;
    // The third entry has no template and is skipped, so three entries build two pieces.
    levels::Save save = levels::buildRecord(
        std::vector<levels::PieceEntry>{{"BloqueRecta(Clone)", {20, 3.95f, 20}, "Y"},
                                        {"BloqueFijo(Clone)", {40, 3.95f, 20}, "Y"},
                                        {"NoSuchPiece", {0, 3.95f, 0}, "N"}},
        3);
    // A level load names every built piece "test" and lets the code "Y" set esPiezaFija.
    // BloqueRecta therefore loads as fixed, yet is written back as "N" below.
    older.build(save, false);
    auto names = pieceNames();
    EXPECT_EQ(names, (std::vector<std::string>{"test", "test"}));
    EXPECT_TRUE(flags(*pieces()[0], Family::ControlPieza).esPiezaFija);
    state::PlayMonitor::nivelActual = 9;
    older.callOperation("salvarEscena", {});
    older.callOperation("salvarEscenaSolucion", {});
    levels::Save written = read(dir / "project" / "gamesave9.bytes");
    // A board loaded that way and saved again carries no template names.
    EXPECT_EQ(written.pieza, (std::vector<std::string>{"test", "test"}));
    // "Y" only where ControlFijo is fixed.
    EXPECT_EQ(*written.fijo, (std::vector<std::string>{"N", "Y"}));
    EXPECT_TRUE(fs::exists(dir / "project" / "solu9.bytes"));
    EXPECT_EQ(older.lastWritten.size(), 2u);

    // A solution load keeps the names and fixes only through ControlFijo.
    for (Node* p : pieces()) rt.remove(*p);
    // The old pieces are removed first, so the names below come only from the second build.
    rt.frame(1.0f / 60);
    older.build(save, true);
    EXPECT_EQ(pieceNames(), (std::vector<std::string>{"BloqueRecta(Clone)", "BloqueFijo(Clone)"}));
    EXPECT_FALSE(flags(*pieces()[0], Family::ControlPieza).esPiezaFija);
    // A static setting that this class's TearDown does not reset.
    levels::LoaderSettings::projectResourceDirectory.clear();
}

TEST_F(SavingTest, OlderDesignerLoadsItsPackagedLevelOrSolutionWhenItStarts) {
    auto record = [](const char* name) {
        return levels::encodeSave(levels::buildRecord(
            std::vector<levels::PieceEntry>{{name, {20, 3.95f, 20}, "N"}}, 1));
    };
    platform::resources::add("gamesave1", record("BloqueCruz(Clone)"));
    platform::resources::add("solu1", record("PiedraCruz(Clone)"));
    struct Case {
        int level, solution;
        const char* name;
    };
    // Level 0 reads the files of level 1.
    const Case cases[] = {{0, 0, "test"}, {1, 0, "test"}, {0, 1, "PiedraCruz(Clone)"}, {2, 0, nullptr}};
    for (const Case& c : cases) {
        for (Node* p : pieces()) rt.remove(*p);
        rt.frame(1.0f / 60);
        // Level and solution choice must be set before flushFirstRuns, because the older designer
        // picks its resource and loads it in its first run. The templates are needed by then too.
        state::PlayMonitor::nivelActual = c.level;
        state::SelectLevel::var_solucion = c.solution;
        auto& older = rt.createNode("SaveLoadManagerDesign").add<designer::SaveLoadManagerDesign>();
        older.templates = ctrl->templates;
        rt.flushFirstRuns();
        if (c.name) EXPECT_EQ(pieceNames(), (std::vector<std::string>{c.name})) << c.level << " " << c.solution;
        else EXPECT_TRUE(pieces().empty());  // no such resource: nothing is built
        // Leaves one older designer per row.
        rt.remove(older.node());
    }
    platform::resources::remove("gamesave1");
    platform::resources::remove("solu1");
}

// An empty project directory leaves nowhere to write, and the save must end in a log entry.
TEST_F(SavingTest, OlderDesignerWithoutAProjectDirectoryFailsCleanly) {
    levels::LoaderSettings::projectResourceDirectory.clear();
    auto& older = rt.createNode("SaveLoadManagerDesign").add<designer::SaveLoadManagerDesign>();
    platform::log::Capture log;
    older.salvarEscena();
    EXPECT_TRUE(log.contains("Could not save older level"));
}

}  // namespace designer_test
