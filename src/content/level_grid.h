// The level grid shared by the home screen's level panel and the screen "SelLevel1": a header
// with the world's name, five pages of ten level tiles (LevelButton, numbered by Content), page
// arrows that open on the stored page of the pack ("panelP" + p), and in developer mode the
// designer buttons that set SelectLevel.var_design / var_solucion.
#pragma once

#include "platform/ui.h"

namespace content {

struct LevelGridParts {
    platform::Node* content = nullptr;  // the Content node: pages, then tiles
    platform::Text* header = nullptr;
};

// Builds the grid inside `area` (a widget node of `size` reference units) and puts SelectLevel and
// the pager on `host`, the node whose showing opens the grid.
LevelGridParts buildLevelGrid(platform::Node& area, platform::Vec2 size, platform::Node& host);

// Shows one page of the grid at a time; opens on the pack's stored page each time it is shown.
class LevelPager : public platform::Behaviour {
public:
    std::vector<platform::Node*> pages;
    platform::Text* label = nullptr;
    int page = 1;
    void onActivated() override;
    void show(int p);
    void next() { show(page + 1); }
    void previous() { show(page - 1); }
};

}  // namespace content
