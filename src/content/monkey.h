// Random play: a player who taps everywhere, drags blocks onto fountains and off the board,
// swipes during a carry, presses back in every panel, and whose phone kills the app at any
// moment. Every input goes through the runtime's input as a finger or mouse would give it, and
// after every frame the play invariants (play_invariants.h) are checked. Deterministic for a
// seed: the same seed plays the same game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace content {

struct MonkeyOptions {
    std::uint64_t seed = 1;
    int frames = 6000;                 // frames in all, across every start of the app
    float frameTime = 1.0f / 60.0f;
    int width = 1280, height = 720;
    std::filesystem::path dataDir;     // where the app keeps its files between starts (empty: in memory)
};

struct MonkeySummary {
    std::uint64_t seed = 0;
    int frames = 0;
    int appStarts = 0;
    int kills = 0;                     // starts that ended without warning
    int levelStarts = 0;
    int levelsCompleted = 0;
    int drops = 0;
    std::map<std::string, int> actions;
    std::set<std::string> screens;
    std::set<std::string> panels;  // modal panels that showed, as "screen/panel"
    std::set<int> levels;
    std::vector<std::string> failures;  // broken invariants, with the frame they broke in
    std::vector<std::string> warnings;  // what the game logged as going wrong

    bool ok() const { return failures.empty(); }
    std::string json() const;
};

// Plays `options.frames` frames of random play and returns what happened.
MonkeySummary runMonkey(const MonkeyOptions& options);

}  // namespace content
