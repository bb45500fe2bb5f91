// Autoplay: solves the game screen's level through pointer drags planned from its stored
// solution. Every drag is real input: the block is picked, carried and dropped by the same
// dragging behaviour a player's finger drives. When the block or its target cannot be reached
// from the current view, or the drop does not land, the view is turned a quarter by a real
// swipe and the drag is tried again.
#include <cmath>
#include <cstdio>

#include "board/autoplay.h"
#include "board/block_movement.h"
#include "board/piece_setup.h"
#include "content/board_points.h"
#include "content/content.h"
#include "levels/loader.h"
#include "platform/collision.h"
#include "platform/script.h"
#include "state/play_monitor.h"

namespace content {

namespace {

using platform::Node;
using platform::Vec2;
using platform::Vec3;

constexpr int kStartFrames = 60;
constexpr int kCarryFrames = 24;
constexpr int kSettleLimit = 600;    // frames a drop may take to settle
constexpr int kSettleFrames = 45;    // frames for the water to move on after a drop
constexpr int kSolveLimit = 60 * 30; // frames to wait for the level to be solved at the end
constexpr int kTurnFrames = 120;     // frames for the camera to come round after a swipe
constexpr int kViews = 4;            // the view as it is and its three quarter turns

// Formats a point for failure messages. Each coordinate is rounded to two decimals, and %g then
// drops trailing zeros, so 9.9999 prints as 10 and 2.504 as 2.5.
std::string where(Vec3 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", std::round(p.x * 100) / 100, std::round(p.y * 100) / 100,
                  std::round(p.z * 100) / 100);
    return buf;
}

// Finds a piece by place: the first one less than 1 unit from `pos`, height included. The loader
// instance is read on each call, so a lookup made after the board was rebuilt sees the new pieces.
// Without a loader it gives nullptr.
Node* pieceAt(Vec3 pos) {
    auto* loader = levels::SaveLoadManager::instance;
    if (!loader) return nullptr;
    for (Node* p : loader->pieces())
        if (platform::distance(p->position(), pos) < 1.0f) return p;
    return nullptr;
}

// Advances `frames` along with the loop, so passing result.frames keeps one running total over
// every wait of the run.
void runFrames(platform::Runtime& rt, float dt, int n, int& frames) {
    for (int i = 0; i < n; ++i, ++frames) rt.frame(dt);
}


// Turns the view a quarter with a real swipe from the screen's left margin (the rotation areas
// take swipes that start there), then lets the camera come round.
void turnView(platform::Runtime& rt, float dt, int& frames) {
    const Vec2 size = rt.input().screenSize();
    platform::InputScript script;
    platform::ScriptAction a{};
    a.kind = platform::ScriptAction::Swipe;
    a.a.at = {size.x * 0.03f, size.y * 0.5f};
    a.b.at = {size.x * 0.19f, size.y * 0.5f};
    a.frames = 5;
    script.add(a);
    rt.setScript(&script);
    for (int guard = 0; !script.finished() && guard < 100; ++guard) runFrames(rt, dt, 1, frames);
    rt.setScript(nullptr);
    runFrames(rt, dt, kTurnFrames, frames);
}

enum class DragOutcome { Landed, NoPress, NoRelease, Missed, Lost };

// One press, carry and release of `block` from the move's cell to its target cell.
DragOutcome drag(platform::Runtime& rt, float dt, Node& block, const board::PlannedMove& move, std::uint32_t pickMask,
                 int& frames) {
    Vec3 fromCell{move.from.x, 0, move.from.z};
    Vec3 toCell{move.to.x, 0, move.to.z};
    auto press = fingerFor(rt, fromCell, nullptr, {}, pickMask, [&](Node* hit) { return pieceRootOf(hit) == &block; });
    if (!press) return DragOutcome::NoPress;
    auto release = fingerFor(rt, toCell, &block, carryOffset(rt), platform::layers::kDefaultRayMask,
                             [&](Node* hit) { return pieceRootOf(hit) != &block && overCell(*hit, toCell); });
    if (!release) return DragOutcome::NoRelease;

    platform::InputScript script;
    auto add = [&script](platform::ScriptAction::Kind kind, platform::Vec2 at, int frames) {
        platform::ScriptAction a{};
        a.kind = kind;
        a.a.at = at;
        a.frames = frames;
        script.add(a);
    };
    add(platform::ScriptAction::Press, *press, 1);
    add(platform::ScriptAction::WaitFrames, {}, 2);
    add(platform::ScriptAction::Move, *release, kCarryFrames);
    add(platform::ScriptAction::WaitFrames, {}, 4);
    add(platform::ScriptAction::Release, {}, 1);
    rt.setScript(&script);
    int guard = 0;
    while (!script.finished() && guard++ < 1000) runFrames(rt, dt, 1, frames);
    rt.setScript(nullptr);
    for (int i = 0; i < kSettleLimit && board::BlockMovment::MoviendoBloque; ++i) runFrames(rt, dt, 1, frames);
    runFrames(rt, dt, kSettleFrames, frames);
    // The drag may have rebuilt the board: look the block up again by place.
    if (pieceAt(move.to)) return DragOutcome::Landed;
    return pieceAt(move.from) ? DragOutcome::Missed : DragOutcome::Lost;
}

}  // namespace

AutoplayResult autoplay(platform::Runtime& rt, float dt) {
    AutoplayResult result;
    auto fail = [&](std::string why) {
        result.ok = false;
        result.message = std::move(why);
        rt.setScript(nullptr);
        return result;
    };
    if (rt.currentScreen() != "Game") return fail("autoplay needs the game screen");
    // Let the board build and the water settle first; every tenth level shows its solution
    // for a moment before the player's board comes back.
    runFrames(rt, dt, kStartFrames, result.frames);
    auto* loader = levels::SaveLoadManager::instance;
    for (int i = 0; loader && loader->solutionStepPending() && i < kSettleLimit; ++i) {
        runFrames(rt, dt, 1, result.frames);
        loader = levels::SaveLoadManager::instance;
    }
    if (!loader || loader->pieces().empty()) return fail("the game screen has no level on its board");
    if (!rt.findFirst<board::BlockMovment>()) return fail("the game screen has no block dragging");
    auto solution = levels::readSolution(state::PlayMonitor::nivelActual, levels::LoaderSettings::developmentRun,
                                         levels::loaderDirectories());
    if (!solution.ok())
        return fail("level " + std::to_string(state::PlayMonitor::nivelActual) + " has no readable solution (" +
                    solution.error.reason + ")");
    int n = boardSize();
    board::MovePlan plan = board::planMoves(board::planPieces(loader->recordOfBoard()),
                                            board::planPieces(*solution.save), {board::lowestCell(n), 60});
    if (!plan.ok()) return fail("the solution cannot be reached by dragging: " + plan.error);

    const std::uint32_t pickMask = 1u << board::layerOf("bloque");
    for (const auto& move : plan.moves) {
        // A level solved before every planned move is made is complete: the board takes no more drags.
        if (state::PlayHelper::me && state::PlayHelper::me->solved()) break;
        // Each drag is tried from the view as it is, then from each quarter turn of it.
        std::string why;
        bool landed = false;
        for (int view = 0; view < kViews && !landed; ++view) {
            if (view > 0) {
                turnView(rt, dt, result.frames);
                ++result.turns;
            }
            Node* block = pieceAt(move.from);
            if (!block) return fail("no block stands at " + where(move.from));
            DragOutcome out = drag(rt, dt, *block, move, pickMask, result.frames);
            // Lifting a block can finish the level while it is carried; the completion then holds it.
            landed = out == DragOutcome::Landed || (state::PlayHelper::me && state::PlayHelper::me->solved());
            if (out == DragOutcome::NoPress) why = "the block at " + where(move.from) + " cannot be reached by the pointer";
            if (out == DragOutcome::NoRelease) why = "the cell under " + where(move.to) + " cannot be reached by the pointer";
            if (out == DragOutcome::Missed) why = "the drag from " + where(move.from) + " to " + where(move.to) + " did not land there";
            if (out == DragOutcome::Lost && !landed) return fail("the drag from " + where(move.from) + " lost its block");
        }
        if (!landed) return fail(why + ", from any of the four views");
        ++result.moves;
    }
    for (int i = 0; i < kSolveLimit; ++i) {
        if (state::PlayHelper::me && state::PlayHelper::me->solved()) break;
        runFrames(rt, dt, 1, result.frames);
    }
    bool solved = state::PlayHelper::me && state::PlayHelper::me->solved();
    if (!solved) return fail("every block is where the solution has it, but the level is not solved");
    result.ok = true;
    result.message = "solved with " + std::to_string(result.moves) + " drags" +
                     (result.turns ? " and " + std::to_string(result.turns) + (result.turns == 1 ? " turn" : " turns") + " of the view" : "");
    return result;
}

}  // namespace content
