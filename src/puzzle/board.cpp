// Piece names to puzzle kinds, and level records to boards and back.
#include "puzzle/board.h"

#include <cmath>
#include <initializer_list>

namespace puzzle {

namespace {

// Turns the stored piece names and world positions of a level into cells, stack levels and water
// openings, and writes them back. Loading picks a board size from the positions, then takes each
// record through name lookup, snapping to the grid and a movability check before it joins the
// board. A last pass over the finished list checks support. The first failure ends loading with an
// error and no board, so a loaded board has known names, one piece per place and no gaps in its
// stacks.
constexpr float kGroundRoot = 3.95f;
constexpr float kLevelStep = 7.92f;
constexpr float kCellStep = 20.0f;

bool has(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// Index 0 stays false. Entries must lie in 1..6, since nothing checks them before they index the
// array.
std::array<bool, 7> sides(std::initializer_list<int> list) {
    std::array<bool, 7> open{};
    for (int s : list) open[s] = true;
    return open;
}

// Channel shapes, longer names before the names they contain.
struct Shape {
    std::string_view name;
    std::initializer_list<int> open;
};
const Shape kShapes[] = {
    {"RectaCentro", {1, 3, 5}}, {"RectaSexta", {1, 3, 6}}, {"Recta", {1, 3}},          {"Curva1", {1, 2}},
    {"Curva3", {2, 3}},         {"TeCentro", {1, 2, 3, 5}}, {"Te", {1, 2, 3}},          {"CruzCentro", {1, 2, 3, 4, 5}},
    {"Cruz", {1, 2, 3, 4}},
};

// The first shape found anywhere in the name wins, so "BloqueRectaCentro(Clone)" stops at
// "RectaCentro" and keeps its centre opening. The shape view points at the table's literal, not at
// the caller's name, so it outlives the argument.
std::optional<Kind> channel(std::string_view name) {
    if (!name.starts_with("Bloque") && !name.starts_with("Piedra")) return std::nullopt;
    for (const Shape& s : kShapes) {
        if (!has(name, s.name)) continue;
        Kind k;
        k.role = Role::Channel;
        k.open = sides(s.open);
        k.liftable = true;
        k.shape = s.name;
        return k;
    }
    return std::nullopt;
}

// "Hierba2c", "LadrilloFuente4a" ...: colour digit then pour letter.
std::optional<Kind> fountain(std::string_view name) {
    for (std::string_view dress : {"LadrilloFuente", "Hierba", "Tierra", "Bloque"}) {
        if (!name.starts_with(dress) || name.size() < dress.size() + 2) continue;
        char c = name[dress.size()], p = name[dress.size() + 1];
        if (c < '1' || c > '4' || p < 'a' || p > 'd') continue;
        Kind k;
        k.role = Role::Fountain;
        k.colour = c - '0';
        static const std::initializer_list<int> pours[] = {{3}, {1, 3}, {1, 2, 3}, {1, 2, 3, 4}};
        k.open = sides(pours[p - 'a']);
        k.refusesDrop = dress == "LadrilloFuente";
        k.shape = "fountain";
        return k;
    }
    return std::nullopt;
}

// Yields 0, meaning no colour, when the part is absent, ends the name, or is followed by something
// other than 1 to 4.
int digitAfter(std::string_view name, std::string_view part) {
    auto at = name.find(part);
    if (at == std::string_view::npos || at + part.size() >= name.size()) return 0;
    char c = name[at + part.size()];
    return c >= '1' && c <= '4' ? c - '0' : 0;
}

Kind goalKind(Role role, std::initializer_list<int> open, int colour, bool goal, std::string_view shape) {
    Kind k;
    k.role = role;
    k.open = sides(open);
    k.colour = colour;
    k.goal = goal;
    k.refusesDrop = true;
    k.shape = shape;
    return k;
}

// Role, openings and liftable keep their defaults, so the piece is dry and cannot be moved; only
// the drop rule varies.
Kind solid(bool refuses, std::string_view shape) {
    Kind k;
    k.refusesDrop = refuses;
    k.shape = shape;
    return k;
}

}  // namespace

// The order of tests matters: "PiedraFuente5Recta" also starts with "Piedra" and contains "Recta",
// so channel() would claim it as a straight if the stone fountain test did not come first.
std::optional<Kind> kindOf(std::string_view name) {
    if (has(name, "CubaFuente")) return goalKind(Role::Basin, {1, 2, 3, 4}, digitAfter(name, "CubaFuente"), true, "basin");
    if (has(name, "CubFuenteGB"))
        return goalKind(Role::Basin, {1, 3, 5}, digitAfter(name, "CubFuenteGB"), true, "basin-low");
    if (has(name, "CubFuenteB"))
        return goalKind(Role::Basin, {1, 2, 3, 4}, digitAfter(name, "CubFuenteB"), false, "basin-plain");
    if (has(name, "CuFuente") || has(name, "CubFuenteF")) {
        int colour = levels::colourOf(name);
        if (has(name, "CuFuenteG")) return goalKind(Role::ColourGoal, {1, 3}, colour, true, "goal-large");
        if (has(name, "CuFuenteH")) return goalKind(Role::ColourGoal, {1, 2}, colour, true, "goal-fountain");
        if (has(name, "CubFuenteF")) return goalKind(Role::ColourGoal, {1, 3, 5}, colour, true, "filter");
        // Reached only after the more specific goal names have failed, so a new variant needs its
        // test above this line.
        return goalKind(Role::ColourGoal, {1, 2, 3, 4}, colour, true, "goal-jet");
    }
    if (has(name, "LadrilloLateral")) return solid(true, "wall");
    if (has(name, "BloquePilars") || has(name, "BloqueTierraFijo") || has(name, "BloqueHFijo") ||
        has(name, "BloqueFijo"))
        return solid(false, "fixed");
    if (has(name, "PiedraFuente")) {
        Kind k;
        k.role = Role::StoneFountain;
        k.colour = 1;
        k.open = has(name, "PiedraFuente5Recta") ? sides({1, 3}) : sides({1, 2, 3, 4});
        k.liftable = true;
        k.shape = "stone-fountain";
        return k;
    }
    if (auto f = fountain(name)) return f;
    return channel(name);
}

int Board::at(int col, int row, int level) const {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.col == col && p.row == row && p.level == level) return static_cast<int>(i);
    }
    return -1;
}

// Uses the highest level rather than a count. The two agree only while stacks have no gaps, which
// fromSave ensures; an empty cell gives 0.
int Board::height(int col, int row) const {
    int h = 0;
    for (const Piece& p : pieces)
        if (p.col == col && p.row == row && p.level + 1 > h) h = p.level + 1;
    return h;
}

// The highest cell is at 60 for any size and larger boards grow downwards: index 0 is at -20, -40
// or -60 for sizes 5, 6 and 7.
float cellCoordinate(int boardSize, int index) { return 60.0f - kCellStep * static_cast<float>(boardSize - 1 - index); }
float levelHeight(int level) { return kGroundRoot + kLevelStep * static_cast<float>(level); }
// Rounds to the nearest level, so callers must check the remaining distance and reject negatives.
// Levels 0 and 1 stand at 3.95 and 11.87.
int levelOf(float rootY) { return static_cast<int>(std::lround((rootY - kGroundRoot) / kLevelStep)); }

Step stepOf(int side) {
    switch (side) {
        case 1: return {-1, 0};
        case 2: return {0, 1};
        case 3: return {1, 0};
        case 4: return {0, -1};
        default: return {0, 0};
    }
}

// Swaps 1 with 3 and 2 with 4: side 4 gives 5 % 4 + 1 = 2. Centre and drain have no opposite and
// return unchanged.
int facing(int side) { return side <= 4 && side >= 1 ? (side + 1) % 4 + 1 : side; }

namespace {

// The game screen's rule: the smallest x or z of the pieces decides the board size.
int sizeOf(const levels::Save& save) {
    float lowest = 0;
    for (std::size_t i = 0; i < save.size(); ++i) {
        lowest = std::min(lowest, save.positionx[i]);
        lowest = std::min(lowest, save.positionz[i]);
    }
    // The limits fall between the lowest cells of the three sizes, -20, -40 and -60. A save
    // without pieces gives 5.
    return lowest < -50 ? 7 : lowest < -30 ? 6 : 5;
}

// The template decides first; the stored code can only fix a liftable piece, never free a fixed
// one.
bool movableOf(const Kind& kind, std::string_view name, std::string_view code) {
    if (!kind.liftable) return false;
    levels::PieceFlags flags;
    levels::applyCode(levels::familyOf(name), code, flags);
    return !flags.esPiezaFija;
}

std::optional<int> gridIndex(float v, int size) {
    float f = (v - cellCoordinate(size, 0)) / kCellStep;
    int i = static_cast<int>(std::lround(f));
    // Allows 0.05 of a cell, one world unit. On a size 5 board 20.5 gives 2.025 and becomes index
    // 2, while 22 gives 2.1 and is refused.
    if (std::fabs(f - static_cast<float>(i)) > 0.05f || i < 0 || i >= size) return std::nullopt;
    return i;
}

}  // namespace

BoardResult fromSave(const levels::Save& save) {
    BoardResult r;
    Board b;
    b.size = sizeOf(save);
    for (std::size_t i = 0; i < save.size(); ++i) {
        const std::string& name = save.pieza[i];
        std::optional<Kind> kind = kindOf(name);
        if (!kind) {
            r.error = "piece " + std::to_string(i) + " \"" + name + "\" is not a piece the puzzle knows";
            return r;
        }
        auto col = gridIndex(save.positionx[i], b.size), row = gridIndex(save.positionz[i], b.size);
        int level = levelOf(save.positiony[i]);
        if (!col || !row || level < 0 || std::fabs(levelHeight(level) - save.positiony[i]) > 0.2f) {
            r.error = "piece " + std::to_string(i) + " \"" + name + "\" does not stand on a board cell";
            return r;
        }
        Piece p;
        p.name = name;
        p.code = std::string(save.codeAt(i));
        p.kind = *kind;
        p.col = *col, p.row = *row, p.level = level;
        p.movable = movableOf(*kind, name, p.code);
        // Runs before the push, so the piece is compared only with earlier ones and cannot match
        // itself.
        if (b.at(p.col, p.row, p.level) >= 0) {
            r.error = "piece " + std::to_string(i) + " \"" + name + "\" shares its place with another piece";
            return r;
        }
        b.pieces.push_back(std::move(p));
    }
    // Needs the full list, because a record may name an upper piece before the one beneath it.
    // Checking just the level below is enough, as that piece is checked in turn down to the
    // ground.
    for (const Piece& p : b.pieces)
        if (p.level > 0 && b.at(p.col, p.row, p.level - 1) < 0) {
            r.error = "\"" + p.name + "\" stands on nothing";
            return r;
        }
    r.board = std::move(b);
    return r;
}

// Positions are computed from cell and level, so small offsets accepted on loading come back as
// exact grid values.
levels::Save toSave(const Board& board, int level) {
    std::vector<levels::PieceEntry> entries;
    // Stored names are clone names, as the game's writer records them ("BloqueRecta(Clone)").
    for (const Piece& p : board.pieces)
        entries.push_back({p.name.ends_with("(Clone)") ? p.name : p.name + "(Clone)",
                           {cellCoordinate(board.size, p.col), levelHeight(p.level), cellCoordinate(board.size, p.row)},
                           p.code});
    return levels::buildRecord(entries, level);
}

}  // namespace puzzle
