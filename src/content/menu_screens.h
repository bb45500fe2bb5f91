// The menu screens' settings and the game screen's menu wiring: the partner links of the home
// screen (none unless a build configures them) and what the game screen gets from the menus
// (the sound handler, the menu behaviours, the way back to the level grid).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menus/sharing.h"
#include "platform/runtime.h"

namespace content {

struct MenuLinks {
    // The partner web-games portal page; no button when empty.
    static inline std::string portalUrl;
    // Cross-promotion entries (icon and page); no strip when empty.
    static inline std::vector<menus::spriteAndUrlData> promotions;
    static constexpr int kPromotionButtons = 3;
};

// Adds to the game screen: the sound handler, UIManagerScript and UIManagerScript1, and — while
// no in-game controller answers the back key — a back key that returns to the home screen's level
// grid.
void addGameMenus(platform::Runtime& rt);

}  // namespace content

namespace content {

// The screen centre of the first live widget named `name` ("ui:NAME" in an input script), or
// nullopt when no such widget is showing.
std::optional<platform::Vec2> widgetPoint(platform::Runtime& rt, std::string_view name);

}  // namespace content
