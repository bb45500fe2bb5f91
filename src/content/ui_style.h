// One look for every panel of the game: the palette, raised rounded buttons sized for a finger,
// cards, titles, round icon buttons, sliders and the screen backdrop, built over the platform's
// widgets (platform/ui.h). Every screen and panel builds its widgets through these helpers, so
// the home screen, the level grid, the in-game panels and the designer look like one game.
//
// Layout: style::canvas() authors for a 720 x 1280 reference with an even width/height match,
// so a portrait 720 x 1280 and a landscape 1280 x 720 screen both get a scale of 1 and the
// reference area follows the screen's shape. Place widgets by anchors so they fit either shape.
//
// Pictures (rounded shapes, icons, tiles) are drawn once per size and colour and cached for the
// run; they are plain pixel data, so this file is GL-free and works headless.
#pragma once

#include <memory>
#include <string>

#include "platform/ui.h"

namespace content::style {

using platform::Color;
using platform::Vec2;

// --- palette ---
namespace palette {
inline constexpr Color kSkyTop{0.09f, 0.36f, 0.52f, 1};      // backdrop, top
inline constexpr Color kSkyBottom{0.05f, 0.17f, 0.30f, 1};   // backdrop, bottom
inline constexpr Color kWater{0.16f, 0.62f, 0.86f, 1};       // primary buttons
inline constexpr Color kSun{1.00f, 0.73f, 0.20f, 1};         // the main call to action
inline constexpr Color kLeaf{0.36f, 0.74f, 0.35f, 1};        // confirm, completed
inline constexpr Color kClay{0.90f, 0.38f, 0.30f, 1};        // quit, danger
inline constexpr Color kStone{0.55f, 0.60f, 0.66f, 1};       // locked, disabled
inline constexpr Color kCard{0.98f, 0.96f, 0.91f, 1};        // panels and cards
inline constexpr Color kInk{0.16f, 0.20f, 0.27f, 1};         // text on cards
inline constexpr Color kInkSoft{0.40f, 0.45f, 0.52f, 1};     // secondary text on cards
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kDim{0.02f, 0.06f, 0.12f, 0.62f};     // behind a modal panel
}  // namespace palette

// What a button is for; each tone has its colour.
enum class Tone { Primary, Accent, Confirm, Danger, Neutral, Locked };
Color toneColor(Tone tone);

// --- sizes (reference units) ---
inline constexpr float kTitleSize = 104;
inline constexpr float kHeadingSize = 54;
inline constexpr float kBodySize = 34;
inline constexpr float kButtonTextSize = 42;
inline constexpr Vec2 kButtonSize{440, 118};   // a wide button
inline constexpr float kIconButtonSize = 112;  // round icon buttons: over 9 mm on a phone
inline constexpr float kCornerRadius = 30;
inline constexpr float kRaise = 10;            // depth of a raised button's lip

// --- icons (white shapes, tinted by the image colour) ---
enum class Icon {
    Back, Home, Settings, Play, Lock, Star, Music, Sound, Close, Share, Rate, Next, Restart,
    Pause, Hint, Check, Left, Right, Strike, Menu, Exit, Drop
};
std::shared_ptr<platform::Sprite> iconSprite(Icon icon);

// A rounded rectangle picture of the given size, optionally raised (a darker lip under the face)
// with a soft top light. Cached by its arguments.
std::shared_ptr<platform::Sprite> roundedSprite(Vec2 size, float radius, Color face, float raise = 0);

// The screen's size in reference units (what a full-screen canvas spans), for layouts that
// differ between portrait and landscape.
Vec2 referenceArea(platform::Runtime& rt);
inline bool isPortrait(platform::Runtime& rt) {
    Vec2 a = referenceArea(rt);
    return a.y > a.x;
}

// --- building blocks ---
// The root of a panel tree, laid out for the reference above.
platform::Canvas& canvas(platform::Runtime& rt, std::string name = "Canvas", int sortOrder = 0);
// A full-screen gradient backdrop (child of a canvas) with soft drops of light.
platform::Image& backdrop(platform::Node& parent);
// Marks the root of a modal panel (the dimmer below), so tools can tell which panels showed.
class ModalPanel : public platform::Behaviour {};
// A full-screen dimmer that blocks presses behind a modal panel; starts shown.
platform::Image& dimmer(platform::Node& parent, std::string name = "Dim");
// A rounded card of `size` anchored (and pivoted) at `anchor`, with a soft shadow. The returned
// image is on the card node; add children to it.
platform::Image& card(platform::Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                      Color face = palette::kCard);
// Every styled button clicks (sound slot 0) when pressed.
// A raised rounded button with a centred label ("Text" child).
platform::Button& button(platform::Node& parent, std::string name, Vec2 anchor, Vec2 position,
                         std::string text, Tone tone = Tone::Primary, Vec2 size = kButtonSize);
// A round raised button showing an icon ("Icon" child).
platform::Button& iconButton(platform::Node& parent, std::string name, Vec2 anchor, Vec2 position, Icon icon,
                             Tone tone = Tone::Primary, float diameter = kIconButtonSize);
// A button with an icon on the left and a label.
platform::Button& iconTextButton(platform::Node& parent, std::string name, Vec2 anchor, Vec2 position, Icon icon,
                                 std::string text, Tone tone = Tone::Primary, Vec2 size = kButtonSize);
// An icon image of `size` placed at `anchor`.
platform::Image& icon(platform::Node& parent, std::string name, Icon icon, Vec2 anchor, Vec2 position, float size,
                      Color color = palette::kWhite);
// Text of `size` in a box of `box` placed at `anchor`; with `shadow`, a soft dark copy sits under
// it (titles over the backdrop).
platform::Text& text(platform::Node& parent, std::string name, std::string value, Vec2 anchor, Vec2 position,
                     Vec2 box, float size, Color color = palette::kInk, bool shadow = false,
                     platform::TextAnchor align = platform::TextAnchor::MiddleCenter);
// The game's title lettering over the backdrop.
platform::Text& title(platform::Node& parent, std::string value, Vec2 anchor, Vec2 position,
                      float size = kTitleSize, float width = 700);
// A rounded slider with a water-coloured fill and a round handle.
platform::Slider& slider(platform::Node& parent, std::string name, Vec2 anchor, Vec2 position, float width,
                         float value = 1);

// Level tiles: the sprites of the locked, open and completed looks (a rounded square with a lock,
// plain, or with a star), for tiles of `size`.
struct TileSprites {
    std::shared_ptr<platform::Sprite> locked, open, completed;
};
TileSprites levelTileSprites(float size);
inline constexpr Color kTileLockedText{0.93f, 0.94f, 0.96f, 0.9f};
inline constexpr Color kTileOpenText{1, 1, 1, 1};
inline constexpr Color kTileCompletedText{1, 1, 1, 1};

// The text child of a styled button ("Text"), or nullptr.
platform::Text* buttonLabel(platform::Button& b);

}  // namespace content::style
