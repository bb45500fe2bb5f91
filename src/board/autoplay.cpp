/*
 * Works out a sequence of block moves that turns one arrangement of pieces into another, using
 * plain data and no running board. Planning has two stages: each starting piece is first paired
 * with a goal place of its own name, then the moves are simulated on a grid of stacks. Each round
 * of the simulation sends one block home if its place is ready, and otherwise parks one that is in
 * the way. World positions are compared through cells and stack levels, so small offsets do not
 * matter.
 */
#include "board/autoplay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace board {

namespace {

constexpr float kGround = 3.95f;
constexpr float kLevelStep = 7.92f;
constexpr float kCell = 20.0f;

// The defaulted comparison orders by x, then z, and lets the key be used in a std::map.
struct CellKey {
    int x, z;
    auto operator<=>(const CellKey&) const = default;
};

// Rounds to the nearest cell, so x = 19.6 gives 0.98 and cell 1, and x = -20 gives cell -1.
CellKey cellOf(platform::Vec3 p) {
    return {static_cast<int>(std::lround(p.x / kCell)), static_cast<int>(std::lround(p.z / kCell))};
}

bool samePlace(platform::Vec3 a, platform::Vec3 b) {
    return cellOf(a) == cellOf(b) && stackLevel(a.y) == stackLevel(b.y);
}

std::string describe(platform::Vec3 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", p.x, p.y, p.z);
    return buf;
}

}  // namespace

// Rounds to the nearest level: 11.87 gives 7.92 / 7.92 = 1. Heights below the ground count as
// level 0.
int stackLevel(float rootY) { return std::max(0, static_cast<int>(std::lround((rootY - kGround) / kLevelStep))); }

float rootHeight(int level) { return kGround + kLevelStep * static_cast<float>(level); }

std::vector<PlanPiece> planPieces(const levels::Save& save) {
    std::vector<PlanPiece> out;
    for (std::size_t i = 0; i < save.size(); ++i) {
        levels::Family family = levels::familyOf(save.pieza[i]);
        levels::PieceFlags flags;
        levels::applyCode(family, save.codeAt(i), flags);
        // Blocks whose templates lie on the pick layer, unless their code fixes them; basins,
        // goal pieces, fountains and lateral bricks are never picked up.
        bool pickable = family == levels::Family::ControlPieza || family == levels::Family::ControlFijo ||
                        family == levels::Family::ControlPiezaPfuente;
        bool movable = pickable && !flags.esPiezaFija;
        out.push_back({save.pieza[i], save.positionAt(i), movable});
    }
    return out;
}

// On failure `error` is set, and `moves` may still hold the steps simulated so far, so callers
// must test ok() before using them.
MovePlan planMoves(const std::vector<PlanPiece>& start, const std::vector<PlanPiece>& goal, PlanBounds bounds) {
    MovePlan plan;
    // Match every starting piece with a goal place of the same name: fixed pieces must be in
    // place; movable pieces that already stand on a goal place of their name keep it.
    std::vector<std::optional<platform::Vec3>> target(start.size());
    std::vector<bool> goalUsed(goal.size(), false);
    // Gives piece `i` the nearest unused goal of its name, or with `exact` only one at its own
    // cell and level. At equal distance the earlier goal wins. Each goal is claimed once.
    auto claim = [&](std::size_t i, bool exact) {
        std::size_t best = goal.size();
        float bestDist = 0;
        for (std::size_t g = 0; g < goal.size(); ++g) {
            if (goalUsed[g] || goal[g].name != start[i].name) continue;
            bool same = samePlace(goal[g].position, start[i].position);
            if (exact && !same) continue;
            float d = platform::distance(goal[g].position, start[i].position);
            if (best == goal.size() || d < bestDist) {
                best = g;
                bestDist = d;
            }
        }
        if (best == goal.size()) return false;
        goalUsed[best] = true;
        target[i] = goal[best].position;
        return true;
    };
    for (std::size_t i = 0; i < start.size(); ++i)
        if (!start[i].movable && !claim(i, true)) {
            plan.error = "fixed piece " + start[i].name + " at " + describe(start[i].position) +
                         " is not where the solution has it";
            return plan;
        }
    // This pass must finish before the nearest-place pass below; otherwise a displaced piece could
    // claim the spot of a twin that is already home and force needless moves.
    for (std::size_t i = 0; i < start.size(); ++i)
        if (start[i].movable) claim(i, true);
    for (std::size_t i = 0; i < start.size(); ++i)
        if (start[i].movable && !target[i] && !claim(i, false)) {
            plan.error = "the solution has no place for " + start[i].name;
            return plan;
        }
    // After this check pieces and goals pair off one to one, so every target below has a value.
    for (std::size_t g = 0; g < goal.size(); ++g)
        if (!goalUsed[g]) {
            plan.error = "the board has no piece " + goal[g].name + " for the solution's place " +
                         describe(goal[g].position);
            return plan;
        }

    // Simulate the board: which piece stands at each cell and level.
    std::map<CellKey, std::map<int, std::size_t>> stacks;
    std::vector<platform::Vec3> where(start.size());
    for (std::size_t i = 0; i < start.size(); ++i) {
        where[i] = start[i].position;
        stacks[cellOf(where[i])][stackLevel(where[i].y)] = i;
    }
    // One above the highest occupied level, not a count of pieces: levels 0 and 2 give 3. A stack
    // emptied by apply stays in the map, hence the empty() test.
    auto height = [&](CellKey c) {
        auto it = stacks.find(c);
        return it == stacks.end() || it->second.empty() ? 0 : it->second.rbegin()->first + 1;
    };
    // A block at level 0 in a stack of height 2 is covered, since 2 > 1; the block at level 1 is
    // not.
    auto covered = [&](std::size_t i) { return height(cellOf(where[i])) > stackLevel(where[i].y) + 1; };
    auto done = [&](std::size_t i) { return samePlace(where[i], *target[i]); };
    // The old entry must be erased before where[i] changes, because its cell and level are derived
    // from there.
    auto apply = [&](std::size_t i, platform::Vec3 to) {
        stacks[cellOf(where[i])].erase(stackLevel(where[i].y));
        plan.moves.push_back({i, where[i], to});
        where[i] = to;
        stacks[cellOf(to)][stackLevel(to.y)] = i;
    };
    auto isTargetCell = [&](CellKey c) {
        for (std::size_t i = 0; i < start.size(); ++i)
            if (start[i].movable && !done(i) && cellOf(*target[i]) == c) return true;
        return false;
    };

    // Bounds the search, since parking could otherwise go round in circles: ten pieces allow 56
    // moves.
    const std::size_t limit = start.size() * 4 + 16;
    while (plan.moves.size() < limit) {
        bool allDone = true;
        bool moved = false;
        // A block whose place is ready: uncovered, and its target cell is exactly as high as
        // the level it must land on (so the drop lands there).
        for (std::size_t i = 0; i < start.size() && !moved; ++i) {
            if (!start[i].movable || done(i)) continue;
            allDone = false;
            if (covered(i)) continue;
            CellKey tc = cellOf(*target[i]);
            int h = height(tc);
            // For example, a block at level 2 of its own target cell sees height 3, but only 2
            // once it is lifted.
            if (cellOf(where[i]) == tc) --h;  // lifting it lowers its own stack
            if (h != stackLevel(target[i]->y)) continue;
            apply(i, *target[i]);
            moved = true;
        }
        if (allDone) return plan;
        if (moved) continue;
        // Nothing can go home yet: park an uncovered block that is in the way on a free cell.
        std::optional<CellKey> park;
        // Takes the first empty cell, x before z, that no unfinished block needs. Bounds of -20 to
        // 60 give cells -1 to 3 each way.
        for (int gx = static_cast<int>(std::lround(bounds.lowest / kCell)); gx <= std::lround(bounds.highest / kCell) && !park; ++gx)
            for (int gz = static_cast<int>(std::lround(bounds.lowest / kCell)); gz <= std::lround(bounds.highest / kCell); ++gz) {
                CellKey c{gx, gz};
                if (height(c) == 0 && !isTargetCell(c)) {
                    park = c;
                    break;
                }
            }
        for (std::size_t i = 0; i < start.size() && park && !moved; ++i) {
            if (!start[i].movable || covered(i)) continue;
            bool inTheWay = false;
            CellKey here = cellOf(where[i]);
            for (std::size_t j = 0; j < start.size(); ++j) {
                if (j == i || !start[j].movable || done(j)) continue;
                // A block is in the way when it stands on an unfinished one or occupies the cell
                // an unfinished one must reach. Even a block that is already home can be parked
                // for this; it then counts as unfinished again.
                if (cellOf(where[j]) == here && stackLevel(where[j].y) < stackLevel(where[i].y)) inTheWay = true;
                if (cellOf(*target[j]) == here) inTheWay = true;
            }
            if (!inTheWay && done(i)) continue;
            // Targets of other blocks were covered above, so this lets through just a block
            // standing in its own target cell at the wrong level.
            if (!inTheWay && !isTargetCell(here)) continue;
            apply(i, {static_cast<float>(park->x) * kCell, rootHeight(0), static_cast<float>(park->z) * kCell});
            moved = true;
        }
        // Either no cell is free for parking or no uncovered block is worth moving, so another
        // round would change nothing.
        if (!moved) {
            plan.error = "no block can be lifted or parked to reach the solution";
            return plan;
        }
    }
    plan.error = "the solution needs too many moves";
    return plan;
}

}  // namespace board
