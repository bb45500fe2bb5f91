// acequia-levels solve FILE...: the fewest moves, the solved arrangements and one shortest
// solution of each level, as JSON lines.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "authoring.h"
#include "json.h"
#include "levels/nrbf.h"
#include "platform/files.h"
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

int solveCommand(int argc, char** argv) {
    int status = 0;
    for (int i = 0; i < argc; ++i) {
        std::string error;
        std::optional<levels::Save> save = readRecord(argv[i], error);
        puzzle::BoardResult board;
        if (save) board = puzzle::fromSave(*save);
        if (!save || !board.board) {
            std::cerr << argv[i] << ": " << (save ? board.error : error) << "\n";
            status = 2;
            continue;
        }
        puzzle::Solution s = puzzle::solve(*board.board);
        std::string text = solutionJson(*board.board, s);
        text.insert(1, "\"file\":" + levels::json::quote(argv[i]) + ",");
        std::cout << text << "\n";
    }
    return status;
}

}  // namespace authoring
