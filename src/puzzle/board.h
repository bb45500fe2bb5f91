// The puzzle view of a level: the board as cells holding stacks of pieces, each piece reduced to
// what the water and the dragging care about (openings by side, colour, goal, whether it can be
// lifted or built upon). GL-free and runtime-free: the authoring tools and the solver use it;
// the game never does.
//
// Side numbers are the game's: 1 = -x, 2 = +z, 3 = +x, 4 = -z, 5 = centre, 6 = drain into the
// block below. Cells are counted from the board's lowest cell (column = x, row = z); level 0 is a
// piece on the ground, level k stands on k pieces.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/save.h"

namespace puzzle {

enum class Role : std::uint8_t {
    Channel,        // a channel block: carries water between its openings
    Fountain,       // a fountain on its own block: pours its colour from its cascade sides
    StoneFountain,  // a stone fountain: colour 1 at its open sides, same level only
    Solid,          // a fixed block or wall: no water
    Basin,          // a basin: takes only its colour, passes it on
    ColourGoal,     // a coloured goal: takes only its colour, passes it on
};

// What a piece name means to the puzzle.
struct Kind {
    Role role = Role::Solid;
    std::array<bool, 7> open{};  // index = side 1..6 (index 0 unused)
    int colour = 0;              // source colour, or the colour a goal takes; 0 none
    bool goal = false;           // counted by the completion monitor
    bool refusesDrop = false;    // a dragged block cannot land on it
    bool liftable = false;       // movable on its template (before any fixed code)
    std::string_view shape;      // short name for tables ("Recta", "Cruz", "basin" ...)
};

// The kind of a stored piece name; nullopt for a name the catalogue does not know.
std::optional<Kind> kindOf(std::string_view name);

struct Piece {
    std::string name;  // stored name, e.g. "BloqueCruz(Clone)"
    std::string code;  // stored fixed/texture code
    Kind kind;
    int col = 0, row = 0, level = 0;
    bool movable = false;  // the player can lift it
};

struct Board {
    int size = 5;  // 5, 6 or 7
    std::vector<Piece> pieces;
    // Index of the piece at a cell and level, or -1.
    int at(int col, int row, int level) const;
    // Number of pieces stacked on a cell (the level a dropped block lands at).
    int height(int col, int row) const;
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < size && row < size; }
};

// World coordinate of a column or row, and root height of a level.
float cellCoordinate(int boardSize, int index);
float levelHeight(int level);
int levelOf(float rootY);

struct BoardResult {
    std::optional<Board> board;
    std::string error;  // why the record is not a puzzle board (unknown name, off-grid piece ...)
};

// The board of a level record (board size from the pieces, as the game screen decides it).
BoardResult fromSave(const levels::Save& save);
// The record of a board, pieces in board order, with `level` as its level number.
levels::Save toSave(const Board& board, int level);

// Neighbour step of sides 1..4, and the facing side.
struct Step {
    int dcol, drow;
};
Step stepOf(int side);
int facing(int side);

}  // namespace puzzle
