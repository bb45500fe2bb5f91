// Undo and redo: the history's rules on their own, and on the real game screen of level 1, where
// moves are made by dragging, carried back and forth by the replayed finger, refused in the states
// that forbid them, kept across leaving and starting the level again, and counted against the
// fewest moves when the level is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board/block_movement.h"
#include "content/board_hash.h"
#include "content/content.h"
#include "content/game_flow.h"
#include "content/next_drag.h"
#include "content/statics.h"
#include "flow/hints.h"
#include "flow/play_helper.h"
#include "flow/undo.h"
#include "levels/loader.h"
#include "levels/save.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "state/play_monitor.h"
#include "support/press_control.h"

namespace {

using flow::BlockMove;
using flow::MoveHistory;
using platform::Vec3;

// Both ends get height 4 and z 0, so moves differ in x alone and the test can tell which one came
// back from `to.x`.
BlockMove mv(float a, float b) { return {{a, 4, 0}, {b, 4, 0}}; }

TEST(MoveHistory, UndoRedoAndANewMove) {
    MoveHistory h;
    // Taking from an empty history gives an empty result instead of failing, in both directions.
    EXPECT_FALSE(h.takeUndo());
    EXPECT_FALSE(h.takeRedo());
    h.record(mv(0, 20));
    h.record(mv(20, 40));
    // Taking an undo hands back the newest move and puts it on the redo side in one step: of the
    // moves to 20 and to 40 the second comes out, the count falls from 2 to 1, and redo becomes
    // possible.
    EXPECT_EQ(h.takeUndo()->to.x, 40);
    EXPECT_EQ(h.moves(), 1);
    EXPECT_TRUE(h.canRedo());
    EXPECT_EQ(h.takeRedo()->to.x, 40);
    EXPECT_EQ(h.moves(), 2);
    h.takeUndo();
    h.record(mv(0, 60));  // a new move: nothing left to redo
    EXPECT_FALSE(h.canRedo());
    // One move was left after the undo and the new one makes two; the undone move to 40 is no
    // longer counted or redoable.
    EXPECT_EQ(h.moves(), 2);
    // A carry that did not land puts the history back as it was.
    auto m = h.takeUndo();
    // Putting back reverses takeUndo: the count returns from 1 to 2 and the move leaves the redo
    // side, so the same step cannot be both done and redoable.
    h.putBackUndo(*m);
    EXPECT_EQ(h.moves(), 2);
    EXPECT_FALSE(h.canRedo());
}

TEST(MoveHistory, TextRoundTripAndDamagedTexts) {
    MoveHistory h;
    // Values such as 3.96 and -0.001 have no exact binary form, so the text has to carry enough
    // digits to give back the very same float.
    h.record({{-20, 3.96f, 40}, {0, 11.88f, 20}});
    h.record({{0.5f, 4, -1e-3f}, {60, 4, 80}});
    std::string why;
    auto p = MoveHistory::parse(h.serialize(12), &why);
    ASSERT_TRUE(p) << why;
    // The level number is not held by the history; it is passed to serialize and comes back beside
    // the moves.
    EXPECT_EQ(p->level, 12);
    ASSERT_EQ(p->moves.size(), 2u);
    EXPECT_EQ(p->moves[0].to.y, 11.88f);
    EXPECT_EQ(p->moves[1].from.z, -1e-3f);
    // Each text breaks a rule of the format: nothing at all, another format version, moves without
    // a level line, a move with five numbers instead of six, a number that is not finite, a level
    // that is not a number, and a header alone.
    const char* bad[] = {"", "acequia-moves 2\nlevel 1\n", "acequia-moves 1\nmove 1 2 3 4 5 6\n",
                         "acequia-moves 1\nlevel 1\nmove 1 2 3 4 5\n", "acequia-moves 1\nlevel 1\nmove 1 2 3 4 5 nan\n",
                         "acequia-moves 1\nlevel x\n", "acequia-moves 1\n"};
    for (const char* t : bad) EXPECT_FALSE(MoveHistory::parse(t, &why)) << t;
}

TEST(MoveHistory, MovesApplyToTheTopOfAStack) {
    levels::Save s;
    // Low and Top stand in one column at x 0 and z 0, so only the starting height tells which of
    // them a move means.
    s.pieza = {"Low", "Top", "Other"};
    s.positionx = {0, 0, 20};
    s.positiony = {3.96f, 11.88f, 3.96f};
    s.positionz = {0, 0, 0};
    // The move starts at height 11.88, which picks Top. It lands at height 3.96 on a free place,
    // while Low stays where it was.
    auto after = flow::applyMoves(s, {{{0, 11.88f, 0}, {40, 3.96f, 0}}});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->positionx[1], 40);
    EXPECT_EQ(after->positiony[1], 3.96f);
    EXPECT_EQ(after->positionx[0], 0);
    // No piece stands at 80, 3.96, 80, so the list of moves does not fit and the result is empty
    // rather than an unchanged board.
    EXPECT_FALSE(flow::applyMoves(s, {{{80, 3.96f, 80}, {0, 3.96f, 0}}}));
    // A move onto a place another block holds is no history of this board.
    EXPECT_FALSE(flow::applyMoves(s, {{{20, 3.96f, 0}, {0, 11.88f, 0}}}));
}

// Every test plays level 1 in a runtime of its own, on a data directory named after the test, so
// that saved moves and preferences cannot pass from one test to another.
class UndoOnTheBoard : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("acequia-undo-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left a history file here, and the level would then
        // start with old moves.
        std::filesystem::remove_all(dir);
        // This directory is shared by the whole process, so it is set before the game starts and
        // put back to an unset one in TearDown.
        platform::files::dataDirectory() = platform::files::Directory(dir);
        platform::files::developmentDirectory() = platform::files::Directory();
        rt = std::make_unique<platform::Runtime>();
        // The store's file lies in the same directory, which lets a later runtime read the same
        // preferences again.
        rt->setPreferenceStore(std::make_unique<platform::PreferenceStore>(dir / "preferences.txt"));
        content::registerAll(*rt);
        start();
    }
    void TearDown() override {
        // The runtime goes before the directory is unset and deleted, so nothing still running
        // works on files that are gone.
        rt.reset();
        platform::files::dataDirectory() = platform::files::Directory();
        std::filesystem::remove_all(dir);
    }
    // Starts level 1 and gives it 90 frames, one and a half seconds of game time, to come up. An
    // ASSERT here leaves only this helper, so a test that calls it runs on after a failure.
    void start() {
        std::string why;
        ASSERT_TRUE(content::startGame(*rt, 1, false, &why)) << why;
        frames(90);
        ASSERT_NE(flow::UndoManager::me, nullptr);
    }
    void frames(int n) {
        // The step is fixed at a sixtieth of a second, so game time depends on the count of frames
        // and not on the speed of the machine.
        for (int i = 0; i < n; ++i) rt->frame(1.0f / 60.0f);
    }
    // The app closed and started again on the same data directory (not yet on a level).
    void reopen() {
        // The old runtime must be gone before the game's state is reset and a new one is made. The
        // caller still has to set the preference store, register the content and call start(), in
        // that order.
        rt.reset();
        content::resetGame();
        rt = std::make_unique<platform::Runtime>();
    }
    // Looks the manager up at each call, because starting the level again may replace it; the
    // level must be running.
    flow::UndoManager& undo() { return *flow::UndoManager::me; }
    // One drag of the planned solution, by the pointer.
    void solvingDrag() {
        // The drag is worked out from the board as it now stands, so repeated calls walk through
        // the solution one move at a time.
        auto d = content::nextSolvingDrag(*rt);
        ASSERT_TRUE(d) << content::gameReport(*rt);
        // The pointer is placed before the button goes down, so the press falls on the planned
        // point and not where the last drag ended.
        rt->input().feedPointer(d->press);
        rt->input().feedButton(0, true);
        frames(2);
        for (int i = 1; i <= 20; ++i) {
            // Dividing by 20.0f keeps the fraction: step 1 is 5 percent of the way and step 20 is
            // exactly the release point. A whole-number division would give 0 until the last step.
            rt->input().feedPointer(d->press + (d->release - d->press) * (i / 20.0f));
            frames(1);
        }
        frames(4);
        rt->input().feedButton(0, false);
        settle();
    }
    void settle() {
        // A few frames let the landing or the replay begin; tested at once, the flags below could
        // still be clear and the wait would end too early.
        frames(3);
        // The wait is bounded at 600 frames, ten seconds of game time, so a block that never lands
        // shows up in the checks that follow and does not hang the run.
        for (int i = 0; i < 600 && (board::BlockMovment::MoviendoBloque || undo().replaying()); ++i) frames(1);
        frames(45);
    }
    void press(const std::string& control) { testsupport::pressControl(*rt, control); }
    // Where the pieces stand, as a sorted list (what undo must bring back).
    std::vector<std::string> places() {
        std::vector<std::string> out;
        for (auto* p : levels::SaveLoadManager::instance->pieces()) {
            Vec3 a = p->position();
            // Rounding to whole units hides the small remainders a carry may leave: heights of
            // 3.96 and 4.01 both read as 4.
            out.push_back(p->name() + "@" + std::to_string(std::lround(a.x)) + "," + std::to_string(std::lround(a.y)) +
                          "," + std::to_string(std::lround(a.z)));
        }
        // Sorting makes two lists comparable even if the pieces are listed in another order.
        std::sort(out.begin(), out.end());
        return out;
    }
    bool solved() { return flow::PlayHelper::me && flow::PlayHelper::me->solved(); }

    std::filesystem::path dir;
    // Owned here and replaced by reopen(), so pointers into the earlier runtime must not be kept
    // across that call.
    std::unique_ptr<platform::Runtime> rt;
};

TEST_F(UndoOnTheBoard, ThreeMovesThreeUndosThenRedoCompletesTheLevel) {
    auto start = places();
    std::string startHash = content::boardHashText(*rt);
    for (int i = 0; i < 3; ++i) solvingDrag();
    EXPECT_EQ(undo().history.moves(), 3);
    auto afterThree = places();
    // If the drags had changed nothing, the comparisons with the start below would hold without
    // proving anything.
    ASSERT_NE(afterThree, start);
    for (int i = 0; i < 3; ++i) {
        press("Undo");
        // Each replay has to land before the next press, since an undo is refused while a block is
        // moving.
        settle();
    }
    EXPECT_EQ(undo().history.moves(), 0);
    EXPECT_EQ(places(), start);
    EXPECT_EQ(content::boardHashText(*rt), startHash);
    for (int i = 0; i < 3; ++i) {
        press("Redo");
        settle();
    }
    EXPECT_EQ(places(), afterThree);
    EXPECT_EQ(undo().history.moves(), 3);
    // The fourth drag completes the level. Three undos and three redos left the count at 3, so it
    // ends at 4, the fewest.
    solvingDrag();
    for (int i = 0; i < 300 && !solved(); ++i) frames(1);
    ASSERT_TRUE(solved());
    frames(10);
    EXPECT_EQ(undo().history.moves(), undo().fewest);
    EXPECT_TRUE(undo().completedPerfect);
    EXPECT_EQ(rt->prefs().getInt(flow::perfectKey(1)), 1);
    EXPECT_EQ(rt->prefs().getInt(flow::bestMovesKey(1)), 4);
    // Once the level is complete there is nothing more to undo.
    EXPECT_EQ(undo().refusal(false), "The level is complete");
}

// Another finger moving during a replayed undo sends the block astray; the history then still
// leads from the level's start to the board on show, so resuming it builds that board.
TEST_F(UndoOnTheBoard, ADisturbedReplayKeepsTheHistoryTrue) {
    solvingDrag();
    solvingDrag();
    press("Undo");
    for (int i = 0; i < 40; ++i) {
        // The pointer runs from x 100 to 1075 at height 200 over 40 frames, with no button fed,
        // while the replay is under way.
        rt->input().feedPointer({static_cast<float>(100 + 25 * i), 200});
        frames(1);
    }
    settle();
    auto start = levels::readLevel(1, false, levels::loaderDirectories());
    ASSERT_TRUE(start.ok());
    // Plays the moves still counted as done onto the level's own starting record; a move that
    // finds no piece or a taken place would leave the result empty.
    auto replayed = flow::applyMoves(*start.save, undo().history.done());
    ASSERT_TRUE(replayed) << "the history does not fit the board";
    std::vector<std::string> fromHistory, onBoard;
    for (std::size_t i = 0; i < replayed->size(); ++i) {
        Vec3 a = replayed->positionAt(i);
        // Only x and z are compared. Pieces stacked in one column give equal entries, so their
        // number still has to match.
        fromHistory.push_back(std::to_string(std::lround(a.x)) + "," + std::to_string(std::lround(a.z)));
    }
    for (auto* p : levels::SaveLoadManager::instance->pieces()) {
        Vec3 a = p->position();
        onBoard.push_back(std::to_string(std::lround(a.x)) + "," + std::to_string(std::lround(a.z)));
    }
    std::sort(fromHistory.begin(), fromHistory.end());
    std::sort(onBoard.begin(), onBoard.end());
    EXPECT_EQ(fromHistory, onBoard);
}

TEST_F(UndoOnTheBoard, RefusedWhereItMustBe) {
    EXPECT_EQ(undo().refusal(false), "Nothing to undo");
    EXPECT_EQ(undo().refusal(true), "Nothing to redo");
    solvingDrag();
    // An empty refusal means that the undo is allowed.
    EXPECT_EQ(undo().refusal(false), "");
    struct Case {
        const char* what;
        // Each `unset` must lead back to a state where undo works, because the next case starts
        // from there on the same board.
        std::function<void()> set, unset;
        const char* said;
    } cases[] = {
        {"paused", [&] { press("Pause"); }, [&] { press("Resume"); }, "The game is paused"},
        {"a dialog up", [] { flow::Confirmation::state = 1; }, [] { flow::Confirmation::state = 0; },
         "Answer the question first"},
        {"the solution on show", [&] { flow::PlayHelper::me->GetHint(); frames(30); },
         [&] { flow::PlayHelper::me->CloseHint(); frames(60); }, "Close the solution first"},
        {"blocks held", [] { state::PlayMonitor::piezasMovibles = false; },
         [] { state::PlayMonitor::piezasMovibles = true; }, "The blocks are held"},
        {"a block moving", [] { board::BlockMovment::MoviendoBloque = true; },
         [] { board::BlockMovment::MoviendoBloque = false; }, "Wait for the block to land"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(undo().refusal(false), c.said);
        auto before = places();
        // Called directly and not through the button, so the refusal tested is the manager's own.
        undo().Undo();
        frames(30);
        EXPECT_EQ(undo().notice, c.said);
        EXPECT_EQ(places(), before);
        EXPECT_EQ(undo().history.moves(), 1);
        c.unset();
    }
    // With all the states lifted the same move can be undone, so it was the states and not the
    // history that refused.
    EXPECT_EQ(undo().refusal(false), "");
}

TEST_F(UndoOnTheBoard, TheHistoryOutlivesLeavingTheLevel) {
    solvingDrag();
    solvingDrag();
    auto left = places();
    // Checked while the game is still running, so the file does not depend on an orderly exit.
    ASSERT_TRUE(std::filesystem::exists(dir / flow::UndoManager::kHistoryFile));
    // The app is closed and opened again on the same data directory.
    reopen();
    rt->setPreferenceStore(std::make_unique<platform::PreferenceStore>(dir / "preferences.txt"));
    content::registerAll(*rt);
    start();
    frames(30);
    EXPECT_EQ(undo().history.moves(), 2);
    EXPECT_EQ(places(), left);
    press("Undo");
    settle();
    EXPECT_EQ(undo().history.moves(), 1);
    // Restart starts the level afresh, without its moves.
    press("Pause");
    // Restart is pressed from the pause that the step above opened.
    press("Restart");
    frames(120);
    EXPECT_EQ(flow::UndoManager::me->history.moves(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / flow::UndoManager::kHistoryFile));
}

TEST_F(UndoOnTheBoard, TheBestIsReplacedOnlyByFewerMoves) {
    // Nine is worse than the four moves of the planned solution, so completing the level has to
    // replace it.
    rt->prefs().setInt(flow::bestMovesKey(1), 9);
    ASSERT_TRUE(rt->prefs().save());
    // Ends when no drag is left to plan, with a bound of eight in case the board never gets there.
    for (int i = 0; i < 8 && content::nextSolvingDrag(*rt); ++i) solvingDrag();
    for (int i = 0; i < 300 && !solved(); ++i) frames(1);
    ASSERT_TRUE(solved());
    frames(10);
    EXPECT_EQ(rt->prefs().getInt(flow::bestMovesKey(1)), 4);
    EXPECT_TRUE(undo().completedNewBest);
    // A worse count leaves the best alone.
    rt->prefs().setInt(flow::bestMovesKey(1), 3);
    // Saved before the runtime goes, because the new store reads the number from the file.
    // Finishing in 4 must then leave this 3 alone.
    ASSERT_TRUE(rt->prefs().save());
    reopen();
    rt->setPreferenceStore(std::make_unique<platform::PreferenceStore>(dir / "preferences.txt"));
    content::registerAll(*rt);
    start();
    for (int i = 0; i < 8 && content::nextSolvingDrag(*rt); ++i) solvingDrag();
    for (int i = 0; i < 300 && !solved(); ++i) frames(1);
    ASSERT_TRUE(solved());
    frames(10);
    EXPECT_EQ(rt->prefs().getInt(flow::bestMovesKey(1)), 3);
    EXPECT_FALSE(undo().completedNewBest);
}

}  // namespace
