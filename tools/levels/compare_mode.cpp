// acequia-levels compare: the water model against the game engine. Each board is written as a
// level file into a scratch development directory, the engine plays it headless until the water
// has settled and reports its water piece by piece; the model settles the same board. Goals are
// compared one by one, and the water colour of every channel block.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <fstream>
#include <tuple>
#include <unistd.h>

#include "authoring.h"
#include "generator_mode.h"
#include "json.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "puzzle/water_model.h"
#include "record_json.h"

namespace authoring {

namespace {

namespace fs = std::filesystem;

// The number goes into the save, the scratch file name and the engine's --level argument, so all
// three must use this one constant for the engine to load the board under test.
constexpr int kScratchLevel = 149;  // a level of a pack no world plays, not a tenth level
constexpr int kSettleFrames = 1500;

using Place = std::tuple<int, int, int>;  // x, y, z rounded

// Rounding gives both sides integer keys that compare exactly: a reported height of 3.95 becomes
// 4, and the model's coordinates pass through the same function before the lookup.
Place placeOf(double x, double y, double z) {
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), static_cast<int>(std::lround(z))};
}

// The last three numbers of a report item; the first three become the map key.
struct EnginePiece {
    int colour = 0;
    bool goal = false, met = false;
};

// Inside single quotes the shell expands nothing, so only a single quote needs care: it closes the
// string, adds an escaped quote and opens it again. a'b becomes 'a'\''b'.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the engine on the board in `dir`; the water line of its report, or empty on failure.
std::string runEngine(const std::string& engine, const fs::path& dir) {
    // Only standard output reaches the pipe; messages on standard error are dropped so that they
    // cannot mix with the report.
    std::string cmd = shellQuote(engine) + " --headless --dev-dir " + shellQuote(dir.string()) + " --level " +
                      std::to_string(kScratchLevel) + " --frames " + std::to_string(kSettleFrames) + " --water 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // A non-zero exit discards whatever was printed, so a run that broke off is never compared.
    if (pclose(p) != 0) return {};
    // The first output line is skipped and the rest is taken as the water report; output without a
    // newline counts as a failure.
    auto nl = out.find('\n');
    if (nl == std::string::npos) return {};
    return out.substr(nl + 1);
}

// Expects an array whose items each hold six numbers: x, y, z, colour, goal, met. One item of
// another length rejects the whole report rather than leaving a partial map.
std::optional<std::map<Place, EnginePiece>> parseWater(const std::string& line) {
    levels::json::ParseResult r = levels::json::parse(line);
    if (!r.value || r.value->type != levels::json::Value::Type::Array) return std::nullopt;
    std::map<Place, EnginePiece> out;
    for (const auto& item : r.value->items) {
        if (item.items.size() != 6) return std::nullopt;
        auto num = [&](int i) { return std::stod(item.items[i].text); };
        EnginePiece e;
        e.colour = static_cast<int>(num(3));
        e.goal = num(4) != 0;
        e.met = num(5) != 0;
        out[placeOf(num(0), num(1), num(2))] = e;
    }
    return out;
}

struct Verdict {
    bool ran = false;
    std::vector<std::string> disagreements;
};

}  // namespace

// Callers tell two kinds of problem apart by `ran`: while it is false, `problems` says why there
// was nothing to compare; once it is true, each entry is a disagreement. Each call overwrites the
// same level file in `scratch`, so calls sharing a directory must run one after another.
CompareResult compareBoard(const std::string& engine, const puzzle::Board& board, const fs::path& scratch) {
    CompareResult result;
    fs::create_directories(scratch);
    const levels::Save save = puzzle::toSave(board, kScratchLevel);
    std::string error;
    if (!platform::files::writeAtomic((scratch / ("gm" + std::to_string(kScratchLevel) + ".bytes")).string(),
                                      levels::encodeSave(save), &error)) {
        result.problems.push_back("cannot write the scratch level: " + error);
        return result;
    }
    const std::string line = runEngine(engine, scratch);
    auto water = parseWater(line);
    if (!water) {
        result.problems.push_back("the engine gave no water report");
        return result;
    }
    result.ran = true;
    const puzzle::Flow flow = puzzle::settle(board);
    result.contested = flow.anyContested();
    // Starts true and is cleared by the first unmet goal in the loop.
    result.engineSolved = true;
    int engineGoals = 0;
    for (std::size_t i = 0; i < board.pieces.size(); ++i) {
        const puzzle::Piece& p = board.pieces[i];
        // Columns run along x and rows along z, the order of the engine's report.
        const Place at = placeOf(puzzle::cellCoordinate(board.size, p.col), puzzle::levelHeight(p.level),
                                 puzzle::cellCoordinate(board.size, p.row));
        auto it = water->find(at);
        std::ostringstream where;
        where << p.name << " at (" << std::get<0>(at) << ", " << std::get<1>(at) << ", " << std::get<2>(at) << ")";
        if (it == water->end()) {
            result.problems.push_back(where.str() + ": not on the engine's board");
            continue;
        }
        const EnginePiece& e = it->second;
        if (e.goal) {
            ++engineGoals;
            if (!e.met) result.engineSolved = false;
        }
        // Whether a goal is met is compared only when both sides agree that the piece is a goal,
        // so one mismatch is not listed twice.
        if (p.kind.goal != e.goal)
            result.problems.push_back(where.str() + ": goal in " + (e.goal ? "the engine" : "the model") + " only");
        else if (p.kind.goal && flow.met(board, i) != e.met)
            result.problems.push_back(where.str() + ": goal " + (e.met ? "met" : "not met") + " in the engine, " +
                                      (flow.met(board, i) ? "met" : "not met") + " in the model");
        // Channels the model marks as contested are exempt from the colour check, but their goals
        // are still compared above.
        if (p.kind.role == puzzle::Role::Channel && !flow.contested[i] && e.colour != flow.colour[i])
            result.problems.push_back(where.str() + ": water colour " + std::to_string(e.colour) + " in the engine, " +
                                      std::to_string(flow.colour[i]) + " in the model");
    }
    // Without this a board on which no goal was matched would count as solved.
    if (engineGoals == 0) result.engineSolved = false;
    result.modelSolved = flow.solved();
    return result;
}

// Returns 0 when every board agrees, 1 for bad arguments, 2 for a file that gives no board, and 3
// when a board disagrees or the engine fails on it. `argv` must start after the command name,
// since index 0 is already read as an argument.
int compareCommand(int argc, char** argv) {
    std::string engine, keep;
    int random = 0;
    std::uint64_t seed = 1;
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on only when another argument follows. An option left without its value fails
        // its test and ends at the unknown option message below.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--engine" && value(engine)) continue;
        if (a == "--keep" && value(keep)) continue;
        if (a == "--random" && value(v)) {
            random = std::stoi(v);
            continue;
        }
        if (a == "--seed" && value(v)) {
            seed = std::stoull(v);
            continue;
        }
        if (a.starts_with("--")) {
            std::cerr << "compare: unknown option " << a << "\n";
            return 1;
        }
        files.push_back(a);
    }
    if (engine.empty()) {
        std::cerr << "compare: --engine PATH (the acequia program) is needed\n";
        return 1;
    }
    std::vector<std::pair<std::string, puzzle::Board>> boards;
    // All files are loaded before the engine first starts, so one bad file stops the command with
    // no board compared.
    for (const std::string& f : files) {
        std::string error;
        auto save = readRecord(f, error);
        puzzle::BoardResult b;
        if (save) b = puzzle::fromSave(*save);
        if (!b.board) {
            std::cerr << f << ": " << (save ? b.error : error) << "\n";
            return 2;
        }
        boards.push_back({f, *b.board});
    }
    for (auto& [name, board] : randomBoards(random, seed)) boards.push_back({name, std::move(board)});

    // The process id keeps commands running at the same time from overwriting each other's scratch
    // level.
    const fs::path scratch = fs::temp_directory_path() / ("acequia-compare-" + std::to_string(::getpid()));
    int agree = 0, disagree = 0, failed = 0, contested = 0, solvedBoards = 0;
    for (auto& [name, board] : boards) {
        CompareResult r = compareBoard(engine, board, scratch);
        // Failed boards stay out of the contested and solved counts. Each board is counted once as
        // agree, disagree or failed: of 10 boards with 1 failed and 2 disagreeing, 7 agree and the
        // exit code is 3.
        if (!r.ran) {
            ++failed;
            std::cout << name << ": " << (r.problems.empty() ? "engine failed" : r.problems.front()) << "\n";
            continue;
        }
        if (r.contested) ++contested;
        if (r.engineSolved) ++solvedBoards;
        if (r.problems.empty()) {
            ++agree;
            continue;
        }
        ++disagree;
        std::cout << name << ": disagrees\n";
        for (const std::string& p : r.problems) std::cout << "  " << p << "\n";
        if (!keep.empty()) {
            fs::create_directories(keep);
            // Only the file name is kept, so the copy lands directly in `keep`; gm12.bytes is
            // saved there as gm12.bytes.json.
            std::string file = fs::path(name).filename().string();
            if (!file.ends_with(".json")) file += ".json";
            std::ofstream(fs::path(keep) / file) << levels::toJson(puzzle::toSave(board, 0)) << "\n";
        }
    }
    fs::remove_all(scratch);
    std::cout << "{\"boards\":" << boards.size() << ",\"agree\":" << agree << ",\"disagree\":" << disagree
              << ",\"engine_failed\":" << failed << ",\"contested\":" << contested
              << ",\"solved_in_engine\":" << solvedBoards << "}\n";
    return disagree == 0 && failed == 0 ? 0 : 3;
}

}  // namespace authoring
