// What the command-line front end needs from the drawing side: the desktop window loop and the
// offscreen renderer that the headless runner uses for screenshots.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime.h"

namespace app {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Acequia";
};

// Opens the desktop window and runs the main loop until the player quits or the runtime asks
// to. Returns the process exit code; when no display is available it returns 3 at once and
// puts the reason in `why`.
int runWindow(platform::Runtime& rt, const WindowOptions& options, std::string* why);

// Draws the runtime's scene into an offscreen surface without any display.
class OffscreenRenderer {
public:
    virtual ~OffscreenRenderer() = default;
    // nullptr when no GL is available; `why` receives a one-line reason.
    static std::unique_ptr<OffscreenRenderer> create(int width, int height, std::string* why);
    // Draws the current frame.
    virtual void render(platform::Runtime& rt) = 0;
    // Writes the last drawn frame as PNG (crash-safe); false with a reason on failure.
    virtual bool writePng(const std::filesystem::path& file, std::string* error) = 0;
};

}  // namespace app
