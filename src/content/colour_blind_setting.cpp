// The colour-blind row of the home screen's settings panel.
#include "content/colour_blind.h"
#include "content/ui_style.h"
#include "platform/node.h"

namespace content {

// Stores the opposite of the saved preference, then has show read it back, so the row displays
// what is stored and keeps no copy that could drift.
void ColourBlindToggle::flip() {
    setColourBlind(runtime().prefs(), !colourBlindOn(runtime().prefs()));
    show();
}

void ColourBlindToggle::show() {
    const bool on = colourBlindOn(runtime().prefs());
    if (value) value->text = on ? "ON" : "OFF";
    // The strike lies over the drop while the setting is off, so a crossed-out drop goes with OFF.
    if (strike) strike->setActive(!on);
}

void colourBlindRow(platform::Node& card, float y) {
    using namespace style;
    auto& toggle = iconButton(card, "ColourBlindToggle", {0.5f, 1}, {-220, y}, Icon::Drop, Tone::Primary, 100);
    auto& strike = icon(toggle.node(), "Strike", Icon::Strike, {0.5f, 0.5f}, {0, 4}, 90, palette::kClay);
    text(card, "ColourBlindLabel", "Colour-blind water", {0.5f, 1}, {10, y - 8}, {300, 46}, 32, palette::kInkSoft, false,
         platform::TextAnchor::MiddleLeft);
    auto& value = text(card, "ColourBlindValue", "OFF", {0.5f, 1}, {225, y - 8}, {100, 60}, kBodySize, palette::kInk);
    auto& t = toggle.node().add<ColourBlindToggle>();
    t.value = &value;
    t.strike = &strike.node();
    t.show();
    // The listener holds a bare pointer, so it tests this token first: once it has expired, a
    // click does nothing.
    auto life = t.lifeToken();
    auto* tp = &t;
    toggle.onClick.addListener([tp, life] {
        if (!life.expired()) tp->flip();
    });
}

}  // namespace content
