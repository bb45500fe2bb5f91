/*
 * Turns script text into a list of actions and plays that list back as input events, one step call
 * at a time. Parsing checks each line's shape and stops at the first bad one, but a named point is
 * only stored as text; it becomes a position when its action runs, so the resolver must be set
 * before then. Playback keeps its place in an action index, a per-action progress count and a wait
 * deadline, which are reset together when an action ends. The last pointer position carries over
 * from one action to the next.
 */
#include "platform/script.h"

#include <charconv>
#include <sstream>

#include "platform/input.h"
#include "platform/text_numbers.h"
#include "platform/time.h"

namespace platform {

namespace {
// The returned views point into the given line, so they are valid only while the script text is.
// Runs of spaces, tabs and carriage returns count as one gap, which lets text with CRLF line ends
// parse the same.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool number(std::string_view w, float& out) { return text::parseFloat(w, out); }

// The whole word must be used up: "10" passes, but "10x" fails because reading stops at the x.
bool integer(std::string_view w, int& out) {
    auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    return r.ec == std::errc{} && r.ptr == w.data() + w.size();
}

bool isNumber(std::string_view w) {
    float f;
    return number(w, f);
}

// Reads a point at w[i]: two numbers, or one word naming a point ("cell:2:3").
bool point(const std::vector<std::string_view>& w, std::size_t& i, std::size_t end, ScriptPoint& out) {
    if (i >= end) return false;
    if (isNumber(w[i])) {
        // A word that reads as a number commits to the two-number form, so "5 cell:2:3" is refused
        // rather than taken as a name. The index moves only on success.
        if (i + 1 >= end || !isNumber(w[i + 1])) return false;
        number(w[i], out.at.x);
        number(w[i + 1], out.at.y);
        i += 2;
        return true;
    }
    // A named point is one word ("cell:2:3").
    out.named = std::string(w[i++]);
    return true;
}
}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string* error) {
    InputScript s;
    int lineNo = 0;
    auto fail = [&](const std::string& why) -> std::optional<InputScript> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // When the text ends in a newline the rest is empty and the loop stops, so no extra line
        // is counted. Blank and comment lines do count, which keeps reported numbers equal to
        // those in the text.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        // The cut comes before the split into words, so a '#' inside a word also starts a comment:
        // "wait 5#x" reads as "wait 5".
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        ScriptAction a{};
        // Kept so that a point that fails to resolve during playback can still be reported by
        // line.
        a.line = lineNo;
        std::string_view cmd = w[0];
        std::size_t i = 1, n = w.size();
        if (cmd == "press" || cmd == "tap") {
            a.kind = cmd == "press" ? ScriptAction::Press : ScriptAction::Tap;
            if (!point(w, i, n, a.a) || i != n) return fail("expected: " + std::string(cmd) + " X Y");
            a.hasPoint = true;
        } else if (cmd == "move") {
            a.kind = ScriptAction::Move;
            if (!point(w, i, n, a.a)) return fail("expected: move X Y [FRAMES]");
            // The count must be the last word and at least 1, since step divides by it.
            if (i < n && (i + 1 != n || !integer(w[i], a.frames) || a.frames < 1)) return fail("bad frame count");
            a.hasPoint = true;
        } else if (cmd == "release") {
            a.kind = ScriptAction::Release;
            if (n > 1) {
                if (!point(w, i, n, a.a) || i != n) return fail("expected: release [X Y]");
                a.hasPoint = true;
            }
        } else if (cmd == "swipe") {
            a.kind = ScriptAction::Swipe;
            // Replaces the field's default of 1; a count given on the line overwrites it below.
            a.frames = 10;
            if (!point(w, i, n, a.a) || !point(w, i, n, a.b)) return fail("expected: swipe X1 Y1 X2 Y2 [FRAMES]");
            if (i < n) {
                if (i + 1 != n || !integer(w[i], a.frames) || a.frames < 1) return fail("bad frame count");
            }
            a.hasPoint = true;
        } else if (cmd == "back") {
            a.kind = ScriptAction::Back;
            if (n != 1) return fail("back takes nothing");
        } else if (cmd == "down" || cmd == "up") {
            a.kind = cmd == "down" ? ScriptAction::ButtonDown : ScriptAction::ButtonUp;
            if (n != 2 || !integer(w[1], a.button) || a.button < 0 || a.button > 2)
                return fail("expected: " + std::string(cmd) + " BUTTON (0, 1 or 2)");
        } else if (cmd == "wait") {
            a.kind = ScriptAction::WaitFrames;
            if (n != 2 || !integer(w[1], a.frames) || a.frames < 0) return fail("expected: wait FRAMES");
        } else if (cmd == "waitsec") {
            a.kind = ScriptAction::WaitSeconds;
            if (n != 2 || !number(w[1], a.seconds) || a.seconds < 0) return fail("expected: waitsec SECONDS");
        } else {
            return fail("unknown action \"" + std::string(cmd) + "\"");
        }
        s.actions_.push_back(std::move(a));
    }
    return s;
}

// Having no resolver and a resolver that finds nothing end the same way, with error_ set. The
// index is still on the failing action, so finished() stays false and a caller waiting for the end
// must look at error() too.
std::optional<Vec2> InputScript::resolve(const ScriptPoint& p) {
    if (p.named.empty()) return p.at;
    if (resolver_)
        if (auto v = resolver_(p.named)) return v;
    error_ = "line " + std::to_string(index_ < actions_.size() ? actions_[index_].line : 0) +
             ": cannot find the point \"" + p.named + "\"";
    return std::nullopt;
}

// An action that feeds input ends the call, so two such actions never share a frame. Only a
// finished wait goes round the loop again.
void InputScript::step(Input& input, const Clock& clock) {
    if (!error_.empty()) return;
    while (index_ < actions_.size()) {
        const ScriptAction& a = actions_[index_];
        auto next = [&] {
            ++index_;
            progress_ = 0;
            waitUntil_ = -1;
        };
        switch (a.kind) {
            case ScriptAction::Press: {
                auto p = resolve(a.a);
                if (!p) return;
                input.feedPointer(*p);
                input.feedButton(0, true);
                cursor_ = *p;
                next();
                return;
            }
            case ScriptAction::Release: {
                if (a.hasPoint) {
                    auto p = resolve(a.a);
                    if (!p) return;
                    input.feedPointer(*p);
                    cursor_ = *p;
                }
                input.feedButton(0, false);
                next();
                return;
            }
            case ScriptAction::Tap: {
                // The first call presses and the second releases, so the button is seen down for a
                // frame.
                if (progress_ == 0) {
                    auto p = resolve(a.a);
                    if (!p) return;
                    input.feedPointer(*p);
                    input.feedButton(0, true);
                    cursor_ = *p;
                    progress_ = 1;
                } else {
                    input.feedButton(0, false);
                    next();
                }
                return;
            }
            case ScriptAction::Move:
            case ScriptAction::Swipe: {
                bool swipe = a.kind == ScriptAction::Swipe;
                if (progress_ == 0) {
                    // Both ends are resolved before anything is fed, so a swipe with a missing
                    // point never leaves the button down. They are resolved once and kept for the
                    // later frames.
                    auto to = resolve(swipe ? a.b : a.a);
                    if (!to) return;
                    if (swipe) {
                        auto from = resolve(a.a);
                        if (!from) return;
                        from_ = *from;
                        input.feedPointer(from_);
                        input.feedButton(0, true);
                        cursor_ = from_;
                    } else {
                        from_ = cursor_;
                    }
                    to_ = *to;
                    progress_ = 1;
                    if (swipe) return;  // the press gets a frame of its own
                }
                int k = progress_;
                // A move from (0,0) to (100,0) over 4 frames feeds x = 25, 50, 75, 100, starting
                // on its first call. A swipe of 10 frames takes 11 calls: the press, then ten
                // moves, the last of which also releases.
                Vec2 p = from_ + (to_ - from_) * (static_cast<float>(k) / static_cast<float>(a.frames));
                input.feedPointer(p);
                cursor_ = p;
                if (k >= a.frames) {
                    if (swipe) input.feedButton(0, false);
                    next();
                } else {
                    ++progress_;
                }
                return;
            }
            case ScriptAction::Back:
                input.feedKey(Key::Back, true);
                input.feedKey(Key::Back, false);
                next();
                return;
            case ScriptAction::ButtonDown:
            case ScriptAction::ButtonUp:
                input.feedPointer(cursor_);
                input.feedButton(a.button, a.kind == ScriptAction::ButtonDown);
                next();
                return;
            case ScriptAction::WaitFrames:
                // With "wait 2" two calls feed nothing, and the third runs the next action; "wait
                // 0" costs no frame.
                if (progress_ >= a.frames) {
                    next();
                    continue;  // a finished wait lets the next action run this frame
                }
                ++progress_;
                return;
            case ScriptAction::WaitSeconds:
                // A negative value means no deadline is set yet, so it is fixed on the first call
                // only. At time 3.0, "waitsec 0.5" sets 3.5, and the first call at or past that
                // goes on to the next action.
                if (waitUntil_ < 0) waitUntil_ = clock.time + a.seconds;
                if (clock.time >= waitUntil_) {
                    next();
                    continue;
                }
                return;
        }
    }
}

}  // namespace platform
