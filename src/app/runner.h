// The command-line front end's options and the headless runner: no window, a fixed frame time,
// scripted input, a JSON report and an optional screenshot of the last frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {
class Runtime;
}

namespace app {

struct Options {
    bool headless = false;
    bool listScreens = false;
    bool listLevels = false;
    bool help = false;
    bool verbose = false;
    bool developer = false;      // developer mode (GameController.is_dev_mode)
    std::string screen;          // screen to start on
    std::optional<int> level;    // global level for the game screen
    bool solution = false;       // start the level showing its stored solution
    bool report = false;         // print the game screen's report at the end
    bool water = false;          // print the board's water, piece by piece, at the end
    bool autoplay = false;
    std::optional<int> frames;   // frames to run (after the script, when there is one)
    int width = 1280, height = 720;
    std::string screenshot;      // PNG of the last frame
    std::string script;          // scripted input file
    std::string dataDir;         // persistent data directory (headless default: none, in memory)
    std::string devDir;          // development resource directory
    std::string ads;             // simulated ad network options ("off", "fill=0.9,seed=7", ...)
    std::string adsSettings;     // the ad settings file (default: ads.settings in the data directory)
    float frameTime = 1.0f / 60.0f;
    std::optional<unsigned long long> monkey;  // random play with this seed
};

// Parses argv; on a usage error returns nullopt with the reason in `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
std::string usage();

// Runs the program as the options say and returns the process exit code:
// 0 success, 1 usage error, 2 the run failed (unknown screen or level, bad script, ...),
// 3 no display for a window run.
int run(const Options& options);

// Puts the runtime on the screen the options ask for (a level, a named screen, else the home
// screen); false, with the reason on standard error, when it cannot.
bool startScreen(const Options& options, platform::Runtime& rt);

}  // namespace app
