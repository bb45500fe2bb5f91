// Player input as the game reads it each frame (pointer, touches, back key, axes, screen size),
// fed by a front end or by a scripted-input source. Screen points are in screen units with the
// origin at the bottom-left corner and y growing upwards.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { Left, Right, Up, Down, A, D, W, S, Back, Count };

class Input {
public:
    // This frame's state.
    bool buttonDown(int button) const { return valid(button) && down_[button]; }
    bool button(int button) const { return valid(button) && held_[button]; }
    bool buttonUp(int button) const { return valid(button) && up_[button]; }
    Vec2 pointer() const { return pointer_; }
    Vec2 pointerDelta() const { return pointerDelta_; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // The back key (Escape on a desktop, the phone's back button) went down this frame.
    bool backDown() const { return keyDown_[static_cast<int>(Key::Back)]; }
    bool keyHeld(Key k) const { return keyHeld_[static_cast<int>(k)]; }
    bool keyDown(Key k) const { return keyDown_[static_cast<int>(k)]; }
    // "Mouse X", "Mouse Y": pointer motion this frame in screen units times 0.1;
    // "Horizontal", "Vertical": -1, 0 or 1 from the arrow keys or WASD. Unknown names give 0.
    float axis(std::string_view name) const;
    float scroll() const { return scroll_; }
    Vec2 screenSize() const { return screenSize_; }
    float screenWidth() const { return screenSize_.x; }
    float screenHeight() const { return screenSize_.y; }

    // A widget took this frame's pointer press; the board must not also react to it.
    void consumePointer() { consumed_ = true; }
    bool pointerConsumed() const { return consumed_; }

    // Feeding. Events queue up and are latched by beginFrame; a button that goes down and up
    // between two frames is seen down in one frame and up in the next.
    void setScreenSize(Vec2 size) { screenSize_ = size; }
    void feedPointer(Vec2 pos);
    void feedButton(int button, bool down);
    void feedTouch(int fingerId, TouchPhase phase, Vec2 pos);
    void feedKey(Key k, bool down);
    void feedScroll(float amount);
    void beginFrame();
    // Hides this frame's presses (pointer buttons, keys, new touches, scroll) from everything that
    // reads input after the call, and marks the pointer consumed: a full-screen overlay takes them.
    // Held buttons and releases stay, so a gesture already under way can end.
    void withhold();
    // Forgets held buttons and queued events (a screen switch keeps them; tests may not).
    void reset();

    static constexpr int kButtons = 3;

private:
    struct Event {
        enum Kind { Pointer, Button, TouchEv, KeyEv, Scroll } kind;
        int a = 0;
        bool down = false;
        Vec2 pos;
        TouchPhase phase = TouchPhase::Began;
        float amount = 0;
    };
    static bool valid(int b) { return b >= 0 && b < kButtons; }

    std::deque<Event> queue_;
    bool down_[kButtons] = {}, held_[kButtons] = {}, up_[kButtons] = {};
    bool keyDown_[static_cast<int>(Key::Count)] = {}, keyHeld_[static_cast<int>(Key::Count)] = {};
    Vec2 pointer_, pointerDelta_, lastPointer_;
    std::vector<Touch> touches_;
    float scroll_ = 0;
    Vec2 screenSize_{1280, 720};
    bool consumed_ = false;
};

}  // namespace platform
