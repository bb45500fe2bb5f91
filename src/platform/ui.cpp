// Widget layout, tints, buttons, sliders, the pointer pass and the widget draw list.
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/ui_font.h"

namespace platform {

namespace {
// Registry of the existing systems, filled by the UiSystem constructor and emptied by its
// destructor. It lets a dying Selectable reach them without going through its runtime.
std::vector<UiSystem*>& systems() {
    static std::vector<UiSystem*> all;
    return all;
}
}  // namespace

// The raw pointer may dangle once the target is destroyed, so the life token has to be tested
// before the pointer is used. The name and argument are held by the listener and reused on each
// call.
std::function<void()> callOperation(Behaviour& target, std::string name, OpArg arg) {
    std::weak_ptr<void> life = target.lifeToken();
    Behaviour* b = &target;
    return [life, b, name = std::move(name), arg = std::move(arg)] {
        if (life.expired() || !b->alive()) return;
        b->callOperation(name, arg);
    };
}

// --- layout ---

float Canvas::scaleFactor(Vec2 screen) const {
    // Sizes of zero or less have no usable logarithm, so they fall back to a scale of 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending the logarithms makes opposite changes cancel: double width and half height at 0.5
    // give 1. Against 720x1280, a 1440x1280 screen at 0.5 gives about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Insets become a negative size plus a shift of the centre. With left 10 and right 30 the
    // width is the parent's minus 40 and the centre moves by -10, which leaves the left edge 10
    // in.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size) {
    // Sharing one point for anchor and pivot makes the position an offset between matching edges:
    // anchor {0.5, 1} with position {0, -20} puts the top edge 20 units below the parent's top.
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

Canvas* RectTransform::canvas() const {
    for (Node* n = &node(); n; n = n->parent())
        if (auto* c = n->get<Canvas>()) return c;
    return nullptr;
}

// Works up the tree recursively and caches nothing, so changes to an ancestor show on the next
// call. A node with a Canvas fills the screen whatever its own anchors say, and a parent without a
// RectTransform also counts as the full screen.
Rect RectTransform::screenRect(Vec2 screen) const {
    Rect full{0, 0, screen.x, screen.y};
    if (node().get<Canvas>()) return full;
    Rect parent = full;
    if (Node* p = node().parent())
        if (auto* prt = p->get<RectTransform>()) parent = prt->screenRect(screen);
    Canvas* c = canvas();
    float s = c ? c->scaleFactor(screen) : 1.0f;
    Vec2 amin{parent.x + anchorMin.x * parent.w, parent.y + anchorMin.y * parent.h};
    Vec2 amax{parent.x + anchorMax.x * parent.w, parent.y + anchorMax.y * parent.h};
    // Anchors are fractions of a parent already in pixels, so only the size and the offset are
    // scaled. In a parent 720 wide at scale 2, a centred widget of size 100 spans 260 to 460.
    Vec2 size{amax.x - amin.x + sizeDelta.x * s, amax.y - amin.y + sizeDelta.y * s};
    Vec2 pv{amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x * s,
            amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y * s};
    return {pv.x - size.x * pivot.x, pv.y - size.y * pivot.y, size.x, size.y};
}

// --- graphics and selectables ---

Color Graphic::drawColor() const {
    for (auto& c : node().components())
        if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled() && s->target() == this)
            return color * s->currentTint();
    return color;
}

Selectable::~Selectable() {
    // The systems hold a raw pointer to the pressed widget, which must be dropped before this
    // object is gone.
    for (UiSystem* u : systems()) u->forget(this);
}

Graphic* Selectable::target() const {
    return targetGraphic ? targetGraphic : node().get<Graphic>();
}

Color Selectable::currentTint() const {
    // The disabled tint wins even while the widget is held.
    if (!interactable) return disabledColor;
    if (pressed_) return pressedColor;
    return normalColor;
}

void Button::pointerUp(Vec2, Vec2, bool over) {
    // Input is checked again because the button may have been disabled since the press. Letting go
    // outside cancels the click.
    if (over && acceptsInput()) click();
}

float Slider::clampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // std::clamp would pass NaN through, so it is replaced by the lower bound. The bounds may be
    // given in either order.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    v = clampValue(v);
    // The comparison uses the clamped value, so dragging past an end doesn't notify again. The
    // value is stored before listeners run, so a listener that sets the same value ends here
    // instead of recursing.
    if (v == value_) return;
    value_ = v;
    updateVisuals();
    onValueChanged.invoke(v);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, the value 7 gives
    // 0.3.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::updateVisuals() {
    float f = normalizedValue();
    bool horizontal = direction == Direction::LeftToRight;
    if (fillRect) {
        fillRect->anchorMin = {0, 0};
        fillRect->anchorMax = horizontal ? Vec2{f, 1} : Vec2{1, f};
    }
    if (handleRect) {
        // Both anchors sit at the same fraction along the sliding axis, so the handle's length
        // there comes from its sizeDelta alone.
        handleRect->anchorMin = horizontal ? Vec2{f, 0} : Vec2{0, f};
        handleRect->anchorMax = horizontal ? Vec2{f, 1} : Vec2{1, f};
    }
}

void Slider::pointerDrag(Vec2 p, Vec2 screen) {
    auto* rt = node().get<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect(screen);
    // Also runs on the press, so the value jumps to the pointer. With the left edge at 100 and
    // width 200, x 150 gives 0.25, which on a range of 0 to 8 sets 2.
    float f = direction == Direction::LeftToRight ? (r.w > 0 ? (p.x - r.x) / r.w : 0)
                                                  : (r.h > 0 ? (p.y - r.y) / r.h : 0);
    f = std::clamp(f, 0.0f, 1.0f);
    setValue(minValue + (maxValue - minValue) * f);
}

// --- traversal ---

namespace {

// Root canvases (not inside another canvas), live and enabled, in drawing order.
std::vector<Canvas*> rootCanvases(Runtime& rt) {
    std::vector<Canvas*> out;
    for (Canvas* c : rt.findAll<Canvas>()) {
        bool nested = false;
        for (Node* n = c->node().parent(); n && !nested; n = n->parent())
            nested = n->get<Canvas>() != nullptr;
        // A nested canvas is reached through its root's tree, so its own sortOrder has no effect.
        if (!nested) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

template <class Fn>
void visit(Node& n, Fn& fn) {
    // A node that fails this test hides its whole subtree. Parents come before children, which
    // gives the drawing order that hit and drawList both depend on.
    if (!n.isLive() || n.removalPending()) return;
    fn(n);
    for (Node* ch : n.children()) visit(*ch, fn);
}

template <class Fn>
void forEachWidgetNode(Runtime& rt, Fn fn) {
    for (Canvas* c : rootCanvases(rt)) visit(c->node(), fn);
}

// Text turns raycastTarget off by default, so a label lets the press reach the widget behind it. A
// Selectable counts even without a graphic.
bool isHitCandidate(Node& n) {
    for (auto& c : n.components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<Selectable*>(c.get())) return true;
    }
    return false;
}

Rect nodeRect(Node& n, Vec2 screen) {
    if (auto* rt = n.get<RectTransform>()) return rt->screenRect(screen);
    if (n.get<Canvas>()) return {0, 0, screen.x, screen.y};
    return {};
}

}  // namespace

// --- UiSystem ---

struct UiSystemHolder : Component {
    std::unique_ptr<UiSystem> system;
};

void Canvas::attached() {
    UiSystem::of(runtime());
}

UiSystem& UiSystem::of(Runtime& rt) {
    for (UiSystem* u : systems())
        if (&u->rt_ == &rt) return *u;
    Node& holder = rt.createNode("UiSystem");
    // The holder only owns the system and has nothing to run, so it stays inactive.
    holder.setActive(false);
    rt.makePersistent(holder);
    auto& h = holder.add<UiSystemHolder>();
    h.system.reset(new UiSystem(rt));
    return *h.system;
}

UiSystem::UiSystem(Runtime& rt) : rt_(rt) {
    // The runtime and the registry both keep plain pointers to this object, so the destructor has
    // to undo both registrations.
    rt_.addSystem(this);
    systems().push_back(this);
}

UiSystem::~UiSystem() {
    rt_.removeSystem(this);
    auto& all = systems();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void UiSystem::forget(Selectable* s) {
    if (pressed_ == s) pressed_ = nullptr;
}

void UiSystem::nodeRemoved(Node& node) {
    if (pressed_ && &pressed_->node() == &node) pressed_ = nullptr;
}

Node* UiSystem::hit(Vec2 p) const {
    Vec2 screen = rt_.input().screenSize();
    Node* top = nullptr;
    forEachWidgetNode(rt_, [&](Node& n) {
        if (!n.get<RectTransform>() || !isHitCandidate(n)) return;
        // Later nodes are drawn on top, so the search runs to the end and the last match wins.
        if (nodeRect(n, screen).contains(p)) top = &n;
    });
    return top;
}

void UiSystem::frameStart(Runtime& rt) {
    Input& in = rt.input();
    Vec2 screen = in.screenSize();
    Vec2 p = in.pointer();
    auto release = [&](bool over) {
        Selectable* s = pressed_;
        // The hold is cleared before pointerUp because click listeners run inside it and may
        // destroy the widget, which is not touched afterwards.
        pressed_ = nullptr;
        s->pressed_ = false;
        s->pointerUp(p, screen, over);
    };
    auto isOver = [&](Selectable* s) { return nodeRect(s->node(), screen).contains(p); };

    // A widget that stopped being live while held is let go without pointerUp, so it doesn't
    // click.
    if (pressed_ && (!pressed_->isLive() || pressed_->node().removalPending())) {
        pressed_->pressed_ = false;
        pressed_ = nullptr;
    }
    if (in.buttonDown(0)) {
        // A new press while one is still held means its release was not seen. The old one ends as
        // if outside, without a click.
        if (pressed_) release(false);
        Node* h = hit(p);
        if (!h) return;
        Selectable* sel = nullptr;
        // The nearest enabled Selectable ends the search even if it isn't interactable, so a
        // disabled button doesn't pass its press to a clickable ancestor.
        for (Node* n = h; n && !sel; n = n->parent())
            for (auto& c : n->components())
                if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) {
                    sel = s;
                    break;
                }
        if (sel && sel->acceptsInput()) {
            in.consumePointer();
            pressed_ = sel;
            sel->pressed_ = true;
            sel->pointerDown(p, screen);
            return;
        }
        // Reached when no widget took the press. Unless a blocking graphic is found on the hit
        // node or above it, the pointer stays unconsumed for the game.
        for (Node* n = h; n; n = n->parent())
            for (auto& c : n->components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && g->blocksPointer) {
                    in.consumePointer();
                    return;
                }
        return;
    }
    if (!pressed_) return;
    in.consumePointer();
    // The button state is tested as well as the up event, so the hold ends even if that event was
    // missed.
    if (in.buttonUp(0) || !in.button(0)) {
        release(isOver(pressed_));
        return;
    }
    // Leaving the widget only drops the pressed tint. The hold and the drag go on, so a slider
    // keeps following a pointer outside it.
    pressed_->pressed_ = isOver(pressed_);
    pressed_->pointerDrag(p, screen);
}

std::vector<UiQuad> UiSystem::drawList(Runtime& rt, Vec2 screen) {
    std::vector<UiQuad> out;
    forEachWidgetNode(rt, [&](Node& n) {
        auto* rtf = n.get<RectTransform>();
        if (!rtf) return;
        Rect r = rtf->screenRect(screen);
        for (auto& comp : n.components()) {
            if (!comp->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(comp.get())) {
                UiQuad q{r, {0, 0}, {1, 1}, img->drawColor(), nullptr};
                if (q.color.a <= 0 || r.w <= 0 || r.h <= 0) continue;
                if (img->sprite && img->sprite->picture) {
                    const Sprite& s = *img->sprite;
                    const Picture& pic = *s.picture;
                    float pw = static_cast<float>(pic.width()), ph = static_cast<float>(pic.height());
                    int sw = s.w > 0 ? s.w : pic.width(), sh = s.h > 0 ? s.h : pic.height();
                    q.picture = &pic;
                    // Pixels become fractions of the picture: x 64 and width 32 in a picture 256
                    // wide give u from 0.25 to 0.375.
                    q.uvMin = {s.x / pw, s.y / ph};
                    q.uvMax = {(s.x + sw) / pw, (s.y + sh) / ph};
                    if (img->preserveAspect && sw > 0 && sh > 0) {
                        float aspect = static_cast<float>(sw) / sh;
                        // Tries the full width first and falls back to the full height if that is
                        // too tall. A 200x100 sprite in a 100x100 rectangle becomes 100x50, moved
                        // up by 25.
                        float w = r.w, h = r.w / aspect;
                        if (h > r.h) {
                            h = r.h;
                            w = r.h * aspect;
                        }
                        q.rect = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
                    }
                }
                out.push_back(q);
            } else if (auto* txt = dynamic_cast<Text*>(comp.get())) {
                if (txt->text.empty()) continue;
                std::shared_ptr<Font> font = txt->font ? txt->font : Font::builtin();
                if (!font) continue;
                Canvas* c = rtf->canvas();
                // The font size is in reference units, so it takes the canvas scale to match the
                // rectangle, which is already in pixels.
                float size = txt->fontSize * (c ? c->scaleFactor(screen) : 1.0f);
                auto quads = font->layout(txt->text, size, r, txt->alignment, txt->wrap, txt->drawColor());
                out.insert(out.end(), quads.begin(), quads.end());
            }
        }
    });
    return out;
}

}  // namespace platform
