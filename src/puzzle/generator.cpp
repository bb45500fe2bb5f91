// Level generation: routes, then scrambling, then the solver's verdict.
#include "puzzle/generator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <initializer_list>

#include "puzzle/curriculum.h"
#include "puzzle/water_model.h"

namespace puzzle {

// Turns a recipe and a seed into a level by working backwards from a solved board. generate() has
// a Builder lay routes, fountains and goals, makes some channel blocks movable as keys, and lets
// settle() confirm that the water arrives. A copy is then scrambled into the start, both boards
// get the same decoys, and the solver's figures decide whether the level is kept. A failed stage
// drops the attempt, and the next one takes a fresh Builder but the same running Random, so adding
// or reordering a draw changes what a seed yields. Keys, moves and both boards refer to pieces by
// index, so pieces must keep their order.
std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

namespace {

struct Cell {
    int col, row, level;
};

// Good for one board: build() adds to the members and takes nothing back, so after a false the
// half-laid board has to be thrown away. The recipe and the random source are held by reference
// and must outlive the object.
class Builder {
public:
    Builder(const Recipe& r, Random& rnd) : r_(r), rnd_(rnd) {
        b_.size = r.size;
        reserved_.assign(static_cast<std::size_t>(r.size * r.size), 0);
    }

    // Routes come first because obstacles need the cells they leave and the turn that walk()
    // records. markSize() comes last, as it looks at where all the other pieces ended up.
    bool build() {
        for (int c = 1; c <= r_.colours; ++c)
            if (!(r_.doubleFeed && c == raisedColour() ? doubleFedRoute(c) : route(c))) return false;
        for (int i = 0; i < r_.obstacles; ++i)
            if (!obstacle(i == 0 && r_.obstacleAhead)) return false;
        markSize();
        return true;
    }

    Board& board() { return b_; }
    std::vector<int>& keys() { return keys_; }
    std::vector<std::string>& mechanics() { return mech_; }

private:
    // Used to choose where a route starts. The reserved margin keeps a new fountain from standing
    // directly beside an earlier route.
    bool freeCell(int c, int r) const { return b_.inside(c, r) && b_.height(c, r) == 0 && !reserved(c, r); }
    bool reserved(int c, int r) const { return reserved_[static_cast<std::size_t>(r * r_.size + c)] != 0; }
    // Marks the cell and its four side neighbours, not the diagonals. On a board of size 5,
    // reserve(0, 0) sets indices 0, 1 and 5; the inside() test drops the neighbours off the board.
    void reserve(int c, int r) {
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr)
                if (b_.inside(c + dc, r + dr) && (dc == 0 || dr == 0))
                    reserved_[static_cast<std::size_t>((r + dr) * r_.size + c + dc)] = 1;
    }

    // `name` must be one that kindOf() knows, since the result is dereferenced unchecked. A piece
    // is movable when its kind can be lifted and its code does not set the fixed flag, so the code
    // decides more than looks. The returned index holds as long as no earlier piece is erased.
    int add(const std::string& name, const std::string& code, int col, int row, int level) {
        Piece p;
        p.name = name;
        p.code = code;
        p.kind = *kindOf(name);
        p.col = col, p.row = row, p.level = level;
        levels::PieceFlags flags;
        levels::applyCode(levels::familyOf(name), code, flags);
        p.movable = p.kind.liftable && !flags.esPiezaFija;
        b_.pieces.push_back(std::move(p));
        return static_cast<int>(b_.pieces.size()) - 1;
    }

    // The dress shifts the choice by one, so the same variant gives different blocks: variant 3 is
    // "BloquePilars" with "Bloque" and wraps round to "BloqueFijo" with "Piedra". The variant must
    // not be negative, here and in the tables below.
    std::string fixedName() const {
        static const char* names[] = {"BloqueFijo", "BloqueHFijo", "BloqueTierraFijo", "BloquePilars"};
        return names[(r_.dressVariant + (r_.dress == "Piedra" ? 1 : 0)) % 4];
    }
    std::string fixedCode() const {
        static const char* codes[] = {"4", "2", "3", "Y", "5", "6"};
        return codes[r_.dressVariant % 6];
    }
    // `pattern` is a char and is appended as a letter: variant 1, colour 2 and 'a' give
    // "Tierra2a".
    std::string fountainName(int colour, char pattern) const {
        static const char* dresses[] = {"Hierba", "Tierra", "Bloque", "LadrilloFuente"};
        return std::string(dresses[r_.dressVariant % 4]) + std::to_string(colour) + pattern;
    }
    // Variant 4 gives "A" to a movable block (4 % 3 = 1) and "3" to a fixed one (4 % 6 = 4).
    // generate() repeats the movable rule when it turns a laid block into a key, so both places
    // must change together.
    std::string channelCode(bool movable) const {
        if (movable) return r_.dressVariant % 3 == 1 ? "A" : r_.dressVariant % 3 == 2 ? "B" : "N";
        static const char* codes[] = {"Y", "4", "2", "5", "3", "7"};
        return codes[r_.dressVariant % 6];
    }

    // Fills the levels below `level` where nothing stands yet; level 0 adds nothing.
    void support(int c, int r, int level) {
        for (int l = 0; l < level; ++l)
            if (b_.at(c, r, l) < 0) add(fixedName(), fixedCode(), c, r, l);
    }

    // The channel shape that joins `entry` to `exit` (and `extra` when not 0).
    std::string shapeFor(int entry, int exit, int extra = 0) {
        // True when every side in use is among the shape's open sides; a side of 0 means unused.
        // Sides 1 and 3 lie at -x and +x, 4 and 2 at -z and +z, and 5 is the centre, fed from
        // above.
        auto need = [&](std::initializer_list<int> open) {
            for (int s : {entry, exit, extra})
                if (s != 0 && std::find(open.begin(), open.end(), s) == open.end()) return false;
            return true;
        };
        // Shapes are tried from the fewest openings up, so the first fit has no needless one.
        // Entry 1 with exit 2 gives "Curva1"; entry 4 with exit 3 fits nothing before "Cruz".
        if (entry == 5) {
            if (need({1, 3, 5})) return "RectaCentro";
            if (need({1, 2, 3, 5})) return "TeCentro";
            return "CruzCentro";
        }
        if (need({1, 3})) return "Recta";
        if (need({1, 2})) return "Curva1";
        if (need({2, 3})) return "Curva3";
        if (need({1, 2, 3})) return "Te";
        return "Cruz";
    }

    int channel(const std::string& shape, int c, int r, int level, bool key) {
        // The draw stands before the recipe test, so switching looseRouteBlocks does not shift the
        // random sequence at this point. A loose block is movable but not a key, though generate()
        // may still pick it as one.
        bool movable = key || (rnd_.chance(15) && r_.looseRouteBlocks);
        int i = add(r_.dress + shape, channelCode(movable), c, r, level);
        if (key) keys_.push_back(i);
        return i;
    }

    // One route of colour `colour` from its fountain to its basin.
    bool route(int colour) {
        const int n = r_.size;
        int fc = -1, fr = -1;
        for (int tries = 0; tries < 40; ++tries) {
            // Columns stop at n - 4, so 0 or 1 on a board of size 5, which leaves room towards +x.
            // The cell at c + 1 must be free too, because walk() begins there.
            int c = rnd_.below(std::max(1, n - 3)), r = rnd_.below(n);
            if (freeCell(c, r) && freeCell(c + 1, r)) {
                fc = c, fr = r;
                break;
            }
        }
        if (fc < 0) return false;
        const bool stone = r_.stoneFountain && colour == 1;
        const bool raised = r_.raisedRun && colour == raisedColour();
        // A raised run needs at least level 1, even when the recipe gives a fountain height of 0.
        // Colours other than the raised one stay on the ground.
        const int fountainLevel = colour == raisedColour() ? std::max(r_.fountainHeight, raised ? 1 : 0) : 0;
        support(fc, fr, fountainLevel);
        if (stone)
            add(rnd_.chance(50) ? "PiedraFuente5" : "PiedraFuente5Recta", stoneCode(), fc, fr, 0);
        else
            add(fountainName(colour, 'a'), fountainLevel > 0 || r_.dressVariant % 2 ? "4" : "N", fc, fr, fountainLevel);
        reserve(fc, fr);
        // A level 1 fountain that feeds a raised run has no fall of its own; walk() records the
        // cascade where that run ends.
        if (fountainLevel > 1 || (fountainLevel == 1 && !raised)) mech_.push_back("cascade " + std::to_string(fountainLevel));

        const int level = raised ? fountainLevel : 0;
        const int raisedLeft = raised ? rnd_.between(1, 2) : 0;
        const int length = rnd_.between(r_.routeMin, r_.routeMax);
        // A fountain at level 2 without a raised run starts the walk at level 0 through the
        // centre, side 5. With a raised run both levels are equal and the water enters at side 1.
        return walk(colour, fc + 1, fr, level, level < fountainLevel ? 5 : 1, raisedLeft, length);
    }

    // The colour that stands raised: colour 1, or colour 2 when colour 1 pours from a stone
    // fountain (which stands on the ground: it has no cascades).
    int raisedColour() const { return r_.stoneFountain && r_.colours > 1 ? 2 : r_.stoneFountain ? 0 : 1; }

    std::string stoneCode() const {
        static const char* codes[] = {"Y", "2", "4", "6", "8", "C"};
        return codes[r_.dressVariant % 6];
    }

    // Two fountains of `colour` raised on either side of one centre inlet, both cascading onto
    // it; the water goes on along +z from there.
    bool doubleFedRoute(int colour) {
        const int n = r_.size, height = std::max(1, r_.fountainHeight);
        for (int tries = 0; tries < 40; ++tries) {
            // The ranges keep c - 1, c + 1 and r + 1 on the board: two fountains and the way out
            // along +z need these cells.
            const int c = rnd_.between(1, n - 2), r = rnd_.below(n - 1);
            if (!freeCell(c - 1, r) || !freeCell(c, r) || !freeCell(c + 1, r) || !freeCell(c, r + 1)) continue;
            for (int side : {-1, 1}) {
                support(c + side, r, height);
                add(fountainName(colour, side < 0 ? 'a' : 'b'), "4", c + side, r, height);
                reserve(c + side, r);
            }
            if (b_.inside(c + 2, r)) reserve(c + 2, r);
            mech_.push_back("centre inlet fed twice");
            // Fountains stand on both x sides of the inlet, so the first step may not pick its
            // exit by chance.
            forcedExit_ = 2;
            return walk(colour, c, r, 0, 5, 0, rnd_.between(r_.routeMin, r_.routeMax));
        }
        return false;
    }

    // The route on from cell (c, r) at `level`, entered at side `entry`, to its goal.
    bool walk(int colour, int c, int r, int level, int entry, int raisedLeft, int length) {
        bool chained = false, split = false, drained = false;
        // Each turn needs an empty cell and fills it, so the loop must end, either at a goal or
        // with false when the way is blocked.
        for (int step = 0;; ++step) {
            if (!b_.inside(c, r) || b_.height(c, r) > 0 || (reserved(c, r) && step > 0 && false)) return false;
            if (b_.height(c, r) != 0) return false;
            // Goals stand on the ground, so a raised run may go past `length`. With length 2 on
            // the ground, steps 0 and 1 lay blocks and step 2 sets the goal.
            const bool last = step >= length && level == 0;
            if (last) {
                placeGoal(colour, c, r, entry);
                reserve(c, r);
                return true;
            }
            // The way on: +x mostly, +z now and then, -x after a +z.
            int exit = 3;
            // From here on later choices overwrite earlier ones, so the order of these tests
            // matters. Random turns need level 0, which keeps a raised run straight along +x.
            if (level == 0 && step > 0 && rnd_.chance(35) && entry != 2) exit = 2;
            if (entry == 3) exit = rnd_.chance(50) ? 1 : 2;
            if (entry == 4 || entry == 2) exit = rnd_.chance(50) ? 3 : 1;
            if (entry == 2 && !r_.cross) exit = rnd_.chance(50) ? 3 : 1;
            if (r_.cross && level == 0 && entry != 4 && step > 0 && rnd_.chance(30) && exit != 2) exit = 4;
            // exchange() clears the forced exit as it reads it, so it binds a single step.
            if (forcedExit_ != 0) exit = std::exchange(forcedExit_, 0);
            // In shapeFor() only the crosses open on side 4. Without them a turn to +z works only
            // straight into the goal, which was handled above; a double-fed route then needs a
            // length of at most 1.
            if (entry == 4 && !r_.cross) return false;
            Step s = stepOf(exit);
            int nc = c + s.dcol, nr = r + s.drow;
            // A blocked way gets one second chance, +x. That is no use when the water came from
            // there (entry 3).
            if (!b_.inside(nc, nr) || b_.height(nc, nr) != 0) {
                exit = 3, s = stepOf(3), nc = c + 1, nr = r;
                if (entry == 3 || !b_.inside(nc, nr) || b_.height(nc, nr) != 0) return false;
            }
            support(c, r, level);
            reserve(c, r);
            int nextLevel = level, nextEntry = facing(exit);
            // Counts down one raised block per step. With raisedLeft 2 the first block goes on at
            // the same level and the second ends the run, so the next cell is entered from above
            // at level 0.
            if (level > 0 && --raisedLeft <= 0 && (exit == 1 || exit == 3)) {
                if (r_.drain && !drained && entry != 5) {
                    // The run ends in a drain block on a fixed drain block; the lower one goes on.
                    int lower = b_.at(c, r, level - 1);
                    // support() has just put this block on an empty cell, so it is the last piece
                    // and erasing it shifts no index held in keys_.
                    if (lower >= 0) b_.pieces.erase(b_.pieces.begin() + lower);
                    add(r_.dress + "RectaSexta", channelCode(false), c, r, level - 1);
                    channel("RectaSexta", c, r, level, true);
                    drained = true;
                    mech_.push_back("drain");
                    // The water leaves through the lower block, so the next cell is entered from
                    // the side, one level down. `continue` skips the placing below, since both
                    // blocks of this cell already stand.
                    level -= 1;
                    c = nc, r = nr, entry = facing(exit);
                    continue;
                }
                nextLevel = 0, nextEntry = 5;
                mech_.push_back("cascade " + std::to_string(level));
            }
            const bool canChain = r_.chain && !chained && level == 0 && step > 0 && entry != 5;
            // A T opens on sides 1, 2 and 3, so a split needs a straight run along +x and an empty
            // cell at r + 1 for the second goal. When a chain basin is possible in the same step
            // it goes first, and the split waits for a later one.
            const bool canSplit = r_.junction && !split && level == 0 && entry == 1 && exit == 3 &&
                                  b_.inside(c, r + 1) && b_.height(c, r + 1) == 0 && step > 0;
            if (canChain) {
                add("CubaFuente" + std::to_string(colour), "N", c, r, 0);
                chained = true;
                mech_.push_back("chain of basins");
            } else if (canSplit) {
                channel("Te", c, r, level, rnd_.chance(50) || r_.featureKey);
                placeGoal(colour, c, r + 1, 4);
                reserve(c, r + 1);
                split = true;
                mech_.push_back("T junction");
            } else {
                const std::string shape = shapeFor(entry, exit);
                if (shape.find("Cruz") != std::string::npos) mech_.push_back("cross");
                if (shape.find("Curva") != std::string::npos) mech_.push_back("curve");
                if (entry == 5) mech_.push_back("centre inlet");
                if (level > 0) mech_.push_back("stack");
                // With featureKey, centre inlets and crosses become keys here; the T is handled in
                // its own branch.
                const bool feature = entry == 5 || shape.find("Cruz") != std::string::npos;
                channel(shape, c, r, level, r_.featureKey && feature);
                // Kept from the first such turn of any route, for the obstacle that stands ahead.
                if (exit == 2 && entry == 1 && level == 0 && turnCol_ < 0) turnCol_ = c, turnRow_ = r;
            }
            c = nc, r = nr, level = nextLevel, entry = nextEntry;
        }
    }

    void placeGoal(int colour, int c, int r, int entry) {
        // Coloured goals are used when the water comes in along x. The draw leaves some goals as
        // plain basins even when the recipe asks for colours, and showsWhatItShould() can then
        // turn the board down.
        if (r_.colouredGoal && (entry == 1 || entry == 3) && rnd_.chance(60)) {
            add(std::string(rnd_.chance(50) ? "CuFuenteG" : "CubFuenteF") + "Col" + std::to_string(colour), "N", c, r, 0);
            mech_.push_back("coloured goal");
        } else if (entry == 5) {
            add("CubFuenteGB" + std::to_string(colour), "N", c, r, 0);
        } else {
            add("CubaFuente" + std::to_string(colour), "N", c, r, 0);
        }
    }

    // A fixed block on a free cell; `ahead`: on the cell past the first turn of a route, where the
    // water would go on if the channel did not turn.
    bool obstacle(bool ahead) {
        // This obstacle is required: with no recorded turn, or the cell past it taken, the whole
        // board is dropped. The loose ones below are optional, so a crowded board may end with
        // fewer than the recipe names.
        if (ahead) {
            const int c = turnCol_ + 1, r = turnRow_;
            if (turnCol_ < 0 || !b_.inside(c, r) || b_.height(c, r) != 0) return false;
            add(fixedName(), fixedCode(), c, r, 0);
            mech_.push_back("obstacle");
            return true;
        }
        for (int tries = 0; tries < 20; ++tries) {
            int c = rnd_.below(r_.size), r = rnd_.below(r_.size);
            if (b_.height(c, r) != 0 || reserved(c, r)) continue;
            add(fixedName(), fixedCode(), c, r, 0);
            mech_.push_back("obstacle");
            return true;
        }
        return true;
    }

    // The game takes the board size from the lowest coordinate: a piece in the first column or
    // row fixes it.
    void markSize() {
        if (r_.size == 5) return;  // the smallest board needs no mark
        for (const Piece& p : b_.pieces)
            if (p.col == 0 || p.row == 0) return;
        // Reached only when column 0 and row 0 are empty, so the mark goes to (0, 0).
        for (int i = 0; i < r_.size; ++i) {
            int c = i % 2 ? 0 : i, r = i % 2 ? i : 0;
            if (b_.height(c, r) == 0) {
                add(fixedName(), fixedCode(), c, r, 0);
                return;
            }
        }
    }

    const Recipe& r_;
    Random& rnd_;
    Board b_;
    std::vector<char> reserved_;
    // Indices into b_.pieces.
    std::vector<int> keys_;
    // May hold repeats, which generate() removes. It is only reported; the acceptance test reads
    // the boards through mechanicsOf().
    std::vector<std::string> mech_;
    int forcedExit_ = 0;              // the next step's exit, when a route's start decides it
    int turnCol_ = -1, turnRow_ = -1;  // the first cell where a route turns from +x to +z
};

// True for any occupied column, so fountains, goals and obstacles count as well.
bool isRouteCell(const Board& solved, int c, int r) { return solved.height(c, r) > 0; }

// The recipe's needs are all shown and nothing outside what it allows.
bool showsWhatItShould(const Recipe& r, const std::vector<std::string>& shown) {
    auto has = [&](const std::vector<std::string>& list, const std::string& m) {
        return std::find(list.begin(), list.end(), m) != list.end();
    };
    // Names are compared whole, so "cascade 1" does not meet a need for "cascade 2".
    for (const std::string& m : r.needs)
        if (!has(shown, m)) return false;
    if (!r.allows.empty())
        for (const std::string& m : shown)
            if (!has(r.allows, m)) return false;
    return true;
}

// Moves the key blocks out of place by legal moves; the moves made.
std::vector<Move> scramble(Board& b, const Board& solved, std::vector<int> keys, const Recipe& r, Random& rnd) {
    std::vector<Move> moves;
    // `keys` is a copy, so shuffling it leaves the caller's order alone.
    for (std::size_t k = keys.size(); k > 1; --k) std::swap(keys[k - 1], keys[static_cast<std::size_t>(rnd.below(static_cast<int>(k)))]);
    std::vector<int> moved;
    for (int key : keys) {
        // A key with a block on top is left where it is, so there can be fewer moves than keys.
        if (b.at(b.pieces[key].col, b.pieces[key].row, b.pieces[key].level + 1) >= 0) continue;
        std::vector<Move> options;
        for (const Move& m : movesNearPieces(b)) {
            if (m.piece != key) continue;
            const bool onMoved = std::any_of(moved.begin(), moved.end(), [&](int o) {
                const Piece& p = b.pieces[o];
                return p.col == m.toCol && p.row == m.toRow && p.level + 1 == m.toLevel;
            });
            // A key normally goes to the ground on a column the solution leaves empty. With
            // stackedStart, each key after the first moved one must land on a moved key: on one at
            // level 0, that means toLevel 1.
            if (r.stackedStart && !moved.empty() ? onMoved : (m.toLevel == 0 && !isRouteCell(solved, m.toCol, m.toRow)))
                options.push_back(m);
        }
        // When the wanted kind of place is not to be had, any level will do on a column empty in
        // the solution; failing that, the key stays put.
        if (options.empty())
            for (const Move& m : movesNearPieces(b))
                if (m.piece == key && !isRouteCell(solved, m.toCol, m.toRow)) options.push_back(m);
        if (options.empty()) continue;
        const Move m = options[static_cast<std::size_t>(rnd.below(static_cast<int>(options.size())))];
        // Applied at once, because the next key's options must be read from the board as it now
        // stands.
        apply(b, m);
        moved.push_back(key);
        moves.push_back(m);
    }
    return moves;
}

void addDecoys(Board& start, Board& solution, const Recipe& r, Random& rnd) {
    static const char* shapes[] = {"Recta", "Curva1", "Curva3", "Te", "Cruz", "RectaCentro", "CruzCentro"};
    for (int d = 0; d < r.decoys; ++d) {
        for (int tries = 0; tries < 30; ++tries) {
            int c = rnd.below(r.size), row = rnd.below(r.size);
            // The cell must be empty in both boards, as the same decoy is appended to both. That
            // keeps the indices of the two lists aligned. After 30 misses the decoy is left out.
            if (start.height(c, row) != 0 || solution.height(c, row) != 0) continue;
            Piece p;
            p.name = r.dress + shapes[rnd.below(std::clamp(r.decoyKinds, 1, 7))];
            // On the level that brings decoys, a decoy is no stand-in for a block the route needs.
            if (r.featureKey && std::any_of(solution.pieces.begin(), solution.pieces.end(),
                                            [&](const Piece& o) { return o.movable && o.name == p.name; }))
                continue;
            p.code = "N";
            p.kind = *kindOf(p.name);
            p.col = c, p.row = row, p.level = 0;
            p.movable = true;
            start.pieces.push_back(p);
            solution.pieces.push_back(p);
            break;
        }
    }
}

// The intended solution: the scramble undone, last move first.
std::vector<Move> undo(const std::vector<Move>& scrambled) {
    std::vector<Move> out;
    // The order has to be reversed: if key B was put on top of key A, B must come off before A can
    // go back.
    for (auto it = scrambled.rbegin(); it != scrambled.rend(); ++it)
        out.push_back({it->piece, it->toCol, it->toRow, it->toLevel, it->fromCol, it->fromRow, it->fromLevel});
    return out;
}

// Kept only with proven figures: the fewest moves found by the search, or the intended
// solution when the lower bound shows that nothing shorter exists.
bool acceptable(const Recipe& r, Solution& s, const std::vector<Move>& scrambled) {
    const int intended = static_cast<int>(scrambled.size());
    if (s.solvedAtStart) return false;
    // Undoing the scramble takes `intended` moves, so a lower bound that reaches this number
    // settles the minimum without a search.
    if (s.fewestMoves < 0 && s.lowerBound >= intended) {
        s.fewestMoves = intended;
        s.exact = true;
        s.moves = undo(scrambled);
        s.solvedArrangements = -1;  // not counted: the search did not reach that depth
    }
    if (s.fewestMoves < 0 || !s.exact) return false;
    // The solver may beat the intended solution by one move at most: with 4 intended, 3 passes and
    // 2 does not.
    return s.fewestMoves >= r.movesMin && s.fewestMoves <= r.movesMax && s.fewestMoves + 1 >= intended;
}

}  // namespace

std::optional<Generated> generate(const Recipe& recipe, std::uint64_t seed, int attempts, SolveLimits limits) {
    Random rnd(seed);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        Builder builder(recipe, rnd);
        if (!builder.build()) continue;
        Board solved = builder.board();
        // Key blocks: the route blocks the player must bring back, movable.
        std::vector<int> keys = builder.keys();
        std::vector<int> candidates;
        for (std::size_t i = 0; i < solved.pieces.size(); ++i) {
            const Piece& p = solved.pieces[i];
            // A block with another on top is no candidate, since it could not be lifted first.
            if (p.kind.role == Role::Channel && std::find(keys.begin(), keys.end(), static_cast<int>(i)) == keys.end() &&
                solved.at(p.col, p.row, p.level + 1) < 0)
                candidates.push_back(static_cast<int>(i));
        }
        // Keys set by the Builder count towards keyBlocks and may already exceed it. Erasing the
        // pick prevents choosing the same block twice.
        while (static_cast<int>(keys.size()) < recipe.keyBlocks && !candidates.empty()) {
            std::size_t k = static_cast<std::size_t>(rnd.below(static_cast<int>(candidates.size())));
            keys.push_back(candidates[k]);
            candidates.erase(candidates.begin() + static_cast<long>(k));
        }
        // Done before the board is copied, so that start and solution agree on what is movable.
        for (int k : keys) {
            Piece& p = solved.pieces[k];
            p.movable = true;
            p.code = recipe.dressVariant % 3 == 1 ? "A" : recipe.dressVariant % 3 == 2 ? "B" : "N";
        }
        Flow f = settle(solved);
        if (!f.solved() || f.anyContested()) continue;
        Board start = solved;
        std::vector<Move> scrambled = scramble(start, solved, keys, recipe, rnd);
        addDecoys(start, solved, recipe, rnd);
        // The solution is tested again because decoys have joined it since the first check.
        Flow fs = settle(solved);
        if (!fs.solved() || fs.anyContested()) continue;
        if (settle(start).solved()) continue;
        if (!showsWhatItShould(recipe, mechanicsOf(start, solved))) continue;
        // Long levels are proven by the lower bound alone; a search could not reach their depth.
        if (static_cast<int>(scrambled.size()) >= 5 && movesLowerBound(start) < static_cast<int>(scrambled.size()))
            continue;
        // From five moves on the search gets minimal limits, and acceptable() fills in the figures
        // from the lower bound.
        Solution s = static_cast<int>(scrambled.size()) >= 5 ? solve(start, SolveLimits{1, 1}) : solve(start, limits);
        if (!acceptable(recipe, s, scrambled)) continue;
        // The level that brings decoys has one way only: no decoy can stand in for a key block.
        if (recipe.featureKey && recipe.decoys > 0 && s.solvedArrangements != 1) continue;
        Generated g;
        g.start = std::move(start);
        g.solution = std::move(solved);
        g.solved = std::move(s);
        g.intendedMoves = static_cast<int>(scrambled.size());
        g.mechanics = builder.mechanics();
        g.attempts = attempt;
        std::sort(g.mechanics.begin(), g.mechanics.end());
        g.mechanics.erase(std::unique(g.mechanics.begin(), g.mechanics.end()), g.mechanics.end());
        return g;
    }
    return std::nullopt;
}

double grade(const Board& start, int moves, int decoys, int branching) {
    std::set<int> colours;
    int top = 0;
    int movable = 0;
    for (const Piece& p : start.pieces) {
        if (p.movable) ++movable;
        if (p.kind.goal) colours.insert(p.kind.colour);
        top = std::max(top, p.level);
    }
    // The first colour is free. The empty case is split off because size() - 1 would wrap round to
    // a huge number.
    const double c = colours.empty() ? 0.0 : static_cast<double>(colours.size() - 1);
    return moves * 1.0 + movable * 0.25 + decoys * 0.25 + c * 0.75 + top * 0.5 + std::log2(1.0 + branching) * 0.2;
}

// Pairs pieces by index, so both boards must list them in the same order. Loose route blocks that
// were never moved count too, not just those from addDecoys().
int decoysOf(const Board& start, const Board& solution) {
    int n = 0;
    for (std::size_t i = 0; i < start.pieces.size() && i < solution.pieces.size(); ++i) {
        const Piece &a = start.pieces[i], &b = solution.pieces[i];
        if (a.movable && a.col == b.col && a.row == b.row && a.level == b.level) ++n;
    }
    return n;
}

}  // namespace puzzle
