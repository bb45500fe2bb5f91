// What the game screen gets from the menus.
#include "board/play_links.h"
#include "content/menu_screens.h"
#include "content/sound_clips.h"
#include "menus/game_ui.h"
#include "menus/start_manager.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace content {

namespace {

// The back key before the in-game controller takes it over (the controller publishes its pause
// state through board::PlayLinks::gamePaused): back to the level grid of the home screen.
class GameBackToLevels : public platform::Behaviour {
public:
    void onFrame() override {
        if (!runtime().input().backDown() || board::PlayLinks::gamePaused || board::PlayLinks::dialogUp()) return;
        menus::StartManager::openLevelsOnEntry = true;
        runtime().loadScreen("Home");
    }
};

}  // namespace

std::optional<platform::Vec2> widgetPoint(platform::Runtime& rt, std::string_view name) {
    for (auto& n : rt.nodes()) {
        if (!n->isLive() || n->name() != name) continue;
        if (auto* r = n->get<platform::RectTransform>()) return r->screenRect(rt.input().screenSize()).center();
    }
    return std::nullopt;
}

void addGameMenus(platform::Runtime& rt) {
    addSoundHandler(rt);
    rt.createNode("UIManagerScript").add<menus::UIManagerScript>();
    rt.createNode("UIManagerScript1").add<menus::UIManagerScript1>();
    rt.createNode("GameBackToLevels").add<GameBackToLevels>();
}

}  // namespace content
