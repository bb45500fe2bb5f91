// Reading the game's one-line JSON reports (the runner's and content::gameReport's) in tests, and
// the stored board hashes of the proof boards.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace testsupport {

// The value of `key` as written (a string keeps its quotes); "<missing>" when the key is absent.
inline std::string reportValue(const std::string& report, const std::string& key) {
    auto at = report.find("\"" + key + "\":");
    if (at == std::string::npos) return "<missing>";
    at += key.size() + 3;
    return report.substr(at, report.find_first_of(",}", at) - at);
}

// The same, with a plain string's quotes taken off.
inline std::string reportText(const std::string& report, const std::string& key) {
    std::string v = reportValue(report, key);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

// "level hash" lines (tests/proof/golden_hashes.txt); blank lines and "#" comments skipped.
inline std::map<int, std::string> readGoldenHashes(const std::string& path) {
    std::map<int, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int level;
        std::string hash;
        if (fields >> level >> hash) out[level] = hash;
    }
    return out;
}

}  // namespace testsupport
