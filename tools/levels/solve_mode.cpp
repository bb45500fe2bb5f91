// acequia-levels solve [--states N] FILE...: the fewest moves, the solved arrangements and one
// shortest solution of each level, as JSON lines. Where the search cannot reach the fewest, a
// stored solution beside the level ("so" for "gm") proves it when the lower bound reaches its
// number of moves.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "authoring.h"
#include "json.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "puzzle/water_model.h"
#include "record_json.h"

namespace authoring {

std::optional<levels::Save> readRecord(const std::string& file, std::string& error) {
    std::string why;
    std::optional<platform::files::Bytes> bytes = platform::files::readFile(file, std::size_t{16} << 20, &why);
    if (!bytes) {
        error = "cannot read the file: " + why;
        return std::nullopt;
    }
    if (file.ends_with(".json")) {
        levels::JsonRecord r =
            levels::fromJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!r.save) error = r.error;
        return r.save;
    }
    levels::DecodeResult r = levels::decodeSave(*bytes);
    if (!r.ok()) {
        error = "byte " + std::to_string(r.error.offset) + ": " + r.error.reason;
        return std::nullopt;
    }
    return std::move(r.save);
}

namespace {

std::string place(const puzzle::Board& b, int col, int row, int level) {
    std::ostringstream o;
    o << "[" << puzzle::cellCoordinate(b.size, col) << "," << puzzle::levelHeight(level) << ","
      << puzzle::cellCoordinate(b.size, row) << "]";
    return o.str();
}

}  // namespace

std::string solutionJson(const puzzle::Board& b, const puzzle::Solution& s) {
    std::ostringstream o;
    o << "{\"solved_at_start\":" << (s.solvedAtStart ? "true" : "false") << ",\"fewest_moves\":" << s.fewestMoves
      << ",\"exact\":" << (s.exact ? "true" : "false") << ",\"no_solution_within\":" << s.provenDepth
      << ",\"solved_arrangements\":" << s.solvedArrangements;
    if (s.solvedArrangements < 0)
        o << ",\"solved_arrangements_not_counted\":"
          << levels::json::quote(
                 "the fewest moves were proven by the lower bound, not reached by the search; the "
                 "arrangements that bound leaves open at each depth run to tens of thousands on these boards, "
                 "too many to count them");
    o << ",\"movable_blocks\":" << s.movableBlocks
      << ",\"branching\":" << s.branching << ",\"states\":" << s.states << ",\"moves\":[";
    for (std::size_t i = 0; i < s.moves.size(); ++i) {
        const puzzle::Move& m = s.moves[i];
        o << (i ? "," : "") << "{\"piece\":" << levels::json::quote(b.pieces[m.piece].name)
          << ",\"from\":" << place(b, m.fromCol, m.fromRow, m.fromLevel)
          << ",\"to\":" << place(b, m.toCol, m.toRow, m.toLevel) << "}";
    }
    o << "]}";
    return o.str();
}

namespace {

// The stored solution beside a level file: "so" in place of "gm" in its name.
std::optional<puzzle::Board> storedSolution(const std::string& file) {
    const std::filesystem::path path(file);
    const std::string name = path.filename().string();
    if (!name.starts_with("gm")) return std::nullopt;
    std::string error;
    auto save = readRecord((path.parent_path() / ("so" + name.substr(2))).string(), error);
    if (!save) return std::nullopt;
    puzzle::BoardResult b = puzzle::fromSave(*save);
    return b.board;
}

// The moves that take `start` to `solution` (the same pieces in the same order, as the generator
// writes them), each misplaced block moved once, in an order the dragging allows; nullopt when no
// such order is found or the end is not solved.
std::optional<std::vector<puzzle::Move>> storedMoves(const puzzle::Board& start, const puzzle::Board& solution) {
    if (start.pieces.size() != solution.pieces.size()) return std::nullopt;
    std::vector<int> pending;
    for (std::size_t i = 0; i < start.pieces.size(); ++i) {
        const puzzle::Piece &a = start.pieces[i], &b = solution.pieces[i];
        if (a.name != b.name) return std::nullopt;
        if (a.col != b.col || a.row != b.row || a.level != b.level) {
            if (!a.movable) return std::nullopt;
            pending.push_back(static_cast<int>(i));
        }
    }
    puzzle::Board board = start;
    std::vector<puzzle::Move> out;
    while (!pending.empty()) {
        bool moved = false;
        for (auto it = pending.begin(); it != pending.end() && !moved; ++it) {
            const puzzle::Piece& to = solution.pieces[static_cast<std::size_t>(*it)];
            for (const puzzle::Move& m : puzzle::legalMoves(board)) {
                if (m.piece != *it || m.toCol != to.col || m.toRow != to.row || m.toLevel != to.level) continue;
                puzzle::apply(board, m);
                out.push_back(m);
                pending.erase(it);
                moved = true;
                break;
            }
        }
        if (!moved) return std::nullopt;
    }
    if (!puzzle::settle(board).solved()) return std::nullopt;
    return out;
}

}  // namespace

int solveCommand(int argc, char** argv) {
    int status = 0;
    puzzle::SolveLimits limits;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--states" && i + 1 < argc) {
            limits.maxStates = std::strtoul(argv[++i], nullptr, 10);
            continue;
        }
        std::string error;
        std::optional<levels::Save> save = readRecord(argv[i], error);
        puzzle::BoardResult board;
        if (save) board = puzzle::fromSave(*save);
        if (!save || !board.board) {
            std::cerr << argv[i] << ": " << (save ? board.error : error) << "\n";
            status = 2;
            continue;
        }
        puzzle::Solution s = puzzle::solve(*board.board, limits);
        // Beyond the search's reach, the stored solution beside the level is the fewest when the
        // lower bound reaches its number of moves.
        if (!s.exact && !s.solvedAtStart)
            if (auto solution = storedSolution(argv[i]))
                if (auto moves = storedMoves(*board.board, *solution);
                    moves && s.lowerBound >= static_cast<int>(moves->size())) {
                    s.fewestMoves = static_cast<int>(moves->size());
                    s.exact = true;
                    s.moves = std::move(*moves);
                    s.solvedArrangements = -1;
                }
        std::string text = solutionJson(*board.board, s);
        text.insert(1, "\"file\":" + levels::json::quote(argv[i]) + ",");
        std::cout << text << "\n";
    }
    return status;
}

}  // namespace authoring
