// The solution swap, the board snapshot and the board-only restart: operations of the level
// loader `SaveLoadManager` (declared in levels/loader.h, defined in solution.cpp).
//
// The swap writes the player's board to the snapshot "gs0.bytes" in the data directory before it
// removes the pieces, and rebuilds the board from it on the way back. The write is crash-safe, and
// the loader keeps the same record in memory as a fallback for a snapshot that cannot be read.
#pragma once

#include "levels/loader.h"
