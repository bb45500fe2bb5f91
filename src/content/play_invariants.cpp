/*
 * Checks the board between frames and returns the first broken rule as a sentence naming the
 * piece. Finite positions are tested even while a block is moving; the carry-layer and resting
 * tests wait until the move is over. With another screen showing, or no loader, there is nothing
 * to check and the result is nullopt.
 */
#include "content/play_invariants.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "board/autoplay.h"
#include "board/block_movement.h"
#include "board/piece_setup.h"
#include "board/play_links.h"
#include "content/board_points.h"
#include "levels/loader.h"

namespace content {

namespace {

constexpr float kCell = 20.0f;
// Measured in cells along x and z (0.05 of 20, so 1 world unit) but directly in world units for
// height.
constexpr float kOnGrid = 0.05f;  // how far a block at rest may be from its cell or level
constexpr int kCarryLayer = 2;

bool finite(platform::Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

std::string where(platform::Vec3 p) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}

bool nearWhole(float v) { return std::fabs(v - std::round(v)) < kOnGrid; }

// Blocks at rest: on a cell, at a stack level, one per cell and level.
std::optional<std::string> restingBlocks(const std::vector<platform::Node*>& pieces) {
    float origin = board::lowestCell(boardSize());
    std::map<std::tuple<int, int, int>, const platform::Node*> taken;
    for (const platform::Node* p : pieces) {
        platform::Vec3 at = p->position();
        float cx = (at.x - origin) / kCell, cz = (at.z - origin) / kCell;
        int level = board::stackLevel(at.y);
        if (!nearWhole(cx) || !nearWhole(cz))
            return p->name() + " rests between cells at " + where(at);
        if (std::fabs(board::rootHeight(level) - at.y) > kOnGrid)
            return p->name() + " rests between stack levels at " + where(at);
        // Rounding makes slightly different positions share a key: cells 2.97 and 3.02 both become
        // 3, so two such blocks on one level collide here.
        auto key = std::make_tuple(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cz)), level);
        auto [it, fresh] = taken.emplace(key, p);
        if (!fresh) return p->name() + " and " + it->second->name() + " stand in one place " + where(at);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> brokenPlayInvariant(platform::Runtime& rt) {
    if (rt.currentScreen() != "Game") return std::nullopt;
    auto* loader = levels::SaveLoadManager::instance;
    if (!loader) return std::nullopt;
    auto pieces = loader->pieces();
    // This runs first because a NaN height would slip through the later "greater than" test, and
    // rounding NaN to an integer has no defined result.
    for (const platform::Node* p : pieces)
        if (!finite(p->position())) return p->name() + " has a position that is not a number";
    bool moving = board::BlockMovment::MoviendoBloque;
    if (moving) return std::nullopt;
    // Looks at direct children only, where a piece's body hangs.
    for (const platform::Node* p : pieces)
        for (const platform::Node* c : p->children())
            if (c->layer() == kCarryLayer && c->isLive())
                return p->name() + " keeps a body on the carry layer after its move ended";
    return restingBlocks(pieces);
}

}  // namespace content
