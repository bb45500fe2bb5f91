// acequia-levels generate and table: levels from the generator, and the table of a level set.
#include "generator_mode.h"

#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "authoring.h"
#include "json.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "puzzle/curriculum.h"
#include "puzzle/generator.h"
#include "puzzle/water_model.h"
#include "record_json.h"

namespace authoring {

namespace {

namespace fs = std::filesystem;

// Mixes the run's seed with the world and level number, so a level's boards depend on these three
// alone and not on which other levels the run makes. Seed 1, world 0, level 1 gives 1000003 + 0 +
// 1 = 1000004; world 1, level 1 gives 1001013. The arithmetic is unsigned, so a large seed wraps
// instead of overflowing.
std::uint64_t seedFor(std::uint64_t seed, int world, int k) {
    return seed * 1000003ull + static_cast<std::uint64_t>(world) * 1009ull + static_cast<std::uint64_t>(k);
}

// Writes the same record twice, as text and in the encoded form that tableCommand reads back. The
// JSON goes first and a failure there skips the .bytes file; if only the second write fails, the
// new .json stays behind.
bool writeRecord(const fs::path& dir, const std::string& stem, const levels::Save& save) {
    std::string error;
    const std::string json = levels::toJson(save) + "\n";
    if (!platform::files::writeAtomic((dir / (stem + ".json")).string(), platform::files::Bytes(json.begin(), json.end()),
                                      &error) ||
        !platform::files::writeAtomic((dir / (stem + ".bytes")).string(), levels::encodeSave(save), &error)) {
        std::cerr << stem << ": cannot write: " << error << "\n";
        return false;
    }
    return true;
}

struct Options {
    std::string world;
    std::uint64_t seed = 1;
    int count = 1, from = 1, attempts = 400;
    std::size_t states = 10000;
    std::string out;
};

// Fills `o` from the arguments after the command word and returns false for a line that
// generateCommand must refuse.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // Steps `i` only when a value follows. A flag at the end of the line gets null, fails its
        // own test and those below it, and ends in the final `return false`.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--world" && (v = next())) o.world = v;
        else if (a == "--seed" && (v = next())) o.seed = std::stoull(v);
        else if (a == "--count" && (v = next())) o.count = std::stoi(v);
        else if (a == "--from" && (v = next())) o.from = std::stoi(v);
        else if (a == "--attempts" && (v = next())) o.attempts = std::stoi(v);
        else if (a == "--states" && (v = next())) o.states = std::stoul(v);
        else if (!a.starts_with("--") && o.out.empty()) o.out = a;
        else return false;
    }
    // Checks the whole range here, so the loop in generateCommand needs no bounds test: --from 3
    // --count 2 ends at 3 + 2 - 1 = 4, which must not pass kLevelsPerWorld.
    return puzzle::worldIndex(o.world) >= 0 && !o.out.empty() && o.count > 0 && o.from >= 1 &&
           o.from + o.count - 1 <= puzzle::kLevelsPerWorld;
}

}  // namespace

namespace {

// A board of pieces thrown at random: any catalogue piece, stacks up to two high, up to four
// colours. Nothing guarantees a puzzle; the comparison takes them as they come.
puzzle::Board thrownBoard(puzzle::Random& pick) {
    // The draw at the end of this function uses the literal 14, the length of this list; change
    // both together.
    static const char* names[] = {"BloqueRecta", "BloqueCurva1", "BloqueCurva3", "BloqueTe", "BloqueCruz",
                                  "BloqueRectaCentro", "BloqueTeCentro", "BloqueCruzCentro", "BloqueRectaSexta",
                                  "PiedraRecta", "PiedraCruz", "BloqueFijo", "PiedraFuente5", "CubFuenteB2"};
    puzzle::Board b;
    b.size = 5 + pick.below(3);
    // Drops a piece on top of whatever stands at the cell. The kindOf result is dereferenced
    // unchecked, so the names listed above and those built below must be ones it knows. A piece
    // that would land above level 2 is discarded, which leaves fewer pieces than draws.
    auto put = [&](const std::string& name, int c, int r) {
        puzzle::Piece p;
        p.name = name;
        p.code = "N";
        p.kind = *puzzle::kindOf(name);
        p.col = c, p.row = r, p.level = b.height(c, r);
        p.movable = p.kind.liftable;
        if (p.level <= 2) b.pieces.push_back(p);
    };
    put("BloqueFijo", 0, 0);  // fixes the board size
    const int colours = pick.between(1, 4);
    for (int c = 1; c <= colours; ++c) {
        put(std::string("Hierba") + std::to_string(c) + static_cast<char>('a' + pick.below(4)), pick.below(b.size),
            pick.below(b.size));
        // The source's colour is drawn apart from `c`, so with three colours two sources may share
        // one and leave another colour's goal without a source from this loop.
        put((pick.chance(50) ? "CubaFuente" : "CubFuenteGB") + std::to_string(pick.between(1, colours)),
            pick.below(b.size), pick.below(b.size));
        if (pick.chance(40)) put("CuFuenteGCol" + std::to_string(c), pick.below(b.size), pick.below(b.size));
    }
    // The upper limit grows with the board: 25 / 2 = 12 draws on a 5x5 board, 49 / 2 = 24 on a 7x7
    // one.
    const int n = pick.between(4, b.size * b.size / 2);
    for (int i = 0; i < n; ++i) put(names[pick.below(14)], pick.below(b.size), pick.below(b.size));
    return b;
}

}  // namespace

// One random stream feeds both halves, so adding, removing or reordering a draw changes the boards
// that follow for the same seed. The result may hold fewer than `count` boards when the generator
// fails too often.
std::vector<std::pair<std::string, puzzle::Board>> randomBoards(int count, std::uint64_t seed) {
    std::vector<std::pair<std::string, puzzle::Board>> out;
    puzzle::Random pick(seed);
    // Half thrown at random, half from the generator (solved, scrambled and near-solved).
    for (int i = 0; i < count / 2; ++i) out.push_back({"thrown-" + std::to_string(seed) + "-" + std::to_string(i), thrownBoard(pick)});
    // What remains is the generator's share, which takes the odd board: a count of 7 gives 3
    // thrown boards and leaves 4, for a target of 7.
    count -= count / 2;
    const std::size_t target = out.size() + static_cast<std::size_t>(count);
    // A pass that succeeds adds two or three boards and one that fails adds none. The cap of four
    // passes per wanted board ends the loop even if no recipe works.
    for (int i = 0; out.size() < target && i < count * 4; ++i) {
        int world = pick.below(3), k = pick.between(1, puzzle::kLevelsPerWorld);
        // One board in four from HARD's stone fountains and centre inlets fed twice.
        static const int special[] = {7, 14, 12, 19, 24, 27, 34, 37, 43};
        // Passes 0, 4, 8 and so on take the next entry of the list, starting over after the ninth.
        // The two draws above are made even when replaced here.
        if (i % 4 == 0) world = 2, k = special[static_cast<std::size_t>(i / 4) % std::size(special)];
        puzzle::SolveLimits quick{3, 2000};
        puzzle::Recipe r = puzzle::recipeFor(world, k);
        r.movesMin = 1, r.movesMax = 99;  // any board the builder makes
        auto g = puzzle::generate(r, pick.next(), 50, quick);
        if (!g) continue;
        const std::string base = "random-" + std::to_string(seed) + "-" + std::to_string(i);
        out.push_back({base + "-solved", g->solution});
        out.push_back({base + "-start", g->start});
        // Near-solutions: the solution with one block moved elsewhere.
        puzzle::Board near = g->solution;
        auto moves = puzzle::movesNearPieces(near);
        if (!moves.empty()) {
            puzzle::apply(near, moves[static_cast<std::size_t>(pick.below(static_cast<int>(moves.size())))]);
            out.push_back({base + "-near", near});
        }
    }
    // The last pass can overshoot, as its boards are added together: at 6 of 7 boards, a pass that
    // adds three makes 9, and two are cut.
    if (out.size() > target) out.resize(target);
    return out;
}

// Levels are handled one at a time and reported as one JSON line each. A level the generator
// cannot make is reported with "kept" false and the run goes on, ending with status 3; a failed
// write stops the run at once with status 2, leaving the files of earlier levels in place.
int generateCommand(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << "usage: acequia-levels generate --world EASY|MEDIUM|HARD --seed S --count N [--from K] OUT_DIR\n";
        return 1;
    }
    const int world = puzzle::worldIndex(o.world);
    fs::create_directories(o.out);
    int status = 0;
    for (int k = o.from; k < o.from + o.count; ++k) {
        const int level = puzzle::globalLevel(world, k);
        // The search stays small; the lower bound proves the longer levels.
        std::optional<puzzle::Generated> g;
        // Three seeds of the recipe, then three without raised runs and drains.
        for (int round = 0; round < 6 && !g; ++round) {
            puzzle::Recipe recipe = puzzle::recipeFor(world, k);
            if (round >= 3) recipe.raisedRun = recipe.drain = false;
            // The round shifts the run's seed by 7919 before mixing, so a retry does not repeat
            // the boards that just failed. Rounds 3 to 5 use further seeds as well as the simpler
            // recipe.
            g = puzzle::generate(recipe, seedFor(o.seed + 7919ull * round, world, k), o.attempts,
                                 puzzle::SolveLimits{12, o.states});
        }
        if (!g) {
            std::cout << "{\"level\":" << level << ",\"kept\":false}\n";
            status = 3;
            continue;
        }
        // The gm and so prefixes with the global level number are how tableCommand, and the solve
        // command for a stored solution, find these files again.
        if (!writeRecord(o.out, "gm" + std::to_string(level), puzzle::toSave(g->start, level)) ||
            !writeRecord(o.out, "so" + std::to_string(level), puzzle::toSave(g->solution, level)))
            return 2;
        std::string figures = solutionJson(g->start, g->solved);
        std::cout << "{\"level\":" << level << ",\"kept\":true,\"attempts\":" << g->attempts
                  << ",\"grade\":" << std::fixed << std::setprecision(2)
                  << puzzle::grade(g->start, g->solved.fewestMoves, puzzle::decoysOf(g->start, g->solution),
                                   g->solved.branching)
                  << ",\"figures\":" << figures << "}\n";
    }
    return status;
}

}  // namespace authoring

namespace authoring {

namespace {

struct Row {
    int level = 0, k = 0, size = 0, colours = 0, moves = -1, movable = 0, decoys = 0, branching = 0;
    bool exact = false;
    double grade = 0;
    std::vector<std::string> mechanics;
};

// On failure the result is empty and `error` holds the reason, from reading the record or from
// turning it into a board.
std::optional<puzzle::Board> boardFile(const fs::path& file, std::string& error) {
    auto save = readRecord(file.string(), error);
    if (!save) return std::nullopt;
    puzzle::BoardResult b = puzzle::fromSave(*save);
    if (!b.board) error = b.error;
    return b.board;
}

// Movable blocks whose place differs between the start and the solution (same piece order).
int blocksOutOfPlace(const puzzle::Board& start, const puzzle::Board& solution) {
    int n = 0;
    // Pieces are paired by index, so the count means something only when both boards list the same
    // pieces in the same order. A block that changes cell and level still counts once.
    for (std::size_t i = 0; i < start.pieces.size() && i < solution.pieces.size(); ++i) {
        const puzzle::Piece &a = start.pieces[i], &b = solution.pieces[i];
        if (a.movable && (a.col != b.col || a.row != b.row || a.level != b.level)) ++n;
    }
    return n;
}

}  // namespace

// Combines the search with the stored solution. With a stored solution of 9 moves and an inexact
// search, a lower bound of 9 gives a fewest of 9, while a bound of 7 leaves fewest at -1 and
// lowerBound at 7.
LevelFigures figuresOf(const puzzle::Board& start, const puzzle::Board& solution, std::size_t states) {
    LevelFigures f;
    f.solution = puzzle::solve(start, puzzle::SolveLimits{12, states});
    f.fewest = f.solution.exact ? f.solution.fewestMoves : -1;
    // The stored solution moves each misplaced block once; when the lower bound reaches that
    // count, it is the fewest.
    const int stored = blocksOutOfPlace(start, solution);
    if (f.fewest < 0 && f.solution.lowerBound >= stored) f.fewest = stored;
    f.lowerBound = f.fewest >= 0 ? f.fewest : f.solution.lowerBound;
    f.decoys = puzzle::decoysOf(start, solution);
    return f;
}

// Builds the whole table in memory before any output, so a file is written in one step. Levels
// that cannot be read still get a row and turn the status to 3, but the table is written all the
// same.
int tableCommand(int argc, char** argv) {
    if (argc < 1) {
        std::cerr << "usage: acequia-levels table LEVEL_DIR [OUT.md]\n";
        return 1;
    }
    const fs::path dir = argv[0];
    std::ostringstream md;
    md << "# The three worlds\n\n"
          "Written by `acequia-levels table data/levels data/levels/worlds.md` from the packaged levels.\n"
          "Moves: the fewest block moves that solve the level (the solver's breadth-first search, or its\n"
          "lower bound when that reaches the stored solution's count). Decoys: movable blocks the\n"
          "solution leaves where they are. Branching: moves possible at the start. New: mechanics this\n"
          "level is the first of its world to use. Every tenth level (*) shows its solution at the start.\n";
    int status = 0;
    for (int world = 0; world < 3; ++world) {
        static const char* names[] = {"EASY", "MEDIUM", "HARD"};
        md << "\n## " << names[world] << "\n\n| Level | # | Board | Colours | Moves | Movable | Decoys | Branching | Grade | New |\n"
           << "|---|---|---|---|---|---|---|---|---|---|\n";
        // Starts empty for each world, so a mechanic already met in EASY is listed as new again at
        // its first use in MEDIUM.
        std::set<std::string> seen;
        for (int k = 1; k <= puzzle::kLevelsPerWorld; ++k) {
            const int level = puzzle::globalLevel(world, k);
            std::string error;
            auto start = boardFile(dir / ("gm" + std::to_string(level) + ".bytes"), error);
            // The solution is read only once the start has loaded, so `error` still holds the
            // first failure when the row below prints it.
            auto solution = start ? boardFile(dir / ("so" + std::to_string(level) + ".bytes"), error) : std::nullopt;
            if (!start || !solution) {
                // The empty cells keep this row at the ten columns of the header. Skipping the
                // level also leaves its mechanics out of `seen`, so they count as new at the next
                // level that uses them.
                md << "| " << level << " | " << k << " | missing: " << error << " | | | | | | | |\n";
                status = 3;
                continue;
            }
            LevelFigures f = figuresOf(*start, *solution);
            std::set<int> colours;
            int movable = 0;
            for (const auto& p : start->pieces) {
                if (p.kind.goal) colours.insert(p.kind.colour);
                if (p.movable) ++movable;
            }
            std::string fresh;
            for (const std::string& m : puzzle::mechanicsOf(*start, *solution))
                if (seen.insert(m).second) fresh += (fresh.empty() ? "" : ", ") + m;
            // An unproven level shows its bound, such as ">= 7", and the grade below is then
            // worked out from that bound in place of the fewest moves.
            std::ostringstream moves;
            if (f.fewest >= 0) moves << f.fewest;
            else moves << ">= " << f.lowerBound;
            const double g = puzzle::grade(*start, f.fewest >= 0 ? f.fewest : f.lowerBound, f.decoys, f.solution.branching);
            md << "| " << level << (k % 10 == 0 ? "*" : "") << " | " << k << " | " << start->size << "x" << start->size
               << " | " << colours.size() << " | " << moves.str() << " | " << movable << " | " << f.decoys << " | "
               << f.solution.branching << " | " << std::fixed << std::setprecision(1) << g << " | " << fresh << " |\n";
        }
    }
    if (argc >= 2) {
        std::string error;
        const std::string text = md.str();
        if (!platform::files::writeAtomic(argv[1], platform::files::Bytes(text.begin(), text.end()), &error)) {
            std::cerr << argv[1] << ": " << error << "\n";
            return 2;
        }
    } else {
        std::cout << md.str();
    }
    return status;
}

}  // namespace authoring
