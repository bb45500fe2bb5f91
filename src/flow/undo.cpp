/*
 * Records each settled drop as a from/to pair and undoes or redoes it by playing a finger through
 * the input over several frames. Undo and Redo shift the history entry first, then startCarry,
 * stepCarry and finishCarry perform the drag and put the entry back if it fails. blockDropped
 * receives drops from both sources: outside a replay they become moves, during one they are
 * evidence for finishCarry. The history is saved after changes, and resumeIfLeft applies it to the
 * loader's fresh board before play goes on.
 */
#include "flow/undo.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "board/block_movement.h"
#include "board/play_links.h"
#include "flow/hints.h"
#include "flow/play_helper.h"
#include "levels/loader.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/text_numbers.h"
#include "state/play_monitor.h"

namespace flow {

namespace {

using platform::Vec3;

constexpr float kSamePlace = 1.0f;    // root positions closer than this are one place
constexpr float kNoticeSeconds = 1.6f;
constexpr std::string_view kHeader = "acequia-moves 1";

bool samePlace(Vec3 a, Vec3 b) { return platform::distance(a, b) < kSamePlace; }
// Height is ignored and x and z are tested separately, so offsets of 0.9 on both axes are still
// one column although the points are about 1.27 apart.
bool sameColumn(Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) < kSamePlace && std::fabs(a.z - b.z) < kSamePlace; }

// Blocks standing on the column of `cell` (x, z), not counting `except`.
int stackOn(Vec3 cell, const platform::Node* except) {
    // Without a loader the count is 0. startCarry excludes the carried block so that it does not
    // raise its own landing height.
    int n = 0;
    if (auto* loader = levels::SaveLoadManager::instance)
        for (const platform::Node* p : loader->pieces())
            if (p != except && sameColumn(p->position(), cell)) ++n;
    return n;
}

platform::Node* blockAt(Vec3 at) {
    if (auto* loader = levels::SaveLoadManager::instance)
        for (platform::Node* p : loader->pieces())
            if (samePlace(p->position(), at)) return p;
    return nullptr;
}

std::string number(float v) { return platform::text::formatFloat(v); }

}  // namespace

// ---- the history ----

void MoveHistory::record(BlockMove m) {
    done_.push_back(m);
    // The undone moves start from a board that this move has changed, so redoing them could find
    // no block or the wrong one.
    undone_.clear();
}

// The move is returned in the direction it was made; Undo swaps its ends for the carry.
std::optional<BlockMove> MoveHistory::takeUndo() {
    if (done_.empty()) return std::nullopt;
    BlockMove m = done_.back();
    done_.pop_back();
    undone_.push_back(m);
    return m;
}

std::optional<BlockMove> MoveHistory::takeRedo() {
    if (undone_.empty()) return std::nullopt;
    BlockMove m = undone_.back();
    undone_.pop_back();
    done_.push_back(m);
    return m;
}

// Exact inverse of takeUndo, so it must run before anything else is recorded: the entry popped
// from the redo list has to be the one takeUndo pushed.
void MoveHistory::putBackUndo(BlockMove m) {
    if (!undone_.empty()) undone_.pop_back();
    done_.push_back(m);
}

void MoveHistory::putBackRedo(BlockMove m) {
    if (!done_.empty()) done_.pop_back();
    undone_.push_back(m);
}

void MoveHistory::clear() {
    done_.clear();
    undone_.clear();
}

// Only the made moves are written, in order, so a resumed level has nothing to redo.
std::string MoveHistory::serialize(int level) const {
    std::string out(kHeader);
    out += "\nlevel " + std::to_string(level) + "\n";
    for (const BlockMove& m : done_)
        out += "move " + number(m.from.x) + " " + number(m.from.y) + " " + number(m.from.z) + " " + number(m.to.x) +
               " " + number(m.to.y) + " " + number(m.to.z) + "\n";
    return out;
}

// Expects the exact header, then one level line, then moves. Blank lines are skipped but counted,
// so reported line numbers match the text. `why` may be null.
std::optional<MoveHistory::Parsed> MoveHistory::parse(std::string_view text, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<Parsed> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::istringstream in{std::string(text)};
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return fail("not a move history");
    Parsed p;
    bool haveLevel = false;
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "level" && !haveLevel) {
            if (!(words >> p.level) || p.level < 0) return fail("line " + std::to_string(lineNo) + ": bad level");
            haveLevel = true;
            continue;
        }
        // A second level line ends here too, as does a move placed before the level.
        if (kind != "move" || !haveLevel) return fail("line " + std::to_string(lineNo) + ": not a move");
        float v[6];
        for (float& f : v) {
            std::string w;
            // Infinities and NaN are refused because distance comparisons with them would not
            // work.
            if (!(words >> w) || !platform::text::parseFloat(w, f) || !std::isfinite(f))
                return fail("line " + std::to_string(lineNo) + ": bad position");
        }
        p.moves.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
    }
    if (!haveLevel) return fail("no level");
    return p;
}

// Works on its own copy, so a failure halfway leaves the caller's record untouched.
std::optional<levels::Save> applyMoves(levels::Save record, const std::vector<BlockMove>& moves) {
    // `except` leaves out the moving block, which would otherwise block a target less than 1 from
    // its start.
    auto taken = [&](Vec3 at, std::size_t except) {
        for (std::size_t i = 0; i < record.size(); ++i)
            if (i != except && samePlace(record.positionAt(i), at)) return true;
        return false;
    };
    for (const BlockMove& m : moves) {
        std::optional<std::size_t> top;
        for (std::size_t i = 0; i < record.size(); ++i) {
            Vec3 at = record.positionAt(i);
            // Of several blocks near the start the highest is taken, since a block below it could
            // not have been the one lifted.
            if (samePlace(at, m.from) && (!top || at.y > record.positionAt(*top).y)) top = i;
        }
        if (!top || taken(m.to, *top)) return std::nullopt;  // a move onto another block: not this board's history
        record.positionx[*top] = m.to.x;
        record.positiony[*top] = m.to.y;
        record.positionz[*top] = m.to.z;
    }
    return record;
}

std::string bestMovesKey(int level) { return "BestMoves-" + std::to_string(level); }
std::string perfectKey(int level) { return "Perfect-" + std::to_string(level); }

// ---- the manager ----

void UndoManager::onFirstRun() {
    me = this;
    // The link captures this manager, so onRemoved has to clear it.
    board::PlayLinks::blockDropped = [this](platform::Node&, Vec3 from, Vec3 to) { blockDropped(from, to); };
    int level = state::PlayMonitor::nivelActual;
    fewest = fewestMoves ? fewestMoves(level) : 0;
    // Read once at the start, so completion is judged against the best from before this attempt.
    bestBefore = runtime().prefs().getInt(bestMovesKey(level), 0);
}

void UndoManager::onRemoved() {
    // Another manager may have taken over `me` already; its registration is then left alone.
    if (me == this) me = nullptr;
    board::PlayLinks::blockDropped = nullptr;
}

bool UndoManager::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg, {{"Undo", &UndoManager::Undo}, {"Redo", &UndoManager::Redo}});
}

// The first matching reason wins, so the history test comes last and "Nothing to undo" appears
// only when nothing else stands in the way. With no PlayHelper at all, the completion test is
// skipped.
std::string UndoManager::refusal(bool redo) const {
    const PlayHelper* ph = helper ? helper : PlayHelper::me;
    if (replaying() || board::BlockMovment::MoviendoBloque) return "Wait for the block to land";
    if ((ph && (ph->solved() || ph->state != PlayHelper::kPlaying))) return "The level is complete";
    if (hintClose && hintClose->isLive()) return "Close the solution first";
    if (board::PlayLinks::dialogUp()) return "Answer the question first";
    if (board::PlayLinks::paused()) return "The game is paused";
    if (!state::PlayMonitor::piezasMovibles) return "The blocks are held";
    if (redo ? !history.canRedo() : !history.canUndo()) return redo ? "Nothing to redo" : "Nothing to undo";
    return {};
}

void UndoManager::Undo() {
    notice = refusal(false);
    noticeTime_ = notice.empty() ? 0 : kNoticeSeconds;
    if (!notice.empty()) return;
    // refusal has already checked canUndo, so takeUndo holds a value here.
    BlockMove m = *history.takeUndo();
    // The ends are swapped: a move from A to B is undone by carrying the block from B to A.
    startCarry({m.to, m.from}, false);
}

void UndoManager::Redo() {
    notice = refusal(true);
    noticeTime_ = notice.empty() ? 0 : kNoticeSeconds;
    if (!notice.empty()) return;
    BlockMove m = *history.takeRedo();
    startCarry(m, true);
}

void UndoManager::clear() {
    history.clear();
    // Without this the next start of the level would bring the cleared moves back.
    platform::files::dataDirectory().remove(kHistoryFile);
}

void UndoManager::startCarry(BlockMove m, bool redo) {
    carrying_ = m;
    carryingRedo_ = redo;
    auto* mover = runtime().findFirst<board::BlockMovment>();
    platform::Node* block = blockAt(m.from);
    std::optional<platform::Vec2> press, release;
    if (mover && block) {
        press = mover->pressPointFor(board::BlockMovment::blockTop(*block));
        // The finger aims at the top of the target column, whose height depends on how many other
        // blocks stand there.
        release = mover->aimPointFor(board::BlockMovment::cellTop(m.to.x, m.to.z, stackOn(m.to, block)));
    }
    if (!press || !release) {
        notice = "Turn the board to see that block";
        noticeTime_ = kNoticeSeconds;
        // The history entry was already shifted by Undo or Redo, so it goes back here. An undo
        // carry runs backwards and must be turned round to regain the recorded direction.
        BlockMove original = redo ? m : BlockMove{m.to, m.from};
        if (redo) history.putBackRedo(original);
        else history.putBackUndo(original);
        return;
    }
    press_ = *press;
    release_ = *release;
    frame_ = 0;
    // Drops from an earlier replay would spoil the count that finishCarry checks.
    replayDrops_.clear();
    phase_ = Phase::Press;
}

// The replayed finger: a press on the block, a carry to the target and a release, one step a
// frame, then the wait for the block to settle.
void UndoManager::stepCarry() {
    platform::Input& in = runtime().input();
    switch (phase_) {
        case Phase::Idle:
            return;
        case Phase::Press:
            // The pointer is placed before the button goes down, so the press starts on the block.
            in.feedPointer(press_);
            in.feedButton(0, true);
            phase_ = Phase::Carry;
            frame_ = 0;
            return;
        case Phase::Carry: {
            ++frame_;
            // With 14 carry frames, frame 7 is halfway and frame 14 reaches the target. The finger
            // then rests there for four more frames before the release phase.
            float t = std::min(1.0f, static_cast<float>(frame_) / kCarryFrames);
            in.feedPointer(press_ + (release_ - press_) * t);
            if (frame_ >= kCarryFrames + 4) phase_ = Phase::Release;
            return;
        }
        case Phase::Release:
            in.feedPointer(release_);
            in.feedButton(0, false);
            phase_ = Phase::Settle;
            frame_ = 0;
            return;
        case Phase::Settle:
            if (++frame_ < 3) return;  // the release is seen a frame later
            // Waits while a block is still moving, but gives up at kSettleLimit so that a replay
            // cannot hold the controls for good.
            if (board::BlockMovment::MoviendoBloque && frame_ < kSettleLimit) return;
            finishCarry();
            return;
    }
}

void UndoManager::finishCarry() {
    phase_ = Phase::Idle;
    // Success means exactly one drop, with both ends where the carry planned them. An additional
    // drop, even of another block, counts as a failure.
    bool landed = replayDrops_.size() == 1 && samePlace(replayDrops_[0].from, carrying_.from) &&
                  samePlace(replayDrops_[0].to, carrying_.to);
    if (landed) {
        // Undo or Redo already shifted the entry, so only the file has to catch up.
        saveHistory();
        return;
    }
    // Something else moved meanwhile (another finger, a rebuilt board): the history goes back to
    // what it was and takes what really happened as moves of the player's, so it still leads
    // from the start to the board on show.
    BlockMove original = carryingRedo_ ? carrying_ : BlockMove{carrying_.to, carrying_.from};
    // This must come before the loop below, because record clears the redo list. If undoing A to B
    // ends with the block at C, the history becomes A to B, then B to C.
    if (carryingRedo_) history.putBackRedo(original);
    else history.putBackUndo(original);
    for (const BlockMove& m : replayDrops_)
        if (!samePlace(m.from, m.to)) history.record(m);
    saveHistory();
    notice = "The block could not be carried back";
    noticeTime_ = kNoticeSeconds;
}

void UndoManager::blockDropped(Vec3 from, Vec3 to) {
    if (replaying()) {
        // Drops that went nowhere are kept as well, so finishCarry can tell a failed carry from a
        // good one.
        replayDrops_.push_back({from, to});
        return;
    }
    if (samePlace(from, to)) return;
    const PlayHelper* ph = helper ? helper : PlayHelper::me;
    // Completion removes the history file; recording a later drop would write it again.
    if (ph && ph->solved()) return;
    history.record({from, to});
    saveHistory();
}

void UndoManager::saveHistory() {
    std::string text = history.serialize(state::PlayMonitor::nivelActual);
    std::string error;
    if (!platform::files::dataDirectory().valid()) return;
    // A failed write is only logged; undo and redo go on working from memory.
    if (!platform::files::dataDirectory().write(
            kHistoryFile, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &error))
        platform::log::write("The moves could not be saved: " + error + ".");
}

// A level started again with the history it was left with comes back as it was left. Waits for
// the loader's board (and a tenth level's look at its solution) first.
void UndoManager::resumeIfLeft() {
    auto* loader = levels::SaveLoadManager::instance;
    // Returning before resumeChecked_ is set makes onFrame try again next frame; once the board is
    // ready the file is looked at a single time.
    if (!loader || loader->pieces().empty() || loader->solutionStepPending() || loader->solution) return;
    resumeChecked_ = true;
    auto bytes = platform::files::dataDirectory().read(kHistoryFile);
    if (!bytes) return;
    std::string why;
    auto parsed = MoveHistory::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
    if (!parsed) {
        platform::log::write("The saved moves cannot be read (" + why + "); they are dropped.");
        // Removing the unreadable file keeps the same message from returning at the next start.
        platform::files::dataDirectory().remove(kHistoryFile);
        return;
    }
    // A history of another level stays on disk until a save for this level overwrites it.
    if (parsed->level != state::PlayMonitor::nivelActual || parsed->moves.empty()) return;
    // The moves are tried on a record of the board first, so the pieces are untouched if they do
    // not fit.
    auto board = applyMoves(loader->recordOfBoard(), parsed->moves);
    if (!board) {
        platform::log::write("The saved moves of level " + std::to_string(parsed->level) +
                             " do not fit its board; it starts afresh.");
        platform::files::dataDirectory().remove(kHistoryFile);
        return;
    }
    for (const BlockMove& m : parsed->moves) history.record(m);
    // The old pieces go first, then the loader builds new ones from the replaced save; the history
    // recorded above already matches that board.
    loader->doBorradoPiezas();
    loader->save = *board;
    loader->doProcesoPiezas();
}

void UndoManager::levelCompleted() {
    completionSeen_ = true;
    int level = state::PlayMonitor::nivelActual;
    // Undone moves do not count: ten moves with two undone are stored as eight.
    int moves = history.moves();
    platform::PreferenceStore& prefs = runtime().prefs();
    completedNewBest = bestBefore == 0 || moves < bestBefore;
    if (completedNewBest) prefs.setInt(bestMovesKey(level), moves);
    // A `fewest` of 0 means unknown and never gives the mark. With a fewest of 5, five moves earn
    // it and six do not. The stored mark is not cleared by a worse result.
    completedPerfect = fewest > 0 && moves <= fewest;
    if (completedPerfect) prefs.setInt(perfectKey(level), 1);
    // A finished level should not be resumed at its next start.
    platform::files::dataDirectory().remove(kHistoryFile);
}

void UndoManager::onFrame() {
    // Resuming runs ahead of the carry because it replaces the pieces a carry would refer to.
    if (!resumeChecked_) resumeIfLeft();
    stepCarry();
    const PlayHelper* ph = helper ? helper : PlayHelper::me;
    // Completion waits for a running replay to end, since finishCarry may still change the number
    // of moves. completionSeen_ keeps it to one time.
    if (ph && ph->solved() && !completionSeen_ && !replaying()) levelCompleted();
    if (noticeTime_ > 0) {
        noticeTime_ -= runtime().clock().realDeltaTime;
        if (noticeTime_ <= 0) notice.clear();
    }
}

// The drop link can hold a pointer to a manager, so it is cleared together with `me`.
void resetUndoState() {
    UndoManager::me = nullptr;
    UndoManager::fewestMoves = nullptr;
    board::PlayLinks::blockDropped = nullptr;
}

}  // namespace flow
