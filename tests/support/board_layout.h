// Where things stand on the game's board, for the test scenes and the benchmarks: the cell grid
// (20 units a cell, the far corner at 60), block root heights by stack level, and level records
// built from a list of entries (docs/geometry.md).
#pragma once

#include <string>
#include <vector>

#include "levels/save.h"
#include "platform/math.h"

namespace scenes {

constexpr float kGround = 3.95f;     // root height of a block on the ground
constexpr float kStackStep = 7.92f;  // height of one stack level
constexpr float kCellStep = 20.0f;   // distance between cell centres
constexpr float kFarCell = 60.0f;    // x and z of the far corner cell

// Root height of a block on stack level `level`.
constexpr float rootHeight(int level) {
    return kGround + kStackStep * static_cast<float>(level);
}

// The block root at world cell (x, z) on stack level `level`.
inline platform::Vec3 cellAt(float x, float z, int level) {
    return {x, rootHeight(level), z};
}

// The block root at grid cell (i, j) of a 7 x 7 board, counted from the near corner (-60, -60).
inline platform::Vec3 gridCell(int i, int j, int level) {
    return cellAt(kFarCell - kCellStep * 6 + kCellStep * static_cast<float>(i),
                  kFarCell - kCellStep * 6 + kCellStep * static_cast<float>(j), level);
}

// One entry of a level record.
struct Entry {
    std::string name;
    platform::Vec3 position;
    std::string code = "N";
};

// A level record of `entries` in order; without codes the `fijo` list stays empty.
inline levels::Save record(const std::vector<Entry>& entries, bool withCodes = true) {
    levels::Save s;
    for (const Entry& e : entries) {
        s.pieza.push_back(e.name);
        s.positionx.push_back(e.position.x);
        s.positiony.push_back(e.position.y);
        s.positionz.push_back(e.position.z);
        if (withCodes) s.fijo->push_back(e.code);
    }
    return s;
}

}  // namespace scenes
