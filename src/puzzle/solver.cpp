// Breadth-first search over block arrangements, with the water model as the goal test.
#include "puzzle/solver.h"

#include <algorithm>
#include <array>
#include <deque>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "puzzle/water_model.h"

namespace puzzle {

namespace {

// Both arrays are indexed [column][row]. A height is the highest occupied level plus one, so it is
// also the level at which a dropped block comes to rest.
struct Heights {
    std::array<std::array<int, 7>, 7> h{};
    std::array<std::array<int, 7>, 7> top{};  // piece index at the top, -1 when empty
};

// Takes the maximum over the pieces, so their order in the board does not matter. The piece
// `without` is skipped, which gives the heights as they are while that block is lifted; a negative
// index leaves nobody out.
Heights heightsOf(const Board& b, int without) {
    Heights hs;
    for (auto& row : hs.top) row.fill(-1);
    for (std::size_t i = 0; i < b.pieces.size(); ++i) {
        if (static_cast<int>(i) == without) continue;
        const Piece& p = b.pieces[i];
        if (p.level + 1 > hs.h[p.col][p.row]) {
            hs.h[p.col][p.row] = p.level + 1;
            hs.top[p.col][p.row] = static_cast<int>(i);
        }
    }
    return hs;
}

// Neighbours off the board do not count as occupied, so an empty corner cell needs just its two
// inner neighbours to be empty.
bool isolated(const Board& b, const Heights& hs, int c, int r) {
    if (hs.h[c][r] != 0) return false;
    for (int side = 1; side <= 4; ++side) {
        Step s = stepOf(side);
        int nc = c + s.dcol, nr = r + s.drow;
        if (b.inside(nc, nr) && hs.h[nc][nr] != 0) return false;
    }
    return true;
}

bool covered(const Board& b, const Piece& p) { return b.at(p.col, p.row, p.level + 1) >= 0; }

// Groups of interchangeable blocks: same kind of piece, same stored code.
std::vector<int> groupsOf(const Board& b, const std::vector<int>& movable) {
    // Each block takes the group of the first earlier block it matches, or its own index when
    // there is none. Movable blocks A, B, A get groups 0, 1, 0.
    std::vector<int> group(movable.size());
    for (std::size_t i = 0; i < movable.size(); ++i) {
        group[i] = static_cast<int>(i);
        for (std::size_t j = 0; j < i; ++j) {
            const Piece &a = b.pieces[movable[i]], &o = b.pieces[movable[j]];
            if (a.name == o.name && a.code == o.code) {
                group[i] = group[j];
                break;
            }
        }
    }
    return group;
}

using Key = std::string;

std::uint8_t placeOf(const Piece& p) { return static_cast<std::uint8_t>((p.level * 7 + p.row) * 7 + p.col); }

// Sorting by group and then by place gives the same key when two interchangeable blocks swap
// places. With groups 0, 1, 0 at places 30, 5, 12 the entries sort to (0,12), (0,30), (1,5), and
// the key is 12, 30, 5. The group numbers can stay out of the key because group sizes are fixed
// for a whole search.
Key keyOf(const Board& b, const std::vector<int>& movable, const std::vector<int>& group) {
    // Sorted places within each group, groups in order.
    std::vector<std::pair<int, std::uint8_t>> entries;
    entries.reserve(movable.size());
    for (std::size_t i = 0; i < movable.size(); ++i) entries.push_back({group[i], placeOf(b.pieces[movable[i]])});
    std::sort(entries.begin(), entries.end());
    Key k;
    k.reserve(entries.size());
    for (auto& e : entries) k.push_back(static_cast<char>(e.second));
    return k;
}

// `places` follows the order of `movable`, not the sorted order of the key, so the identity of a
// block survives and a path of moves can name it. `parent` is an index because the node vector
// reallocates as it grows; the start has -1 and an empty move.
struct Node {
    std::vector<std::uint8_t> places;  // per movable block
    int parent;
    Move move;
    int depth;
};

// Writes the places of the movable blocks and leaves the other pieces alone, so one working board
// can serve for all nodes. Place 66 unpacks to column 66 % 7 = 3, row 66 / 7 % 7 = 2 and level 66
// / 49 = 1.
void load(Board& b, const std::vector<int>& movable, const std::vector<std::uint8_t>& places) {
    for (std::size_t i = 0; i < movable.size(); ++i) {
        Piece& p = b.pieces[movable[i]];
        p.col = places[i] % 7;
        p.row = places[i] / 7 % 7;
        p.level = places[i] / 49;
    }
}

std::vector<std::uint8_t> placesOf(const Board& b, const std::vector<int>& movable) {
    std::vector<std::uint8_t> out;
    for (int i : movable) out.push_back(placeOf(b.pieces[i]));
    return out;
}

}  // namespace

namespace {

// Every drop of every uncovered movable block; with `collapseParking`, empty cells with no
// occupied neighbour are offered once (the first of them) instead of each.
std::vector<Move> movesOf(const Board& b, bool collapseParking) {
    std::vector<Move> out;
    for (std::size_t i = 0; i < b.pieces.size(); ++i) {
        const Piece& p = b.pieces[i];
        if (!p.movable || covered(b, p)) continue;
        // The lifted block must not count as a neighbour of the cells around it, or the parking
        // test would see it as still standing there.
        Heights hs = heightsOf(b, static_cast<int>(i));
        bool parked = false;
        for (int c = 0; c < b.size; ++c)
            for (int r = 0; r < b.size; ++r) {
                if (c == p.col && r == p.row) continue;
                int level = hs.h[c][r];
                // The drop level equals the stack height, so a stack of six still takes a block at
                // level 6 and a stack of seven takes none.
                if (level > kMaxDropLevel) continue;
                if (int t = hs.top[c][r]; t >= 0 && b.pieces[t].kind.refusesDrop) continue;
                if (collapseParking && isolated(b, hs, c, r)) {
                    // A block that already stands alone gets no parking move, since that would
                    // swap one lonely cell for another. Other blocks get one each.
                    if (parked || isolated(b, hs, p.col, p.row)) continue;
                    parked = true;
                }
                out.push_back({static_cast<int>(i), p.col, p.row, p.level, c, r, level});
            }
    }
    return out;
}

}  // namespace

std::vector<Move> legalMoves(const Board& b) { return movesOf(b, false); }

std::vector<Move> movesNearPieces(const Board& b) { return movesOf(b, true); }

int movesLowerBound(const Board& b) {
    const int n = b.size;
    std::array<char, 49> carrier{}, blocked{};
    // A piece of any role but Solid, at any level of the cell, makes the cell free to enter in the
    // search below.
    for (const Piece& p : b.pieces)
        if (p.kind.role != Role::Solid) carrier[static_cast<std::size_t>(p.row * 7 + p.col)] = 1;
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            int h = b.height(c, r);
            int top = h > 0 ? b.at(c, r, h - 1) : -1;
            // A cell whose top piece refuses drops and which holds no carrier cannot be given one
            // by a drop, so chains have to go round it.
            if (top >= 0 && b.pieces[top].kind.refusesDrop && !carrier[static_cast<std::size_t>(r * 7 + c)])
                blocked[static_cast<std::size_t>(r * 7 + c)] = 1;
        }
    int total = 0;
    for (int colour = 1; colour <= 4; ++colour) {
        std::vector<int> sources, goals;
        bool movableSource = false;
        for (const Piece& p : b.pieces) {
            const bool source = p.kind.role == Role::Fountain || p.kind.role == Role::StoneFountain;
            if (source && p.kind.colour == colour) {
                if (p.movable) movableSource = true;
                sources.push_back(p.row * 7 + p.col);
            }
            if (p.kind.goal && p.kind.colour == colour) goals.push_back(p.row * 7 + p.col);
        }
        // A movable source could start the chain from another cell, so distances from where it
        // stands now would bound nothing. Such a colour adds 0.
        if (goals.empty() || sources.empty() || movableSource) continue;
        // 0-1 search over cells: entering a cell without any water-carrying piece costs a move.
        std::array<int, 49> dist;
        // The large value marks cells not reached. Real distances stay far below it, as a path
        // enters at most 48 further cells.
        dist.fill(1 << 20);
        std::deque<int> q;
        for (int s : sources) {
            dist[static_cast<std::size_t>(s)] = 0;
            q.push_front(s);
        }
        while (!q.empty()) {
            int cell = q.front();
            q.pop_front();
            int c = cell % 7, r = cell / 7;
            for (int side = 1; side <= 4; ++side) {
                Step st = stepOf(side);
                int nc = c + st.dcol, nr = r + st.drow;
                if (!b.inside(nc, nr)) continue;
                const std::size_t ni = static_cast<std::size_t>(nr * 7 + nc);
                if (blocked[ni]) continue;
                // On an otherwise empty board, a source at column 0 and a goal basin at column 3
                // of the same row cost 1 + 1 + 0 = 2: two bare cells, then the basin's own.
                int cost = carrier[ni] ? 0 : 1;
                if (dist[static_cast<std::size_t>(cell)] + cost < dist[ni]) {
                    dist[ni] = dist[static_cast<std::size_t>(cell)] + cost;
                    // Free steps go to the front and paid ones to the back, which keeps the queue
                    // in order of distance. A cell is queued again just when its distance drops,
                    // so the loop ends.
                    if (cost == 0) q.push_front(static_cast<int>(ni));
                    else q.push_back(static_cast<int>(ni));
                }
            }
        }
        int worst = 0;
        // Chains to several goals of one colour can share cells, so the farthest goal counts
        // rather than the sum: goals at distances 2 and 3 prove 3 moves, not 5.
        for (int g : goals) worst = std::max(worst, dist[static_cast<std::size_t>(g)]);
        // A colour with an unreached goal is left out of the total.
        if (worst < (1 << 20)) total += worst;
    }
    return total;
}

// Checks nothing and ignores the `from` fields; the caller has to pass a move generated for this
// board.
void apply(Board& b, const Move& m) {
    Piece& p = b.pieces[m.piece];
    p.col = m.toCol, p.row = m.toRow, p.level = m.toLevel;
}

// `nodes` is both the queue, read at `head`, and the tree from which the path is rebuilt.
// Arrangements are tested when they are generated, not when they are taken from the queue, so a
// solution shows up while its parent level is being expanded.
Solution solve(const Board& start, SolveLimits limits) {
    Solution s;
    Board work = start;
    std::vector<int> movable;
    for (std::size_t i = 0; i < start.pieces.size(); ++i)
        if (start.pieces[i].movable) movable.push_back(static_cast<int>(i));
    s.movableBlocks = static_cast<int>(movable.size());
    const std::vector<int> group = groupsOf(start, movable);
    s.branching = static_cast<int>(legalMoves(start).size());
    const auto next = [&](const Board& b) { return limits.parkingShortcut ? movesNearPieces(b) : legalMoves(b); };
    s.solvedAtStart = settle(start).solved();
    if (s.solvedAtStart) {
        s.fewestMoves = 0;
        s.solvedArrangements = 1;
        return s;
    }
    std::vector<Node> nodes;
    std::unordered_set<Key> seen;
    nodes.push_back({placesOf(start, movable), -1, {}, 0});
    seen.insert(keyOf(start, movable, group));
    std::size_t head = 0;
    int foundAt = -1;
    int dropDepth = 1 << 20;   // depth of the shallowest arrangement not kept
    int expanded = -1;         // deepest level whose arrangements were all expanded
    while (head < nodes.size()) {
        const int depth = nodes[head].depth;
        // Nodes stand in order of depth, so meeting the first one of depth d means that the kept
        // nodes of depth d - 1 are done.
        if (depth - 1 > expanded) expanded = depth - 1;
        // The level that found a solution is finished first, so that the other solved arrangements
        // at the same depth are counted.
        if (foundAt >= 0 && depth >= foundAt) break;
        if (depth >= limits.maxDepth) break;
        // `seen` also grows through arrangements that are not kept, so it needs its own bound:
        // 3,200,000 with the default limits.
        if (seen.size() > limits.maxStates * 8) {  // the tested arrangements are bounded too
            dropDepth = std::min(dropDepth, depth + 1);
            break;
        }
        load(work, movable, nodes[head].places);
        for (const Move& m : next(work)) {
            Board& b = work;
            apply(b, m);
            Key k = keyOf(b, movable, group);
            // Inserting the key before running the water model means that an arrangement reached
            // by several routes is settled once.
            if (seen.insert(k).second) {
                const bool solved = settle(b).solved();
                if (solved) {
                    if (foundAt < 0) {
                        foundAt = depth + 1;
                        std::vector<Move> path{m};
                        // Walks from the node being expanded up to the start, whose own move is
                        // empty and is left out, and then reverses the collected moves.
                        for (int n = static_cast<int>(head); nodes[n].parent >= 0; n = nodes[n].parent)
                            path.push_back(nodes[n].move);
                        std::reverse(path.begin(), path.end());
                        s.moves = path;
                    }
                    if (depth + 1 == foundAt) ++s.solvedArrangements;
                } else if (nodes.size() < limits.maxStates) {
                    nodes.push_back({placesOf(b, movable), static_cast<int>(head), m, depth + 1});
                } else {
                    // This arrangement was itself tested, but its successors will not be, so the
                    // proof can reach its depth and no further.
                    dropDepth = std::min(dropDepth, depth + 1);
                }
            }
            // Puts the lifted block back before the next move, which was generated for the node's
            // arrangement.
            load(work, movable, nodes[head].places);
        }
        ++head;
    }
    if (head >= nodes.size()) expanded = limits.maxDepth;  // nothing left: every level searched
    s.states = seen.size();
    s.fewestMoves = foundAt;
    // Arrangements of up to `expanded + 1` moves were all tested, unless some were not kept.
    s.provenDepth = std::min(expanded + 1, dropDepth);
    // With a solution at 4 moves and nothing dropped, the loop stops at the first node of depth 4
    // with `expanded` at 3. The proven depth of 4 is cut to 3 here, which is just enough for
    // `exact`.
    if (foundAt >= 0) s.provenDepth = std::min(s.provenDepth, foundAt - 1);
    // With the shortcut only the first move is proven: a block on an empty cell with no occupied
    // neighbour touches no water, so which such cell a last move takes changes nothing; earlier
    // moves decide where later blocks can go, and there the shortcut can miss the fewest.
    if (limits.parkingShortcut) s.provenDepth = std::min(s.provenDepth, 1);
    s.exact = foundAt >= 0 && s.provenDepth >= foundAt - 1;
    // Without an exact result, the searched depth and the chain bound are independent, so the
    // larger one holds.
    s.lowerBound = s.exact ? foundAt : std::max(s.provenDepth + 1, movesLowerBound(start));
    return s;
}

}  // namespace puzzle
