// A fingerprint of the game screen's board, printed by `--report` as "hash": the pieces' root
// positions and, for every node under each piece (its body, water controller, inlets, sensor
// spheres, cascades, ...), its name, tag and own shown flag, in creation order. Two runs of the
// same level with the same input give the same hash; a change in frame order, overlap order or
// scheduling that changes where the water stands changes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime.h"

namespace content {

// The hash of the pieces (live nodes tagged "Pieza" whose removal is not pending) on the board;
// positions are taken to a hundredth of a unit so that the last bits of a float do not count.
std::uint64_t boardHash(const platform::Runtime& rt);
// The hash as sixteen lower-case hex digits.
std::string boardHashText(const platform::Runtime& rt);

}  // namespace content
