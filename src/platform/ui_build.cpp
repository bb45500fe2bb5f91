// Common widget trees.
#include "platform/ui_build.h"

namespace platform::widgets {

Canvas& canvas(Runtime& rt, std::string name, Vec2 reference, float match) {
    auto& c = rt.createNode(std::move(name)).add<Canvas>();
    c.referenceResolution = reference;
    c.matchWidthOrHeight = match;
    return c;
}

// Both pointer flags come from the one argument, so a panel made with the default has
// raycastTarget and blocksPointer false together.
Image& panel(Node& parent, std::string name, Color color, bool blocksPointer) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    n.add<RectTransform>().stretch();
    auto& img = n.add<Image>();
    img.color = color;
    img.raycastTarget = blocksPointer;
    img.blocksPointer = blocksPointer;
    return img;
}

Text& label(Node& parent, std::string text, float fontSize, Color color, TextAnchor align) {
    Node& n = parent.runtime().createNode("Text", &parent);
    n.add<RectTransform>().stretch();
    auto& t = n.add<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = align;
    return t;
}

Button& button(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
               std::string text, float fontSize, Color textColor) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    n.add<RectTransform>().place(anchor, position, size);
    n.add<Image>().color = color;
    auto& b = n.add<Button>();
    // An empty text adds no child at all; otherwise the label stretches over the button's node and
    // takes label()'s default centred alignment.
    if (!text.empty()) label(n, std::move(text), fontSize, textColor);
    return b;
}

Slider& slider(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, float minValue,
               float maxValue, float value) {
    Runtime& rt = parent.runtime();
    Node& n = rt.createNode(std::move(name), &parent);
    n.add<RectTransform>().place(anchor, position, size);
    n.add<Image>().color = {0.2f, 0.2f, 0.25f, 0.9f};
    Node& fill = rt.createNode("Fill", &n);
    auto& fr = fill.add<RectTransform>();
    fr.sizeDelta = {0, 0};
    auto& fi = fill.add<Image>();
    fi.color = {0.3f, 0.75f, 0.95f, 1};
    // The fill and the handle leave raycasting to the track's image, which keeps its default
    // setting and sits on the same node as the Slider.
    fi.raycastTarget = false;
    Node& handle = rt.createNode("Handle", &n);
    auto& hr = handle.add<RectTransform>();
    // The handle is sized from the track's height alone: a 400 by 40 slider gets a handle 30 wide
    // and 20 high.
    hr.sizeDelta = {size.y * 0.75f, size.y * 0.5f};
    auto& hi = handle.add<Image>();
    hi.raycastTarget = false;
    auto& s = n.add<Slider>();
    s.minValue = minValue;
    s.maxValue = maxValue;
    // The slider keeps plain pointers to the RectTransforms of its children, so "Fill" and
    // "Handle" must not be removed while it still uses them.
    s.fillRect = &fr;
    s.handleRect = &hr;
    // The value goes in last, once the range and both rects are set, so that this call already
    // works with the final limits.
    s.setValueWithoutNotify(value);
    return s;
}

}  // namespace platform::widgets
