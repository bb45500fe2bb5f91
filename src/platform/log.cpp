/*
 * Sends each line first to every live Capture and then to stderr, where write prints only while
 * the verbose flag is on and warn prints regardless.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::log {

namespace {
bool& verboseFlag() {
    // Read once, on first use. Only presence counts, so ACEQUIA_VERBOSE=0 also turns printing on.
    static bool v = std::getenv("ACEQUIA_VERBOSE") != nullptr;
    return v;
}
std::vector<Capture*>& captures() {
    static std::vector<Capture*> c;
    return c;
}
}  // namespace

void write(std::string_view line) {
    for (Capture* c : captures()) c->lines_.emplace_back(line);
    // The explicit length is needed because a string_view need not end in a null character.
    if (verboseFlag()) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void warn(std::string_view line) {
    for (Capture* c : captures()) c->lines_.emplace_back(line);
    std::fprintf(stderr, "acequia: %.*s\n", static_cast<int>(line.size()), line.data());
}

void setVerbose(bool on) { verboseFlag() = on; }
bool verbose() { return verboseFlag(); }

Capture::Capture() { captures().push_back(this); }
Capture::~Capture() { std::erase(captures(), this); }

bool Capture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace platform::log
