// Water spread as timed arrivals in a small priority queue (ticks of 0.1 s).
#include "puzzle/water_model.h"

#include <algorithm>
#include <array>
#include <queue>

namespace puzzle {

namespace {

constexpr int kOutletDelay = 5;    // a filled piece shows its outlets after 0.5 s
constexpr int kCascadeDelay = 10;  // a cascade shows its exit 1 s after it is built
constexpr int kCloseCall = 2;      // arrivals of two colours this close are a matter of frames

// `side` is the way in to the receiving piece: 1 to 4 from a neighbour, 5 from a cascade, 6 from
// the piece directly above.
struct Arrival {
    int time;
    int piece;
    int side;
    int colour;
    // With std::greater this puts the earliest arrival on top of the queue. Arrivals at equal
    // times come out in no set order.
    bool operator>(const Arrival& o) const { return time > o.time; }
};

// Cell lookup: piece index by column, row and level.
class Grid {
public:
    explicit Grid(const Board& b) : size_(b.size) {
        cells_.fill(-1);
        for (std::size_t i = 0; i < b.pieces.size(); ++i) {
            const Piece& p = b.pieces[i];
            // The stride is 7 whatever the board size, so the size test is what keeps pieces
            // outside a smaller board from being found.
            if (b.inside(p.col, p.row) && p.level < kLevels) cells_[index(p.col, p.row, p.level)] = static_cast<int>(i);
        }
    }
    int at(int col, int row, int level) const {
        if (col < 0 || row < 0 || col >= size_ || row >= size_ || level < 0 || level >= kLevels) return -1;
        return cells_[index(col, row, level)];
    }
    // The highest piece of a cell below `level`, or -1.
    int topBelow(int col, int row, int level) const {
        // Looks downwards past empty levels, so a cascade from level 3 lands on a piece at level 0
        // if levels 2 and 1 are empty.
        for (int l = level - 1; l >= 0; --l)
            if (int i = at(col, row, l); i >= 0) return i;
        return -1;
    }

private:
    static constexpr int kLevels = 8;
    static int index(int col, int row, int level) { return (level * 7 + row) * 7 + col; }
    int size_;
    std::array<int, 7 * 7 * kLevels> cells_{};
};

// Roles not named here, fountains among them, take no water, so a source is never filled or
// coloured by another one.
bool accepts(const Kind& k, int side, int colour) {
    if (!k.open[side]) return false;
    if (k.role == Role::Basin || k.role == Role::ColourGoal) return colour == k.colour;
    return k.role == Role::Channel;
}

// An event loop over arrivals in order of time. A piece pours once, when it first fills, so loops
// of channels come to an end.
class Spread {
public:
    Spread(const Board& b, Flow& f) : board_(b), grid_(b), flow_(f) {}

    void run() {
        for (std::size_t i = 0; i < board_.pieces.size(); ++i) {
            const Piece& p = board_.pieces[i];
            // Inlet 0 matches no side, so a source pours from all its open sides. A stone fountain
            // makes no cascades and feeds just what stands directly beside or below it.
            if (p.kind.role == Role::Fountain) pour(static_cast<int>(i), 0, p.kind.colour, 0, true);
            if (p.kind.role == Role::StoneFountain) pour(static_cast<int>(i), 0, p.kind.colour, 0, false);
        }
        // -1 means dry, because 0 is a real time: a channel next to a fountain fills at 0.
        std::vector<int> filledAt(board_.pieces.size(), -1);
        while (!queue_.empty()) {
            Arrival a = queue_.top();
            queue_.pop();
            const Piece& p = board_.pieces[a.piece];
            if (!accepts(p.kind, a.side, a.colour)) continue;
            if (filledAt[a.piece] >= 0) {
                // A piece filled at 5 is contested by another colour arriving at 7, but not at 8.
                // The first colour stays in either case.
                if (flow_.colour[a.piece] != a.colour && a.time - filledAt[a.piece] <= kCloseCall)
                    flow_.contested[a.piece] = 1;
                continue;
            }
            filledAt[a.piece] = a.time;
            flow_.colour[a.piece] = static_cast<std::uint8_t>(a.colour);
            // A channel filled at 0 passes water to a neighbour at 5, or over a cascade at 5 + 10
            // = 15.
            pour(a.piece, a.side, a.colour, a.time + kOutletDelay, true);
        }
    }

private:
    // Shows the outlets of piece `i` (all open sides but `inlet`) at time `t`.
    void pour(int i, int inlet, int colour, int t, bool cascades) {
        const Piece& p = board_.pieces[i];
        for (int side = 1; side <= 4; ++side) {
            if (!p.kind.open[side] || side == inlet) continue;
            Step s = stepOf(side);
            int nc = p.col + s.dcol, nr = p.row + s.drow;
            // A piece at the same level stops a cascade even if it then refuses the water. Water
            // falls just where that place is empty, and is lost where nothing stands below.
            if (int n = grid_.at(nc, nr, p.level); n >= 0) {
                queue_.push({t, n, facing(side), colour});
            } else if (cascades) {
                if (int below = grid_.topBelow(nc, nr, p.level); below >= 0)
                    queue_.push({t + kCascadeDelay, below, 5, colour});
            }
        }
        // A piece filled from above through side 6 does not pour on through side 6.
        if (p.kind.open[6] && inlet != 6)
            if (int below = grid_.at(p.col, p.row, p.level - 1); below >= 0) queue_.push({t, below, 6, colour});
    }

    const Board& board_;
    Grid grid_;
    Flow& flow_;
    std::priority_queue<Arrival, std::vector<Arrival>, std::greater<Arrival>> queue_;
};

}  // namespace

bool Flow::anyContested() const {
    return std::any_of(contested.begin(), contested.end(), [](std::uint8_t c) { return c != 0; });
}

bool Flow::met(const Board& board, std::size_t piece) const {
    const Kind& k = board.pieces[piece].kind;
    // Dry pieces hold colour 0, so a goal without a colour would count as met while dry if 0 were
    // not ruled out.
    return k.goal && k.colour != 0 && colour[piece] == k.colour;
}

Flow settle(const Board& board) {
    Flow f;
    // Sized before the spread runs, because it writes to both vectors by piece index.
    f.colour.assign(board.pieces.size(), 0);
    f.contested.assign(board.pieces.size(), 0);
    Spread(board, f).run();
    for (std::size_t i = 0; i < board.pieces.size(); ++i) {
        if (!board.pieces[i].kind.goal) continue;
        ++f.goals;
        if (f.met(board, i)) ++f.goalsMet;
    }
    return f;
}

}  // namespace puzzle
