// The worlds' recipes and the reading of mechanics from a board.
#include "puzzle/curriculum.h"

#include <algorithm>
#include <set>

#include "puzzle/water_model.h"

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

// EASY brings one element at a time, each first on a board that is about it: straights and
// curves (1-10), a fixed obstacle in the water's way (11), the T junction (15), a basin in the
// middle of a route (21), decoys (25), the cross (31), a first cascade onto a centre inlet (38).
// One colour throughout.
struct EasyStep {
    int from;                       // first level of the step
    std::vector<std::string> adds;  // what it brings
};
const EasyStep kEasySteps[] = {
    {1, {"straight", "curve"}},
    {11, {"obstacle"}},
    {15, {"T junction", "two goals of a colour"}},
    {21, {"chain of basins"}},
    {25, {"decoy"}},
    {31, {"cross"}},
    {38, {"cascade 1", "centre inlet"}},
};

Recipe easy(int k) {
    Recipe r;
    r.size = 5;
    r.colours = 1;
    r.dress = (k / 10) % 2 ? "Piedra" : "Bloque";
    r.dressVariant = k % 6;
    r.looseRouteBlocks = k >= 25;
    const EasyStep* step = nullptr;
    for (const EasyStep& s : kEasySteps)
        if (k >= s.from) {
            step = &s;
            r.allows.insert(r.allows.end(), s.adds.begin(), s.adds.end());
        }
    const bool first = k == step->from && k > 1;
    if (first) r.needs.push_back(step->adds.front());
    if (k <= 5) {
        r.keyBlocks = 1, r.movesMin = 1, r.movesMax = 1, r.routeMin = 2, r.routeMax = 3;
    } else {
        r.keyBlocks = 2, r.movesMin = 2, r.movesMax = k < 10 ? 2 : 3, r.routeMin = 2, r.routeMax = 3;
    }
    r.obstacles = k >= 11 && (k <= 14 || k % 3 == 0);
    r.obstacleAhead = k == 11;
    r.junction = k >= 15 && (k <= 20 || k % 3 == 1);
    r.chain = k >= 21 && (k <= 24 || k % 3 == 2);
    r.decoys = k >= 25 ? 1 + (k >= 40) : 0;
    r.decoyKinds = k >= 38 ? 7 : k >= 31 ? 5 : 4;
    r.cross = k >= 31 && (k <= 37 || k % 2 == 0);
    r.fountainHeight = k >= 38 && (k <= 42 || k % 2 == 1);
    if (k >= 26) r.keyBlocks = 2 + (k >= 33), r.movesMin = 2 + (k >= 41), r.movesMax = 3, r.routeMax = 3 + (k >= 33);
    // A level that brings an element is about it: the new piece is one to place, little else.
    if (first) {
        r.featureKey = true, r.movesMax = 2;
        r.obstacles = k == 11, r.junction = k == 15, r.chain = k == 21, r.decoys = k == 25, r.cross = k == 31;
        r.fountainHeight = k == 38;
    }
    if (k % 10 == 0) r.keyBlocks = 3, r.movesMin = 3, r.movesMax = 3, r.routeMin = 3, r.routeMax = 4;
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
    // A few levels pour colour 1 from a stone fountain, a few feed one centre inlet from two
    // raised fountains.
    for (int at : {7, 12, 24, 34, 43})
        if (k == at) r.stoneFountain = true, r.needs = {"stone fountain"};
    for (int at : {14, 19, 27, 37})
        if (k == at) r.doubleFeed = true, r.needs = {"centre inlet fed twice"};
    return r;
}

}  // namespace

Recipe recipeFor(int world, int k) {
    if (world == 0) return easy(k);
    if (world == 1) return medium(k);
    return hard(k);
}

namespace {

// Wet pieces around `piece` that meet it through an opening of both at its level.
int wetNeighbours(const Board& b, const Flow& f, const Piece& p) {
    int n = 0;
    for (int side = 1; side <= 4; ++side) {
        if (!p.kind.open[side]) continue;
        Step s = stepOf(side);
        const int o = b.at(p.col + s.dcol, p.row + s.drow, p.level);
        if (o >= 0 && f.colour[static_cast<std::size_t>(o)] != 0 && b.pieces[static_cast<std::size_t>(o)].kind.open[facing(side)])
            ++n;
    }
    return n;
}

// Wet pieces standing higher on the cells around `piece` and pouring towards it: each drops its
// water onto the piece's centre, which is the top of its cell.
int cascadesOnto(const Board& b, const Flow& f, const Piece& p) {
    if (b.height(p.col, p.row) != p.level + 1) return 0;
    int n = 0;
    for (int side = 1; side <= 4; ++side) {
        Step s = stepOf(side);
        const int c = p.col + s.dcol, r = p.row + s.drow;
        if (!b.inside(c, r)) continue;
        for (int level = p.level + 1; level < b.height(c, r); ++level) {
            const int o = b.at(c, r, level);
            if (o < 0 || (f.colour[static_cast<std::size_t>(o)] == 0 && b.pieces[static_cast<std::size_t>(o)].kind.role != Role::Fountain))
                continue;
            if (b.pieces[static_cast<std::size_t>(o)].kind.open[facing(side)] && b.at(p.col, p.row, level) < 0) ++n;
        }
    }
    return n;
}

}  // namespace

std::vector<std::string> mechanicsOf(const Board& start, const Board& solution) {
    std::set<std::string> m;
    const Flow flow = settle(solution);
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
        // A goal with water going in and out: a basin in the middle of a route.
        if (k.goal && flow.met(solution, i) && wetNeighbours(solution, flow, p) >= 2) m.insert("chain of basins");
        if (k.open[5] && k.role == Role::Channel && flow.colour[i] != 0 && cascadesOnto(solution, flow, p) >= 2)
            m.insert("centre inlet fed twice");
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
