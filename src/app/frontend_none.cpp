// Front end used until a drawing back end is built: no window, no offscreen drawing.
#include "app/frontend.h"

namespace app {

int runWindow(platform::Runtime&, const WindowOptions&, std::string* why) {
    if (why) *why = "this build has no window support";
    return 3;
}

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int, int, std::string* why) {
    if (why) *why = "this build has no offscreen renderer";
    return nullptr;
}

}  // namespace app
