/*
 * Turns input events arriving at arbitrary times into one stable picture per frame. The feed calls
 * only append to a queue; beginFrame clears the previous frame's edges, then applies queued events
 * in order until one would hide an earlier change, and leaves the rest for later frames. Held
 * state carries over between frames, while presses, releases and scroll last for one. Call
 * withhold after beginFrame, which would otherwise clear the consumed mark again.
 */
#include "platform/input.h"

#include <algorithm>

namespace platform {

void Input::feedPointer(Vec2 pos) { queue_.push_back({Event::Pointer, 0, false, pos}); }
void Input::feedButton(int button, bool down) {
    // Filtering here matters because beginFrame indexes its arrays with the button number
    // unchecked.
    if (valid(button)) queue_.push_back({Event::Button, button, down, {}});
}
void Input::feedTouch(int fingerId, TouchPhase phase, Vec2 pos) {
    queue_.push_back({Event::TouchEv, fingerId, false, pos, phase});
}
void Input::feedKey(Key k, bool down) {
    if (k != Key::Count) queue_.push_back({Event::KeyEv, static_cast<int>(k), down, {}});
}
void Input::feedScroll(float amount) { queue_.push_back({Event::Scroll, 0, false, {}, TouchPhase::Began, amount}); }

void Input::withhold() {
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    // With the touch removed, later moves and the end of that finger find no entry and are
    // dropped, so the whole gesture stays hidden.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Began; });
    scroll_ = 0;
    consumed_ = true;
}

void Input::beginFrame() {
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    scroll_ = 0;
    consumed_ = false;
    // Touches that ended last frame are gone; the others stand still unless moved below.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    bool changedButton[kButtons] = {};
    bool changedKey[static_cast<int>(Key::Count)] = {};
    std::vector<int> changedTouch;
    // Latch events in order; a second change of the same button, key or finger waits for the
    // next frame so that a quick press is seen down in one frame and up in the next.
    while (!queue_.empty()) {
        Event e = queue_.front();
        if (e.kind == Event::Button) {
            // Leaving the loop without popping keeps this event and all behind it in order. Down,
            // up, down queued together therefore take three frames. A repeat of the current state
            // sets no edge and is simply discarded.
            if (changedButton[e.a]) break;
            if (e.down != held_[e.a]) {
                changedButton[e.a] = true;
                held_[e.a] = e.down;
                (e.down ? down_ : up_)[e.a] = true;
            }
        } else if (e.kind == Event::KeyEv) {
            if (changedKey[e.a]) break;
            if (e.down != keyHeld_[e.a]) {
                changedKey[e.a] = true;
                keyHeld_[e.a] = e.down;
                if (e.down) keyDown_[e.a] = true;
            }
        } else if (e.kind == Event::Pointer) {
            pointer_ = e.pos;
        } else if (e.kind == Event::Scroll) {
            scroll_ += e.amount;
        } else {
            auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.a; });
            bool seen = std::find(changedTouch.begin(), changedTouch.end(), e.a) != changedTouch.end();
            if (e.phase == TouchPhase::Began) {
                if (it != touches_.end()) {
                    if (seen) break;
                    it->position = e.pos;
                } else {
                    touches_.push_back({e.a, e.pos, {}, TouchPhase::Began});
                }
                changedTouch.push_back(e.a);
            } else if (it != touches_.end()) {
                if (e.phase == TouchPhase::Moved || e.phase == TouchPhase::Stationary) {
                    // Moves within a frame add up: from x 10 to 14 to 20 gives 4 + 6 = 10. A touch
                    // that began this frame keeps its Began phase even if it moves.
                    it->deltaPosition = it->deltaPosition + (e.pos - it->position);
                    it->position = e.pos;
                    if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
                } else {
                    if (seen && it->phase == TouchPhase::Began) break;  // ends next frame
                    it->deltaPosition = it->deltaPosition + (e.pos - it->position);
                    it->position = e.pos;
                    it->phase = e.phase;
                }
                if (!seen) changedTouch.push_back(e.a);
            }
        }
        queue_.pop_front();
    }
    // Measured between frames, so several pointer events in one frame give a single total motion.
    pointerDelta_ = pointer_ - lastPointer_;
    lastPointer_ = pointer_;
}

void Input::reset() {
    queue_.clear();
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(held_), std::end(held_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyHeld_), std::end(keyHeld_), false);
    touches_.clear();
    pointerDelta_ = {};
    // The pointer keeps its position; matching lastPointer_ to it means the next delta covers only
    // motion fed after the reset.
    lastPointer_ = pointer_;
    scroll_ = 0;
    consumed_ = false;
}

float Input::axis(std::string_view name) const {
    auto held = [&](Key k) { return keyHeld_[static_cast<int>(k)]; };
    if (name == "Mouse X") return pointerDelta_.x * 0.1f;
    if (name == "Mouse Y") return pointerDelta_.y * 0.1f;
    // Each side counts once however many of its keys are held, and opposite sides cancel: Right
    // with A gives 1 - 1 = 0.
    if (name == "Horizontal")
        return static_cast<float>((held(Key::Right) || held(Key::D)) - (held(Key::Left) || held(Key::A)));
    if (name == "Vertical") return static_cast<float>((held(Key::Up) || held(Key::W)) - (held(Key::Down) || held(Key::S)));
    return 0;
}

}  // namespace platform
