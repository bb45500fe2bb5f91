// Undo and redo of block moves, the move count with the best per level and a "perfect" mark, and
// resuming a level the player left half-played.
//
// Contract:
//  - Every drop that settles a block somewhere other than where it was picked up is a move on the
//    history (root position before and after). A new move drops what could be redone.
//  - Undo carries the last moved block back where it came from, redo carries it again, each as a
//    real drag: a press on the block, a carry and a release fed through the runtime's input, so
//    the block is picked, carried and settled by the board's own dragging and the water drains and
//    refills as by hand. Neither is recorded as a new move.
//  - A replay that does not land where it should (another finger moved meanwhile) leaves the
//    history as it was and records what really moved, so the history always matches the board.
//  - Undo and redo are refused, with the reason, while a block moves, while the game is paused,
//    while a dialog is up, while the stored solution is on show, once the level is complete, while
//    the blocks are held, and when there is nothing to undo or redo.
//  - Restart and completion clear the history. After every move the history is written, crash-safe,
//    to "moves.txt" in the data directory; a level started again with a history of its own comes
//    back as it was left (one history is kept: the last level left).
//  - On completion the moves are stored as "BestMoves-N" when fewer than the stored best, and
//    "Perfect-N" = 1 when no more than the fewest moves the level needs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/save.h"
#include "platform/behaviour.h"
#include "platform/math.h"

namespace flow {

class PlayHelper;

struct BlockMove {
    platform::Vec3 from, to;  // the block's root position before and after
};

// The moves made and the moves undone (which redo brings back).
class MoveHistory {
public:
    // A new move: what could be redone is dropped.
    void record(BlockMove m);
    // The last move, taken off the history onto the redo list; nullopt when there is none.
    std::optional<BlockMove> takeUndo();
    // The last undone move, put back on the history; nullopt when there is none.
    std::optional<BlockMove> takeRedo();
    // Puts back what takeUndo or takeRedo took, when its carry did not land.
    void putBackUndo(BlockMove m);
    void putBackRedo(BlockMove m);
    void clear();

    int moves() const { return static_cast<int>(done_.size()); }
    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    const std::vector<BlockMove>& done() const { return done_; }

    // The history as text for level `level`, and back; nullopt (with the reason) for text that
    // is not a history.
    std::string serialize(int level) const;
    struct Parsed {
        int level = 0;
        std::vector<BlockMove> moves;
    };
    static std::optional<Parsed> parse(std::string_view text, std::string* why);

private:
    std::vector<BlockMove> done_, undone_;
};

// `record` with `moves` made on it in order (each move takes the top block standing at its `from`);
// nullopt when a move finds no block where it starts.
std::optional<levels::Save> applyMoves(levels::Save record, const std::vector<BlockMove>& moves);

// The stored best and perfect mark of global level `level` ("BestMoves-N", "Perfect-N").
std::string bestMovesKey(int level);
std::string perfectKey(int level);

class UndoManager : public platform::Behaviour {
public:
    static inline UndoManager* me = nullptr;
    static constexpr const char* kHistoryFile = "moves.txt";
    static constexpr int kCarryFrames = 14;     // frames the replayed finger takes to carry a block
    static constexpr int kSettleLimit = 600;    // frames a replayed drop may take to settle

    // Fewest moves level N needs; the game screen sets it (0: not known).
    static inline std::function<int(int level)> fewestMoves;

    // --- configured ---
    PlayHelper* helper = nullptr;
    platform::Node* hintClose = nullptr;  // shown while the stored solution is on show

    MoveHistory history;
    int fewest = 0;             // of this level, taken when the screen starts
    int bestBefore = 0;         // the stored best when the level started (0: none)
    bool completedPerfect = false;
    bool completedNewBest = false;
    std::string notice;         // why the last undo or redo was refused, "" when it was not

    void onFirstRun() override;
    void onFrame() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // The controls.
    void Undo();
    void Redo();
    // Why undo (or redo) cannot run now; "" when it can.
    std::string refusal(bool redo) const;
    // Clears the history and its file (restart).
    void clear();
    bool replaying() const { return phase_ != Phase::Idle; }

private:
    enum class Phase { Idle, Press, Carry, Release, Settle };
    void startCarry(BlockMove m, bool redo);
    void stepCarry();
    void finishCarry();
    void blockDropped(platform::Vec3 from, platform::Vec3 to);
    void saveHistory();
    void resumeIfLeft();
    void levelCompleted();

    Phase phase_ = Phase::Idle;
    BlockMove carrying_{};
    std::vector<BlockMove> replayDrops_;  // the drops the replayed finger actually made
    bool carryingRedo_ = false;
    platform::Vec2 press_, release_;
    int frame_ = 0;
    bool resumeChecked_ = false;
    bool completionSeen_ = false;
    float noticeTime_ = 0;
};

// Clears the undo statics (the live manager, the fewest-moves source, the drop link).
void resetUndoState();

}  // namespace flow
