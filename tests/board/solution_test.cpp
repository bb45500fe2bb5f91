// The solution swap and the board snapshot: the player's board comes back with the same names,
// places and codes; the tenth-level step; the board-only restart.
#include <gtest/gtest.h>

#include "support/loader_scene.h"
#include "platform/log.h"

namespace boardtest {
namespace {

using platform::Vec3;

// Each test starts the loader itself, after this setup has packaged the boards, so a test can
// still replace or remove a packaged record before calling startLoader. The two boards differ in
// size, five pieces against two, so a count of live pieces tells which one is showing.
class SolutionTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The player's board: a movable textured channel ("A"), a fixed channel with textures 3 and 4
        // ("5"), a stone fountain with texture 3 ("3"), a coloured goal and a basin.
        level = record({{"BloqueRecta(Clone)", {0, 3.95f, -20}, "A"},
                        {"PiedraCruz(Clone)", {20, 3.95f, 20}, "5"},
                        {"PiedraFuente5(Clone)", {-20, 3.95f, 0}, "3"},
                        {"CuFuenteGCol3(Clone)", {40, 3.95f, 40}, "N"},
                        {"CubaFuente2(Clone)", {60, 11.87f, 60}, "N"}});
        packageLevel(level);
        packageSolution(
            record({{"BloqueCruz(Clone)", {0, 3.95f, 0}}, {"CubaFuente1(Clone)", {20, 3.95f, 0}}}));
    }

    // The board as the game's writer records it.
    static levels::Save board(levels::SaveLoadManager& l) { return l.recordOfBoard(); }

    // Kept beside the packaged copy so that tests can compare rebuilt or decoded piece names with
    // it.
    levels::Save level;
};

// The block is moved from x 0 to x -20 before the first swap, so a swap back that merely reloaded
// the packaged level would fail the position comparisons.
TEST_F(SolutionTest, SwapShowsTheSolutionAndSwapBackRestoresThePlayersBoard) {
    auto& loader = startLoader();
    frames(1);
    // The player moves a block before asking for the hint.
    livePieces()[0]->setPosition({-20, 3.95f, -20});
    // Has to be taken after the move and before the swap, while the player's pieces are still
    // live.
    const levels::Save before = board(loader);

    loader.doSolucionLevel();
    EXPECT_EQ(loader.solution, 1);
    EXPECT_FALSE(state::PlayMonitor::piezasMovibles);
    auto shown = livePieces();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->name(), "BloqueCruz(Clone)");
    frames(1);

    loader.doSolucionLevel();
    rt.flushFirstRuns();
    EXPECT_EQ(loader.solution, 0);
    EXPECT_TRUE(state::PlayMonitor::piezasMovibles);
    levels::Save after = board(loader);
    EXPECT_EQ(after.pieza, before.pieza);
    EXPECT_EQ(after.positionx, before.positionx);
    EXPECT_EQ(after.positiony, before.positiony);
    EXPECT_EQ(after.positionz, before.positionz);
    EXPECT_EQ(after.fijo, before.fijo);
    // Comparing with the earlier record alone would pass if both were wrong in the same way, so
    // the codes are also pinned to the packaged ones, in piece order.
    EXPECT_EQ(*after.fijo, (std::vector<std::string>{"A", "5", "3", "N", "N"}));

    auto back = livePieces();
    ASSERT_EQ(back.size(), 5u);
    // The flags on the rebuilt components show that the codes took effect and were not just
    // carried along as text: "A" gives a movable piece with texture 2, "5" a fixed one with
    // textures 3 and 4.
    auto* movable = back[0]->get<board::ControlPieza>();
    EXPECT_FALSE(movable->esPiezaFija);
    EXPECT_TRUE(movable->esTextura2);
    auto* cruz = back[1]->get<board::ControlPieza>();
    EXPECT_TRUE(cruz->esPiezaFija && cruz->esTextura3 && cruz->esTextura4);
    auto* piedra = back[2]->get<board::ControlPiezaPfuente>();
    EXPECT_TRUE(piedra->esPiezaFija && piedra->esTextura3);
    EXPECT_EQ(back[3]->get<board::ControlPiezaC>()->color, 3);
}

TEST_F(SolutionTest, SnapshotIsWrittenToTheDataDirectoryAsALevelRecord) {
    auto& loader = startLoader();
    loader.doSolucionLevel();
    // No frame runs between the swap and this read, so the file must be complete by the time
    // doSolucionLevel returns.
    auto bytes = platform::files::dataDirectory().read("gs0.bytes");
    ASSERT_TRUE(bytes.has_value());
    auto decoded = levels::decodeSave(*bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error.reason;
    EXPECT_EQ(decoded.save->pieza, level.pieza);
    EXPECT_EQ(decoded.save->level, kLevel);
    // The temporary file used for writing must not outlive a successful write.
    EXPECT_FALSE(std::filesystem::exists(dataDir / "gs0.bytes.tmp"));
}

// The packaged code is "N" and the flag is set on the live piece, so only the record taken by the
// first swap can carry the texture. The round trip is not neutral for this piece: it returns
// textured and also fixed.
TEST_F(SolutionTest, MovableGrassFountainWithTextureComesBackFixed) {
    packageLevel(record({{"Hierba1a(Clone)", {0, 3.95f, 0}, "N"}}));
    auto& loader = startLoader();
    livePieces()[0]->get<board::ControlPiezaFuente>()->esTextura2 = true;  // as the designer leaves it
    loader.doSolucionLevel();
    frames(1);
    loader.doSolucionLevel();
    rt.flushFirstRuns();
    auto* f = livePieces()[0]->get<board::ControlPiezaFuente>();
    EXPECT_TRUE(f->esPiezaFija);
    EXPECT_TRUE(f->esTextura2);
}

TEST_F(SolutionTest, MissingSolutionLeavesTheBoardEmptyAndTheSwapBackStillRestores) {
    for (auto it = packaged.begin(); it != packaged.end(); ++it)
        if (*it == "so" + std::to_string(kLevel)) {
            // Uses the name the iterator points to, so it must come before the erase, which
            // invalidates the iterator; the break then leaves the loop before it is advanced.
            platform::resources::remove(*it);
            packaged.erase(it);
            break;
        }
    auto& loader = startLoader();
    loader.doSolucionLevel();
    // The player's five pieces are taken away even though nothing replaces them.
    EXPECT_TRUE(livePieces().empty());
    frames(1);
    loader.doSolucionLevel();
    EXPECT_EQ(livePieces().size(), 5u);
}

TEST_F(SolutionTest, DamagedSnapshotIsReplacedByTheCopyInMemory) {
    auto& loader = startLoader();
    loader.doSolucionLevel();
    frames(1);
    ASSERT_TRUE(platform::files::dataDirectory().write("gs0.bytes", std::vector<std::uint8_t>{0, 1, 2, 3}));
    // Capturing starts after the first swap, so the message found below comes from the swap back.
    platform::log::Capture log;
    loader.doSolucionLevel();
    EXPECT_EQ(livePieces().size(), 5u);
    EXPECT_TRUE(log.contains("copy in memory"));
}

TEST_F(SolutionTest, UnwritableDataDirectoryLosesNothing) {
    auto& loader = startLoader();
    platform::files::dataDirectory() = platform::files::Directory();  // no data directory at all
    platform::log::Capture log;
    loader.doSolucionLevel();
    // A failed write is logged but does not stop the swap.
    EXPECT_TRUE(log.contains("snapshot could not be written"));
    frames(1);
    loader.doSolucionLevel();
    EXPECT_EQ(livePieces().size(), 5u);
}

// The file on disk holds the first block at x 0, while the player has since moved it to x -20.
// Once the second write fails, the swap back must not read that older file, or positionx would
// differ from the record taken just before.
TEST_F(SolutionTest, FailedSnapshotWriteNeverBringsBackAnOlderBoard) {
    auto& loader = startLoader();
    loader.doSolucionLevel();  // a good snapshot of the first board
    frames(1);
    loader.doSolucionLevel();
    frames(1);
    livePieces()[0]->setPosition({-20, 3.95f, -20});  // the player moves on
    const levels::Save now = loader.recordOfBoard();
    // The next write fails (its temporary file cannot be created); the old file stays readable.
    std::filesystem::create_directories(dataDir / "gs0.bytes.tmp");
    loader.doSolucionLevel();
    frames(1);
    loader.doSolucionLevel();
    rt.flushFirstRuns();
    EXPECT_EQ(loader.recordOfBoard().positionx, now.positionx);
    EXPECT_EQ(loader.recordOfBoard().positionz, now.positionz);
}

// No swap has happened, so there is neither a file nor a copy in memory; the load must leave the
// board empty and not fall back to the packaged level.
TEST_F(SolutionTest, SnapshotLoadWithoutAnySnapshotBuildsNothing) {
    auto& loader = startLoader();
    loader.doBorradoPiezas();
    frames(1);
    loader.doCargarTablero();
    EXPECT_TRUE(livePieces().empty());
}

TEST_F(SolutionTest, TwoSwapsInOneFrameReturnToThePlayersBoard) {
    auto& loader = startLoader();
    loader.doSolucionLevel();
    loader.doSolucionLevel();
    EXPECT_EQ(loader.solution, 0);
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0]->name(), "BloqueRecta(Clone)");
    frames(1);
    // Looks up by tag after a frame has passed: of the 5 + 2 + 5 pieces built so far, only the
    // last five may remain.
    EXPECT_EQ(rt.findAllWithTag("Pieza").size(), 5u);  // the removed boards are gone
}

TEST_F(SolutionTest, OkSolutionSwapsLikeTheSwap) {
    auto& loader = startLoader();
    EXPECT_TRUE(loader.callOperation("okSolution", {}));
    EXPECT_EQ(loader.solution, 1);
    EXPECT_EQ(livePieces().size(), 2u);
}

struct TenthCase {
    int levelInWorld;
    bool stepRuns;
};

class TenthLevel : public SolutionTest, public ::testing::WithParamInterface<TenthCase> {};

TEST_P(TenthLevel, OverlayAndSolutionStep) {
    // Set before the loader starts, because whether the step is pending is already decided when
    // startLoader returns.
    state::LevelButton::current_level = GetParam().levelInWorld;
    auto& loader = startLoader();
    if (!GetParam().stepRuns) {
        EXPECT_EQ(overlayHidden, 1);
        EXPECT_FALSE(loader.solutionStepPending());
        // Longer than the 55 + 20 frames the step is given below, so a late swap or a second
        // hiding of the overlay would show up.
        frames(90);
        EXPECT_EQ(loader.solution, 0);
        EXPECT_EQ(overlayHidden, 1);
        return;
    }
    EXPECT_EQ(overlayHidden, 0);
    EXPECT_TRUE(loader.solutionStepPending());
    frames(55, 1.0f / 60.0f);  // a little under a second
    EXPECT_EQ(overlayHidden, 0);
    EXPECT_EQ(loader.solution, 0);
    bool sawSolution = false;
    // Advances one frame at a time because the solution is up only briefly: it is back to 0 by the
    // time the overlay is hidden, so the flag has to remember having seen 1.
    for (int i = 0; i < 20 && overlayHidden == 0; ++i) {
        frames(1);
        sawSolution = sawSolution || loader.solution == 1;
    }
    EXPECT_TRUE(sawSolution);
    EXPECT_EQ(overlayHidden, 1);
    EXPECT_FALSE(loader.solutionStepPending());
    EXPECT_EQ(loader.solution, 0);
    rt.flushFirstRuns();
    EXPECT_EQ(loader.recordOfBoard().pieza, level.pieza);
    EXPECT_TRUE(state::PlayMonitor::piezasMovibles);
}

// The step is expected for multiples of ten, zero included: 20, 30 and 0 run it, while 12 and 1
// hide the overlay at once.
INSTANTIATE_TEST_SUITE_P(Levels, TenthLevel,
                         ::testing::Values(TenthCase{12, false}, TenthCase{20, true}, TenthCase{30, true},
                                           TenthCase{0, true}, TenthCase{1, false}));

TEST_F(SolutionTest, RestartRebuildsTheLevelAndHidesTheCompletionBox) {
    auto& box = rt.createNode("cajaComplete");
    auto& loader = startLoader();
    loader.cajaComplete = &box;
    livePieces()[0]->setPosition({-20, 3.95f, -20});
    state::PlayMonitor::piezasMovibles = false;
    loader.doSolucionLevel();  // the restart does not touch `solution`
    loader.doRestartLevel();
    EXPECT_FALSE(box.activeSelf());
    EXPECT_TRUE(state::PlayMonitor::piezasMovibles);
    // The restart puts the player's five pieces back while this still reads 1, so after a restart
    // the value does not tell which board is showing.
    EXPECT_EQ(loader.solution, 1);
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 5u);
    // The packaged place, x 0, and not the moved one, x -20: the restart rebuilds from the level
    // and not from the snapshot the swap has just taken.
    EXPECT_TRUE(platform::nearlyEqual(pieces[0]->position(), {0, 3.95f, -20}));
}

// Unlike the swap, this leaves the solution value at 0 and writes no file, so it records nothing
// to swap back to.
TEST_F(SolutionTest, TestSolutionShowsTheSolutionWithoutSnapshot) {
    auto& loader = startLoader();
    loader.doTestSolution();
    EXPECT_EQ(livePieces().size(), 2u);
    EXPECT_EQ(loader.solution, 0);
    EXPECT_FALSE(platform::files::dataDirectory().exists("gs0.bytes"));
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

// Both exports record the board that is live at the time. No solution is shown here, so the "so"
// file also holds the level's five pieces.
TEST_F(SolutionTest, DevelopmentExportsWriteTheBoardIntoTheProjectResources) {
    const auto dir = dataDir / "project";
    levels::LoaderSettings::projectResourceDirectory = dir;
    auto& loader = startLoader();
    EXPECT_TRUE(loader.callOperation("salvarEscena", {}));
    loader.salvarEscenaSolucion();
    for (const std::string& name :
         {"gamesave" + std::to_string(kLevel) + ".bytes", "so" + std::to_string(kLevel) + ".bytes"}) {
        auto bytes = platform::files::readFile(dir / name);
        ASSERT_TRUE(bytes.has_value()) << name;
        auto decoded = levels::decodeSave(*bytes);
        ASSERT_TRUE(decoded.ok()) << name;
        EXPECT_EQ(decoded.save->pieza, level.pieza) << name;
    }
    // The setting is static and outlives the fixture, so it is cleared to keep later tests from
    // exporting into this folder.
    levels::LoaderSettings::projectResourceDirectory.clear();
}

}  // namespace
}  // namespace boardtest
