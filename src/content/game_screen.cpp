// The "Game" screen (filled in with the board pieces and loader).
#include "content/content.h"
#include "content/registry.h"

namespace content {
void registerGameScreen(platform::Runtime&) {}
bool startGame(platform::Runtime&, int, bool, std::string* why) {
    if (why) *why = "the game screen is not built yet";
    return false;
}
std::string gameReport(platform::Runtime&) { return {}; }
}  // namespace content
