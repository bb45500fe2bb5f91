// The worlds' recipes and the reading of mechanics from a board.
#include "puzzle/curriculum.h"

#include <algorithm>
#include <set>

namespace puzzle {

int worldIndex(const std::string& name) {
    if (name == "EASY") return 0;
    if (name == "MEDIUM") return 1;
    if (name == "HARD") return 2;
    return -1;
}

int globalLevel(int world, int k) {
    static const int packs[] = {1, 2, 4};
    return 50 * (packs[world] - 1) + k;
}

namespace {

Recipe easy(int k) {
    Recipe r;
    r.size = 5;
    r.colours = 1;
    r.dress = (k / 10) % 2 ? "Piedra" : "Bloque";
    r.dressVariant = k % 6;
    const bool showcase = k % 10 == 0;
    if (k <= 5) {
        r.keyBlocks = 1, r.movesMin = 1, r.movesMax = 1, r.routeMin = 2, r.routeMax = 3;
    } else if (k <= 10) {
        r.keyBlocks = 2, r.movesMin = 2, r.movesMax = 2, r.routeMin = 3, r.routeMax = 3;
    } else if (k <= 20) {
        r.junction = true, r.keyBlocks = 2, r.movesMin = 2, r.movesMax = 3;
    } else if (k <= 30) {
        r.cross = true, r.junction = k > 25, r.chain = k > 27, r.keyBlocks = 2 + (k > 25), r.movesMin = 2,
        r.movesMax = 3, r.decoys = 1;
    } else if (k <= 40) {
        r.fountainHeight = 1, r.cross = k > 35, r.keyBlocks = 2 + (k > 34), r.movesMin = 2, r.movesMax = 3,
        r.decoys = 1 + (k > 37);
    } else {
        r.fountainHeight = k % 2, r.chain = k % 3 == 0, r.junction = k % 3 == 1, r.cross = true, r.keyBlocks = 3,
        r.movesMin = 3, r.movesMax = 3, r.decoys = 2;
    }
    if (k >= 21 && k <= 25) r.chain = k >= 24;
    if (k > 20) r.obstacles = k % 3 == 0;
    if (showcase && k > 5) {
        r.keyBlocks = 3, r.movesMin = 3, r.movesMax = 3, r.routeMin = 4, r.routeMax = 4;
        r.junction = k >= 20, r.cross = k >= 30;
    }
    return r;
}

Recipe medium(int k) {
    Recipe r;
    r.size = 6;
    r.colours = k <= 5 ? 1 : k <= 30 ? 2 : 3;
    r.dress = (k / 10) % 2 ? "Bloque" : "Piedra";
    r.dressVariant = (k + 2) % 6;
    r.routeMin = 2, r.routeMax = 4;
    r.keyBlocks = std::min(6, 3 + k / 12);
    r.movesMin = 3, r.movesMax = 6;
    r.decoys = 1 + k / 20;
    r.cross = k > 5;
    r.junction = k % 4 == 1;
    r.chain = k % 5 == 2;
    r.obstacles = k % 3 == 0;
    if (k > 10) r.fountainHeight = k <= 20 ? 2 : (k % 2 ? 3 : 2);
    if (k > 20) r.raisedRun = k % 3 != 0, r.drain = k % 3 == 1;
    if (k > 40) r.fountainHeight = 3;
    if (k % 10 == 0) r.keyBlocks = 5, r.routeMin = 3, r.routeMax = 4, r.decoys = 2;
    if (r.colours == 3) r.routeMin = 2, r.routeMax = 3;
    return r;
}

Recipe hard(int k) {
    Recipe r;
    r.size = 7;
    r.colours = k <= 10 ? 2 : k <= 30 ? 3 : 4;
    r.dress = k % 2 ? "Piedra" : "Bloque";
    r.dressVariant = (k + 4) % 6;
    r.routeMin = 3, r.routeMax = 4;
    r.keyBlocks = std::min(9, 6 + k / 15);
    r.movesMin = 6, r.movesMax = 10;
    r.decoys = 2 + k / 25;
    r.cross = true;
    r.junction = k % 3 == 1;
    r.chain = k % 4 == 2;
    r.obstacles = 1 + k % 2;
    r.fountainHeight = k % 3 == 0 ? 3 : 2;
    r.raisedRun = k % 2 == 0;
    r.drain = k % 4 == 0;
    r.colouredGoal = k > 10;
    r.stackedStart = k > 20 && k % 2 == 1;
    if (r.colours == 4) r.routeMin = 2, r.routeMax = 3;
    if (k % 10 == 0) r.keyBlocks += 1, r.decoys += 1;
    return r;
}

}  // namespace

Recipe recipeFor(int world, int k) {
    if (world == 0) return easy(k);
    if (world == 1) return medium(k);
    return hard(k);
}

std::vector<std::string> mechanicsOf(const Board& start, const Board& solution) {
    std::set<std::string> m;
    std::set<int> colours;
    std::vector<int> basinsOfColour(5, 0);
    for (std::size_t i = 0; i < solution.pieces.size(); ++i) {
        const Piece& p = solution.pieces[i];
        const Kind& k = p.kind;
        if (k.goal) colours.insert(k.colour), ++basinsOfColour[static_cast<std::size_t>(k.colour)];
        if (k.role == Role::Fountain && p.level > 0) m.insert("cascade " + std::to_string(p.level));
        if (k.role == Role::Channel && p.level > 0 && k.open[1] != k.open[3]) m.insert("stack");
        if (k.role == Role::Channel && p.level > 0) {
            // A raised run pours down when a side faces a lower cell.
            for (int side = 1; side <= 4; ++side) {
                if (!k.open[side]) continue;
                Step s = stepOf(side);
                int nc = p.col + s.dcol, nr = p.row + s.drow;
                if (!solution.inside(nc, nr)) continue;
                int h = solution.height(nc, nr);
                if (h > 0 && h <= p.level) m.insert("cascade " + std::to_string(p.level - h + 1));
            }
        }
        if (k.open[6]) m.insert("drain");
        if (k.open[5] && k.role == Role::Channel) m.insert("centre inlet");
        if (k.shape == "Te" || k.shape == "TeCentro") m.insert("T junction");
        if (k.shape == "Cruz" || k.shape == "CruzCentro") m.insert("cross");
        if (k.shape == "Curva1" || k.shape == "Curva3") m.insert("curve");
        if (k.shape == "Recta" || k.shape == "RectaCentro") m.insert("straight");
        if (k.role == Role::ColourGoal) m.insert("coloured goal");
        if (k.role == Role::StoneFountain) m.insert("stone fountain");
        if (k.role == Role::Solid && p.level == 0 && solution.height(p.col, p.row) == 1) m.insert("obstacle");
        if (p.movable && p.level > 0) m.insert("stack");
    }
    if (colours.size() > 1) m.insert(std::to_string(colours.size()) + " colours");
    for (int c = 1; c <= 4; ++c)
        if (basinsOfColour[static_cast<std::size_t>(c)] > 1) m.insert("two goals of a colour");
    // Decoys: movable blocks that stay where they are; parking: a block that starts on another.
    for (std::size_t i = 0; i < start.pieces.size() && i < solution.pieces.size(); ++i) {
        const Piece &a = start.pieces[i], &b = solution.pieces[i];
        if (a.movable && a.col == b.col && a.row == b.row && a.level == b.level) m.insert("decoy");
        if (a.movable && a.level > 0 && start.at(a.col, a.row, a.level - 1) >= 0 &&
            start.pieces[start.at(a.col, a.row, a.level - 1)].movable)
            m.insert("unstacking");
    }
    return {m.begin(), m.end()};
}

}  // namespace puzzle
