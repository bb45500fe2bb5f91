// The water model: which pieces of a board hold water of which colour once the water has
// settled, and which goals are met. It follows the game's water network as a graph: sources
// show their outlets at once, a filled piece shows its outlets half a second after it fills, a
// cascade's exit appears a second after that; the first water to reach a piece colours it, later
// water of another colour meets it there and goes no further. Goals take only their own colour.
// Where two colours reach a piece at (nearly) the same moment the result depends on frame timing,
// and the piece is reported as contested.
#pragma once

#include <cstdint>
#include <vector>

#include "puzzle/board.h"

namespace puzzle {

struct Flow {
    std::vector<std::uint8_t> colour;     // per piece: water colour 1..4, 0 dry
    std::vector<std::uint8_t> contested;  // per piece: two colours arrived at nearly the same time
    int goals = 0;                        // goal pieces on the board
    int goalsMet = 0;                     // goal pieces holding water of their colour
    bool solved() const { return goals > 0 && goalsMet == goals; }
    bool anyContested() const;
    bool met(const Board& board, std::size_t piece) const;
};

// Settles the water of `board`.
Flow settle(const Board& board);

}  // namespace puzzle
