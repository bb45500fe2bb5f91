// Diagnostic log: plain English lines. Quiet by default; printed to stderr when verbose is on,
// and capturable by tests. Warnings (something the player or the caller must know: progress
// that cannot be saved, a damaged file) always go to stderr.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

void write(std::string_view line);
// A line that is always printed to stderr ("acequia: " + line), and captured like any other.
void warn(std::string_view line);
void setVerbose(bool on);
bool verbose();

// Collects every line written while it exists (nested captures each see every line).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    friend void write(std::string_view line);
    friend void warn(std::string_view line);
    std::vector<std::string> lines_;
};

}  // namespace platform::log
