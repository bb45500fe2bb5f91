/*
 * Plans the moves from the loader's current board to the level's stored solution and turns the
 * first of them into two finger points. The plan is made afresh on each call and nothing is kept,
 * so a caller works through a solution by calling again once the last drag has landed. Any step
 * that yields no result ends the call with nullopt.
 */
#include "content/next_drag.h"

#include "board/autoplay.h"
#include "board/piece_setup.h"
#include "content/board_points.h"
#include "levels/loader.h"
#include "levels/save.h"
#include "platform/collision.h"
#include "state/play_monitor.h"

namespace content {

namespace {

platform::Node* pieceAt(platform::Vec3 pos) {
    auto* loader = levels::SaveLoadManager::instance;
    if (!loader) return nullptr;
    for (platform::Node* p : loader->pieces())
        if (platform::distance(p->position(), pos) < 1.0f) return p;
    return nullptr;
}

}  // namespace

std::optional<Drag> nextSolvingDrag(platform::Runtime& rt) {
    auto* loader = levels::SaveLoadManager::instance;
    if (rt.currentScreen() != "Game" || !loader || loader->pieces().empty()) return std::nullopt;
    auto solution = levels::readSolution(state::PlayMonitor::nivelActual, levels::LoaderSettings::developmentRun,
                                         levels::loaderDirectories());
    if (!solution.ok()) return std::nullopt;
    int n = boardSize();
    board::MovePlan plan = board::planMoves(board::planPieces(loader->recordOfBoard()),
                                            board::planPieces(*solution.save), {board::lowestCell(n), 60});
    if (!plan.ok() || plan.moves.empty()) return std::nullopt;
    const auto& move = plan.moves.front();
    platform::Node* block = pieceAt(move.from);
    if (!block) return std::nullopt;
    const std::uint32_t pickMask = 1u << board::layerOf("bloque");
    platform::Vec3 fromCell{move.from.x, 0, move.from.z}, toCell{move.to.x, 0, move.to.z};
    // The press has to hit the block itself, with rays limited to the pick layer. The release has
    // to hit something else over the target cell, so the carried block cannot count as its own
    // target.
    auto press = fingerFor(rt, fromCell, nullptr, {}, pickMask,
                           [&](platform::Node* hit) { return pieceRootOf(hit) == block; });
    auto release = fingerFor(rt, toCell, block, carryOffset(rt), platform::layers::kDefaultRayMask,
                             [&](platform::Node* hit) { return pieceRootOf(hit) != block && overCell(*hit, toCell); });
    if (!press || !release) return std::nullopt;
    return Drag{*press, *release};
}

}  // namespace content
