// The level grid: tiles, pages, pager and designer buttons.
#include "content/level_grid.h"

#include <algorithm>
#include <string>

#include "content/ui_style.h"
#include "flow/undo.h"
#include "menus/sound_settings.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"
#include "state/worlds.h"

namespace content {

namespace {

using platform::Node;
using platform::Vec2;
namespace style = content::style;

// Builds the level grid as nodes inside a given area and keeps it in step with the player's state.
// buildLevelGrid lays out the pages of tiles, then connects the arrows to a LevelPager on the host
// node, which shows one page at a time and reopens on the stored one. Each tile carries a
// PerfectMark that polls its button's number and switches a badge from the saved record. Page and
// mode are shared with the rest of the program through static members of SelectLevel and
// ModeManager.
constexpr int kPages = 5;
constexpr int kColumns = 5, kRows = 2;

// One tile: the LevelButton with its two number texts and the three looks.
// A small gold badge on a tile whose level was completed in the fewest moves.
class PerfectMark : public platform::Behaviour {
public:
    state::LevelButton* button = nullptr;
    Node* badge = nullptr;

    // Polls because the button's number and the current mode can change after the tile is built;
    // the preference is read only when the resulting global level differs from the last one
    // handled.
    void onFrame() override {
        if (!button || !badge) return;
        int global = state::globalLevel(state::ModeManager::parte, button->id());
        if (global == shownFor_) return;
        shownFor_ = global;
        // An id of 0 or less never shows the badge, whatever is stored.
        bool perfect = button->id() > 0 && runtime().prefs().getInt(flow::perfectKey(global), 0) == 1;
        badge->setActive(perfect);
    }
    // Resetting to -1 makes the next frame read the record again even though the level number is
    // the same.
    void onActivated() override { shownFor_ = -1; }  // the record may have changed meanwhile

private:
    int shownFor_ = -1;
};

// k is the tile's number counted from 1 across all pages, not within its page.
void levelTile(Node& page, int k, Vec2 at, float size) {
    platform::Runtime& rt = page.runtime();
    Node& n = rt.createNode("Level" + std::to_string(k), &page);
    n.add<platform::RectTransform>().place({0.5f, 0.5f}, at, {size, size});
    n.add<platform::Image>();
    auto& b = n.add<platform::Button>();
    b.disabledColor = {1, 1, 1, 1};  // the locked sprite shows the lock
    b.pressedColor = {0.82f, 0.82f, 0.85f, 1};
    n.add<menus::SoundFx>();
    auto number = [&](const char* name, Vec2 offset) -> platform::Text& {
        Node& t = rt.createNode(name, &n);
        // The offset enters opposite sides with opposite signs, so the text box shifts without
        // changing size.
        t.add<platform::RectTransform>().stretch(offset.x, size * 0.28f + offset.y, -offset.x, -offset.y);
        auto& text = t.add<platform::Text>();
        text.fontSize = size * 0.42f;
        return text;
    };
    auto& shadow = number("Shadow", {2, -3});
    shadow.color = {0, 0.05f, 0.1f, 0.35f};
    auto& face = number("Face", {0, 0});
    auto& lb = n.add<state::LevelButton>();
    lb.shadow = &shadow;
    lb.face = &face;
    auto sprites = style::levelTileSprites(size);
    lb.locked = sprites.locked;
    lb.unlocked = sprites.open;
    lb.completed = sprites.completed;
    lb.lockedColor = style::kTileLockedText;
    lb.unlockedColor = style::kTileOpenText;
    lb.completedColor = style::kTileCompletedText;

    Node& badge = rt.createNode("Perfect", &n);
    badge.add<platform::RectTransform>().place({1, 1}, {12, 12}, {size * 0.34f, size * 0.34f});
    auto& disc = badge.add<platform::Image>();
    disc.sprite = style::roundedSprite({size * 0.34f, size * 0.34f}, size * 0.17f, style::palette::kSun);
    disc.raycastTarget = false;
    style::icon(badge, "Icon", style::Icon::Star, {0.5f, 0.5f}, {0, 0}, size * 0.22f).raycastTarget = false;
    badge.setActive(false);
    // Sits on the tile rather than on the badge, so hiding the badge does not deactivate the mark
    // that must show it again.
    auto& mark = n.add<PerfectMark>();
    mark.button = &lb;
    mark.badge = &badge;
}

}  // namespace

// A stored page outside 1 to kPages opens page 1: a stored 7 gives 1, where show() alone would
// clamp it to 5.
void LevelPager::onActivated() {
    int stored = state::keys::getPanelPage(runtime().prefs(), state::ModeManager::parte);
    show(stored >= 1 && stored <= kPages ? stored : 1);
}

// Clamping makes the arrows stop at the ends: next() on page 5 asks for 6 and stays on 5. The
// inner max keeps the upper bound at 1 when there are no pages, as std::clamp needs. The page is
// not written to the preferences here.
void LevelPager::show(int p) {
    page = std::clamp(p, 1, std::max(1, static_cast<int>(pages.size())));
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i]->setActive(static_cast<int>(i) + 1 == page);
    state::SelectLevel::ventana = page;
    if (label) label->text = std::to_string(page) + " / " + std::to_string(pages.size());
}

LevelGridParts buildLevelGrid(Node& area, Vec2 size, Node& host) {
    platform::Runtime& rt = area.runtime();
    LevelGridParts parts;
    parts.header = &style::text(area, "Header", "EASY", {0.5f, 1}, {0, -24}, {size.x - 260, 80}, style::kHeadingSize,
                                style::palette::kInk);

    // Tiles: as large as fit, at most 124 units.
    float gap = 18;
    // Five tiles and four gaps share the width less 60: a width of 600 gives (600 - 60 - 72) / 5 =
    // 93.6.
    float tile = std::min(124.0f, (size.x - 60 - gap * (kColumns - 1)) / kColumns);
    // The height may shrink them further, with 300 units kept out of the grid: a height of 500
    // gives (500 - 300 - 18) / 2 = 91.
    tile = std::min(tile, (size.y - 300 - gap) / kRows);
    Node& content = rt.createNode("Content", &area);
    content.add<platform::RectTransform>().place({0.5f, 0.5f}, {0, 6}, {size.x, kRows * tile + gap});
    // Added before the tiles, so the grid is numbered before any tile first looks at its number.
    content.add<state::Content>();
    auto& pager = host.add<LevelPager>();
    for (int p = 0; p < kPages; ++p) {
        Node& page = rt.createNode("Page" + std::to_string(p + 1), &content);
        page.add<platform::RectTransform>().stretch();
        for (int i = 0; i < kColumns * kRows; ++i) {
            int col = i % kColumns, row = i / kColumns;
            // Centres the cells on the page, row 0 on top. With 124-unit tiles the step is 142, so
            // i = 0 lands at (-284, 71) and i = 7 at (0, -71).
            Vec2 at{(col - (kColumns - 1) / 2.0f) * (tile + gap), ((kRows - 1) / 2.0f - row) * (tile + gap)};
            levelTile(page, p * kColumns * kRows + i + 1, at, tile);
        }
        // Order matters: show() treats index 0 as page 1.
        pager.pages.push_back(&page);
    }
    parts.content = &content;

    // Pager: arrows either side of "1 / 5".
    auto& prev = style::iconButton(area, "PagePrev", {0.5f, 0}, {-170, 40}, style::Icon::Left, style::Tone::Neutral, 96);
    auto& next = style::iconButton(area, "PageNext", {0.5f, 0}, {170, 40}, style::Icon::Right, style::Tone::Neutral, 96);
    pager.label = &style::text(area, "PageLabel", "1 / 5", {0.5f, 0}, {0, 52}, {200, 70}, style::kBodySize,
                               style::palette::kInkSoft);
    // The arrows belong to the area and the pager to the host, so the listeners test this token
    // before using the raw pointer.
    auto life = pager.lifeToken();
    LevelPager* pg = &pager;
    prev.onClick.addListener([pg, life] {
        if (!life.expired()) pg->previous();
    });
    next.onClick.addListener([pg, life] {
        if (!life.expired()) pg->next();
    });

    auto& select = host.add<state::SelectLevel>();
    select.header1 = parts.header;

    // The designer's entries, for developers only.
    if (state::GameController::is_dev_mode) {
        auto* sl = &select;
        auto designButton = [&](const char* name, Vec2 at, const char* text, void (state::SelectLevel::*op)()) {
            auto& b = style::button(area, name, {0.5f, 0}, at, text, style::Tone::Accent, {180, 70});
            auto token = sl->lifeToken();
            // Captures copies, since the listener runs long after designButton's own parameters
            // are gone.
            b.onClick.addListener([sl, token, op] {
                if (!token.expired()) (sl->*op)();
            });
        };
        designButton("Design1", {-size.x / 2 + 110, 130}, "DESIGN", &state::SelectLevel::botonDesignDown);
        designButton("Design2", {0, 130}, "DESIGN 2", &state::SelectLevel::botonDesignDown2);
        designButton("DesignSolution", {size.x / 2 - 110, 130}, "SOLUTION", &state::SelectLevel::botonDesignSolucion);
    }
    return parts;
}

}  // namespace content
