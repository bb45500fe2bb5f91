// User-interface widgets as node components: screen-relative layout (RectTransform under a
// Canvas with a reference resolution), images, text labels, buttons and sliders, and the
// UiSystem that gives them the pointer before the game's behaviours see it.
//
// Coordinates are screen pixels with the origin at the bottom-left corner and y up, as Input's.
// A Canvas node covers the whole screen; every node below it with a RectTransform is laid out
// inside its parent's rectangle. Offsets and sizes are in reference units, multiplied by the
// canvas scale factor. Widgets draw in tree order (a later sibling covers an earlier one);
// canvases draw in ascending sortOrder. Nodes that are not live are neither drawn nor hit.
//
// Pointer handling (UiSystem::frameStart, after input latch, before physics and behaviours):
//  - on a press, the topmost hit widget is found; the first Selectable on it or above it that is
//    interactable takes the press and the pointer is consumed (Input::consumePointer), so the
//    board does not react; a Graphic with blocksPointer consumes a press as well (modal panels);
//  - while the button is held, the widget keeps the pointer (consumed every frame); a slider
//    follows it; a button shows its pressed tint while the pointer is over it;
//  - on release over the pressed button, its onClick listeners run (in the order added).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/render.h"
#include "platform/runtime.h"

namespace platform {

class Font;

// Axis-aligned rectangle in screen pixels.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + w, y + h}; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

// Listeners called in the order added. A listener may add or remove listeners while running;
// the change applies from the next invocation.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    void addListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    void invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& fn : copy) fn(args...);
    }

private:
    std::vector<Listener> listeners_;
};

// A listener that runs operation `name` of `target` with `arg` (the argument configured on a
// control), and does nothing once the target behaviour is gone.
std::function<void()> callOperation(Behaviour& target, std::string name, OpArg arg = {});

// Root of a widget tree: covers the screen and scales its widgets for the screen size.
class Canvas : public Component {
public:
    // Layout size the widgets are authored for (phone portrait by default).
    Vec2 referenceResolution{720, 1280};
    // 0 scales with the width, 1 with the height, in between blends the two (logarithmically).
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;
    // Screen pixels per reference unit for a screen of the given size.
    float scaleFactor(Vec2 screenSize) const;

protected:
    void attached() override;
};

// Placement of a widget inside its parent's rectangle (or the screen, under a Canvas node).
// The anchors are fractions of the parent rectangle; the rectangle's size is the anchored span
// plus sizeDelta; anchoredPosition moves the pivot away from its anchored spot.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Fills the parent with the given insets (reference units) on each side.
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Fixed size, anchored (and pivoted) at one point of the parent, e.g. {0.5, 1} for top centre.
    void place(Vec2 anchor, Vec2 position, Vec2 size);

    // The rectangle in screen pixels for a screen of the given size.
    Rect screenRect(Vec2 screenSize) const;
    // The canvas this widget belongs to (nearest on the node or above it), or nullptr.
    Canvas* canvas() const;
};

// Something drawn in the widget pass. Its node needs a RectTransform to be drawn or hit.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    // Takes part in pointer hits.
    bool raycastTarget = true;
    // A press on it is consumed even when no interactable widget takes it (dialog backdrops).
    bool blocksPointer = false;
    // The colour drawn: color times the tint of a Selectable on the same node that targets it.
    Color drawColor() const;
};

// A region of a picture (pixels, origin bottom-left); an empty size means the whole picture.
struct Sprite {
    std::shared_ptr<Picture> picture;
    int x = 0, y = 0, w = 0, h = 0;
    Sprite() = default;
    explicit Sprite(std::shared_ptr<Picture> p, int x_ = 0, int y_ = 0, int w_ = 0, int h_ = 0)
        : picture(std::move(p)), x(x_), y(y_), w(w_), h(h_) {}
};

// A sprite tinted by its colour, or a plain colour rectangle without a sprite.
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    // Keep the sprite's aspect ratio, centred in the rectangle.
    bool preserveAspect = false;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A label drawn with a TrueType font (the packaged DejaVu Sans unless set). UTF-8 text; '\n'
// breaks lines; with wrap on, words wrap at the rectangle's width.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 32;  // reference units (line height of the font's em)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    std::shared_ptr<Font> font;  // nullptr: Font::builtin()
};

// Base of the widgets that take the pointer.
class Selectable : public Component {
public:
    ~Selectable() override;
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // The graphic that shows the tint; nullptr means the first Graphic on the same node.
    Graphic* targetGraphic = nullptr;

    // Takes presses now: interactable, enabled and on a live node.
    bool acceptsInput() const { return interactable && isLive(); }
    // The tint for the current state.
    Color currentTint() const;
    bool isPressed() const { return pressed_; }
    Graphic* target() const;

protected:
    friend class UiSystem;
    virtual void pointerDown(Vec2 /*p*/, Vec2 /*screen*/) {}
    virtual void pointerDrag(Vec2 /*p*/, Vec2 /*screen*/) {}
    virtual void pointerUp(Vec2 /*p*/, Vec2 /*screen*/, bool /*over*/) {}
    bool pressed_ = false;  // held and the pointer is over it
};

class Button : public Selectable {
public:
    UiEvent<> onClick;
    // Runs the click listeners as a release on the button would (also when not interactable).
    void click() { onClick.invoke(); }

protected:
    void pointerUp(Vec2 p, Vec2 screen, bool over) override;
};

// A value in [minValue, maxValue] set by dragging along the widget. fillRect (stretched from the
// start up to the value) and handleRect (placed at the value) are optional child widgets whose
// anchors follow the value.
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, BottomToTop };
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    // Called with the new value whenever setValue or a drag changes it.
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (and rounded with wholeNumbers); listeners run when it changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // The value as a fraction 0 … 1 of the range.
    float normalizedValue() const;
    // Moves fillRect and handleRect to the value.
    void updateVisuals();

protected:
    void attached() override { updateVisuals(); }
    void pointerDown(Vec2 p, Vec2 screen) override { pointerDrag(p, screen); }
    void pointerDrag(Vec2 p, Vec2 screen) override;

private:
    float clampValue(float v) const;
    float value_ = 0;
};

// One widget quad of the draw list: a screen rectangle, the picture region it shows (texture
// coordinates, v up) and the colour it is multiplied by.
struct UiQuad {
    Rect rect;
    Vec2 uvMin{0, 0}, uvMax{1, 1};
    Color color;
    const Picture* picture = nullptr;  // nullptr: plain colour
};

// Gives the widgets the pointer every frame. There is one per runtime, made on first use (the
// first Canvas asks for it) and owned by a hidden persistent node, so it lives exactly as long as
// the runtime and across screen switches.
class UiSystem : public System {
public:
    static UiSystem& of(Runtime& rt);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void frameStart(Runtime& rt) override;
    void nodeRemoved(Node& node) override;

    // The topmost live widget at a screen point (a raycast-target Graphic or a Selectable), or
    // nullptr.
    Node* hit(Vec2 point) const;
    // The widget holding the pointer, or nullptr.
    Selectable* pressedWidget() const { return pressed_; }

    // The widget quads of every live canvas in drawing order (text as one quad per glyph).
    static std::vector<UiQuad> drawList(Runtime& rt, Vec2 screenSize);

private:
    friend class Selectable;
    friend struct UiSystemHolder;
    explicit UiSystem(Runtime& rt);
    void forget(Selectable* s);
    Runtime& rt_;
    Selectable* pressed_ = nullptr;
};

}  // namespace platform
