// Helpers that build common widget trees (canvas, panel, label, button with a label, slider
// with its track, fill and handle), so screens need not wire the parts by hand.
#pragma once

#include <string>

#include "platform/ui.h"

namespace platform::widgets {

// A root node named `name` with a Canvas for the reference resolution.
Canvas& canvas(Runtime& rt, std::string name = "Canvas", Vec2 reference = {720, 1280}, float match = 0.5f);
// A child that fills its parent (with insets) and shows a plain colour; raycastTarget is off
// unless the panel is to block presses (a dialog backdrop: set blocksPointer).
Image& panel(Node& parent, std::string name, Color color, bool blocksPointer = false);
// A child that fills its parent and shows text.
Text& label(Node& parent, std::string text, float fontSize, Color color = {1, 1, 1, 1},
            TextAnchor align = TextAnchor::MiddleCenter);
// A button of `size` anchored (and pivoted) at `anchor` of its parent, with an image of `color`
// and, when `text` is not empty, a label child named "Text".
Button& button(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
               std::string text = {}, float fontSize = 32, Color textColor = {0, 0, 0, 1});
// A horizontal slider: the track (this node's image), a "Fill" child and a "Handle" child.
Slider& slider(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, float minValue = 0,
               float maxValue = 1, float value = 0);

}  // namespace platform::widgets
