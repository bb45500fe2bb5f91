// Colour-blind water: a stored setting that switches the four water colours to a palette that
// stays apart under protanopia and deuteranopia and adds a symbol per colour (1 circle,
// 2 triangle, 3 square, 4 cross) wherever colour carries meaning: a mark on every fountain,
// basin and coloured goal piece, and the symbol in the water's own texture so it flows with the
// water. Drawing only: no node is added under a piece and no behaviour of the game changes, so a
// board plays and hashes the same with the setting on or off.
//
// The switch is one place: `applyColourBlindLook` recolours the shared water and mark materials
// (the game's own colours are kept and come back when it is turned off). The game screen calls
// `addColourBlindLook` when it is built.
#pragma once

#include <array>
#include <memory>

#include "platform/behaviour.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace content {

// The preference key of the setting (0 off, 1 on; absent is off).
inline constexpr const char* kColourBlindKey = "ColourBlind";
bool colourBlindOn(const platform::PreferenceStore& prefs);
void setColourBlind(platform::PreferenceStore& prefs, bool on);

// The colour-blind palette of water colours 1 … 4: blue, yellow, magenta, orange.
const std::array<platform::Color, 4>& colourBlindPalette();
// The game's own colours of water 1 … 4 (the flowing water's), whatever the switch shows now.
std::array<platform::Color, 4> gameWaterColours();

enum class WaterSymbol { Circle = 1, Triangle, Square, Cross };
// The symbol of water colour 1 … 4 (a circle for anything else).
WaterSymbol symbolOf(int colour);
// Coverage of the symbol at (x, y) in [-1, 1]² grown outwards by `grow` (0 … 1, antialiased).
float symbolCoverage(WaterSymbol s, float x, float y, float grow = 0);
// The mark of colour 1 … 4: a light symbol with a dark outline on a clear ground, 64 x 64.
std::shared_ptr<platform::Picture> symbolPicture(int colour);
// The unlit, transparent material of a mark of colour 1 … 4 (one shared copy each).
std::shared_ptr<platform::Material> markMaterial(int colour);

// Switches the shared water and colour-mark materials to the colour-blind look or back.
void applyColourBlindLook(bool on);
// Whether the colour-blind look is showing now.
bool colourBlindLookShown();
// Turns the colour-blind look off if it shows (builds nothing otherwise); part of the game's reset.
void resetColourBlindLook();

// The water colour a piece shows (a mark material 1 … 4 on one of its renderers), else 0.
int pieceColour(const platform::Node& piece);

// Keeps one mark lying on the top of every piece that shows a water colour, following the piece
// as it is carried, its symbol the piece's current colour. The marks are children of this
// behaviour's node, never of a piece.
class ColourBlindMarks : public platform::Behaviour {
public:
    void onLateFrame() override;
    // How many marks show now.
    int shownMarks() const { return shown_; }

private:
    platform::Node& mark(std::size_t i);
    std::vector<platform::Node*> marks_;
    int shown_ = 0;
};

// The game screen's part: applies the stored setting's look, and when it is on adds the marks
// ("ColourBlindMarks").
void addColourBlindLook(platform::Runtime& rt);

}  // namespace content

namespace content {

// The settings panel's row: a round drop button ("ColourBlindToggle", struck through while off),
// the caption "Colour-blind water" and the state "ON" / "OFF" ("ColourBlindValue"). A press flips
// the stored setting; the next game screen shows it.
class ColourBlindToggle : public platform::Behaviour {
public:
    platform::Text* value = nullptr;
    platform::Node* strike = nullptr;
    void onFirstRun() override { show(); }
    void flip();
    void show();
};
void colourBlindRow(platform::Node& card, float y);

}  // namespace content
