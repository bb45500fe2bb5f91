// Scripted input: a list of pointer actions (press, move, release, swipe, back, waits) played
// into the runtime's input one frame at a time, so tests and the headless runner can play the
// game the way a person does.
//
// Text form, one action per line ('#' starts a comment):
//   press X Y            pointer to (X, Y) and button 0 down
//   move X Y [FRAMES]    pointer moves there in a straight line over FRAMES frames (default 1)
//   release [X Y]        button 0 up (after moving there, when given)
//   tap X Y              press, then release on the next frame
//   swipe X1 Y1 X2 Y2 [FRAMES]   press, move over FRAMES frames (default 10), release
//   back                 the back key
//   down B / up B        pointer button B (0 primary, 1 secondary, 2 middle) goes down / up where
//                        the pointer is, so press ... down 1 ... up 1 ... release holds both
//   wait N               N frames without input
//   waitsec S            S seconds of game time without input
// Wherever "X Y" stands, a named point may stand instead: one word that is not a number, such
// as "cell:2:3" (the centre of board cell column 2, row 3). A resolver supplied by the screen
// turns it into a screen point when the action runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace platform {

class Input;
struct Clock;

struct ScriptPoint {
    Vec2 at;                        // used when `named` is empty
    std::string named;              // e.g. "cell:2:3"
};

struct ScriptAction {
    enum Kind { Press, Move, Release, Tap, Swipe, Back, WaitFrames, WaitSeconds, ButtonDown, ButtonUp } kind;
    ScriptPoint a, b;
    bool hasPoint = false;
    int frames = 1;
    int button = 0;  // ButtonDown, ButtonUp
    float seconds = 0;
    int line = 0;
};

class InputScript {
public:
    using Resolver = std::function<std::optional<Vec2>(std::string_view name)>;

    // Parses the text form; on failure returns nullopt and describes the first bad line.
    static std::optional<InputScript> parse(std::string_view text, std::string* error);
    void add(ScriptAction a) { actions_.push_back(std::move(a)); }
    void setResolver(Resolver r) { resolver_ = std::move(r); }

    // Feeds this frame's events. Call once per frame before the input latches them.
    void step(Input& input, const Clock& clock);
    bool finished() const { return index_ >= actions_.size(); }
    // Set when a named point could not be resolved; the script then stops.
    const std::string& error() const { return error_; }
    const std::vector<ScriptAction>& actions() const { return actions_; }

private:
    std::optional<Vec2> resolve(const ScriptPoint& p);
    std::vector<ScriptAction> actions_;
    std::size_t index_ = 0;
    int progress_ = 0;       // frames spent in the current action
    double waitUntil_ = -1;  // game time that ends a waitsec
    Vec2 from_, to_;
    Vec2 cursor_;            // where the scripted pointer is
    Resolver resolver_;
    std::string error_;
};

}  // namespace platform
