// acequia-levels: inspect, write and validate level record files.
//   acequia-levels dump FILE              print the record as one JSON object
//   acequia-levels encode IN.json OUT     write the record of a JSON object as a level file
//   acequia-levels check FILE...          say per file "ok" or the byte offset and reason of its first fault
//   acequia-levels solve [--states N] FILE...  the solver's figures per level (.bytes or .json) as JSON
//                                         lines; a stored solution beside a level ("so" for "gm")
//                                         proves the fewest moves where the search cannot reach them
//   acequia-levels generate --world EASY|MEDIUM|HARD --seed S --count N OUT_DIR
//                                         generated levels with their solutions (gm/so .json and .bytes)
//   acequia-levels table LEVEL_DIR [OUT.md]  the table of the three worlds (data/levels/worlds.md)
//   acequia-levels compare --engine ACEQUIA [--random N] [--seed S] [--keep DIR] [LEVEL.json ...]
//                                         the water model against the game engine, goal by goal
// Exit status: 0 when everything is good, 2 when an input is malformed or a file cannot be read
// or written, 1 on a usage error.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "authoring.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "record_json.h"

namespace {

constexpr int kOk = 0;
constexpr int kUsage = 1;
constexpr int kBad = 2;
// The largest level record or JSON source read (real ones are a few kilobytes).
constexpr std::size_t kRecordReadLimit = std::size_t{16} << 20;

int usage() {
    std::cerr << "usage: acequia-levels dump FILE\n"
                 "       acequia-levels encode IN.json OUT.bytes\n"
                 "       acequia-levels check FILE...\n"
                 "       acequia-levels solve [--states N] FILE...\n"
                 "       acequia-levels generate --world EASY|MEDIUM|HARD --seed S --count N OUT_DIR\n"
                 "       acequia-levels table LEVEL_DIR [OUT.md]\n"
                 "       acequia-levels compare --engine ACEQUIA [--random N] [--seed S] [--keep DIR] [FILE...]\n";
    return kUsage;
}

// Decodes a file; on failure prints "FILE: reason" to `err` and returns nullopt.
std::optional<levels::Save> load(const std::string& file, std::ostream& err) {
    std::string why;
    std::optional<platform::files::Bytes> bytes = platform::files::readFile(file, kRecordReadLimit, &why);
    if (!bytes) {
        err << file << ": cannot read the file: " << why << "\n";
        return std::nullopt;
    }
    levels::DecodeResult r = levels::decodeSave(*bytes);
    if (!r.ok()) {
        err << file << ": byte " << r.error.offset << ": " << r.error.reason << "\n";
        return std::nullopt;
    }
    return std::move(r.save);
}

int dump(const std::string& file) {
    std::optional<levels::Save> save = load(file, std::cerr);
    if (!save) return kBad;
    std::cout << levels::toJson(*save) << "\n";
    return kOk;
}

int encode(const std::string& in, const std::string& out) {
    std::string why;
    std::optional<platform::files::Bytes> text = platform::files::readFile(in, kRecordReadLimit, &why);
    if (!text) {
        std::cerr << in << ": cannot read the file: " << why << "\n";
        return kBad;
    }
    levels::JsonRecord r =
        levels::fromJson(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (!r.save) {
        std::cerr << in << ": " << r.error << "\n";
        return kBad;
    }
    std::string error;
    if (!platform::files::writeAtomic(out, levels::encodeSave(*r.save), &error)) {
        std::cerr << out << ": cannot write the file: " << error << "\n";
        return kBad;
    }
    return kOk;
}

int check(int count, char** files) {
    int status = kOk;
    for (int i = 0; i < count; ++i) {
        if (load(files[i], std::cout)) {
            std::cout << files[i] << ": ok\n";
        } else {
            status = kBad;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view command = argv[1];
    if (command == "dump" && argc == 3) return dump(argv[2]);
    if (command == "encode" && argc == 4) return encode(argv[2], argv[3]);
    if (command == "check" && argc >= 3) return check(argc - 2, argv + 2);
    if (command == "solve" && argc >= 3) return authoring::solveCommand(argc - 2, argv + 2);
    if (command == "generate") return authoring::generateCommand(argc - 2, argv + 2);
    if (command == "compare") return authoring::compareCommand(argc - 2, argv + 2);
    if (command == "table") return authoring::tableCommand(argc - 2, argv + 2);
    return usage();
}
