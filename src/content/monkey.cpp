/*
 * Plays the game unattended with seeded random input and reports what it reached and what broke. A
 * run is a series of app lives: each builds a Runtime, works through a queue of input steps, then
 * tears everything down, until the frame budget is spent. When the queue is empty a weighted
 * choice adds the steps of one action. After each frame the counters are updated, progress is
 * compared with earlier frames and the play invariants are checked. A failure ends the current
 * life but not the run, and the next life starts from a reset game.
 */
#include "content/monkey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>

#include "board/block_movement.h"
#include "content/board_points.h"
#include "content/content.h"
#include "content/next_drag.h"
#include "content/play_invariants.h"
#include "content/statics.h"
#include "content/ui_style.h"
#include "levels/loader.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/text_numbers.h"
#include "platform/ui.h"
#include "state/play_monitor.h"
#include "state/prefs_keys.h"

namespace content {

namespace {

using platform::Runtime;
using platform::TouchPhase;
using platform::Vec2;

constexpr int kWorlds = 3;
constexpr int kSettleFrames = 120;      // frames after a level start before its node count is taken
constexpr std::size_t kNodeSlack = 200;  // node count a restarted level may exceed its first by

// splitmix64: the raw bits are the same on every standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0 for an empty range without drawing a number, so such a call does not advance the
    // sequence.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1. Hence
    // chance(0) never succeeds and chance(1) always does.
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    bool chance(float p) { return unit() < p; }

private:
    std::uint64_t s_;
};

// One step of an action: something done to the input, then frames run.
struct Step {
    // May be empty: a pure wait has only frames.
    std::function<void(Runtime&)> act;
    // Zero is allowed, as for an act that ends the life at once.
    int frames = 1;
};

struct Weighted {
    const char* name;
    int weight;
};

// The actions and how often each is chosen; the solving drag is the most common so that play
// gets deep into levels and the panels after them.
constexpr Weighted kActions[] = {
    {"solve", 300}, {"drag", 180}, {"button", 150}, {"swipe", 90}, {"wait", 90}, {"tap", 80},
    {"back", 60},   {"two-fingers", 30}, {"kill", 3}, {"quit", 2},
};

class Monkey {
public:
    explicit Monkey(const MonkeyOptions& o) : o_(o), rng_(o.seed) { summary_.seed = o.seed; }

    MonkeySummary run() {
        // Created before the first life and read after the last, so log lines from all lives are
        // searched for trouble.
        platform::log::Capture log;
        while (summary_.frames < o_.frames) {
            startApp();
            playOneLife();
            endApp();
        }
        for (const std::string& line : log.lines())
            if (looksLikeTrouble(line) && summary_.warnings.size() < 20) summary_.warnings.push_back(line);
        return summary_;
    }

private:
    // A case-sensitive substring search, which is why both spellings of \"cannot\" are listed.
    static bool looksLikeTrouble(const std::string& line) {
        for (const char* word : {"cannot", "Cannot", "failed", "damaged", "not a number"})
            if (line.find(word) != std::string::npos) return true;
        return false;
    }

    void startApp() {
        // Clears the game's static state before a new Runtime exists, so nothing from earlier play
        // leaks into this life.
        resetGame();
        rt_ = std::make_unique<Runtime>();
        rt_->input().setScreenSize({static_cast<float>(o_.width), static_cast<float>(o_.height)});
        if (!o_.dataDir.empty()) {
            // With a data directory, saved files and preferences survive from one life to the
            // next. completedBest_ is then kept too, so progress lost over a kill or quit shows up
            // as a failure.
            platform::files::dataDirectory() = platform::files::Directory(o_.dataDir);
            rt_->setPreferenceStore(std::make_unique<platform::PreferenceStore>(o_.dataDir / "preferences.txt"));
        } else {
            // Without this reset, observe would take the fresh, empty preferences for lost
            // progress.
            completedBest_.fill(0);  // progress in memory does not outlive the app
        }
        registerAll(*rt_);
        std::string why;
        if (rt_->hasScreen("Home")) rt_->loadScreenNow("Home");
        else if (!startGame(*rt_, 1, false, &why)) fail("the app cannot start level 1: " + why);
        ++summary_.appStarts;
        // Steps left over from an interrupted gesture belong to the previous life and must not
        // reach the new Runtime.
        steps_.clear();
        lifeEnds_ = false;
        // A new loader or controller may get the address of an old one. Forgetting the old
        // pointers makes sure that it still counts as new.
        loader_ = nullptr;
        controller_ = nullptr;
        controllerSolved_ = false;
        wasMoving_ = false;
    }

    void endApp() {
        // The Runtime goes first, while the static state its objects may use is still in place;
        // only then is that state reset.
        rt_.reset();
        resetGame();
    }

    void playOneLife() {
        while (!lifeEnds_ && summary_.frames < o_.frames) {
            if (steps_.empty()) choose();
            Step s = std::move(steps_.front());
            steps_.pop_front();
            if (s.act) s.act(*rt_);
            // The life and the budget are checked before each frame, so a long wait stops partway
            // when a check fails or the budget runs out.
            for (int i = 0; i < s.frames && !lifeEnds_ && summary_.frames < o_.frames; ++i) frame();
            if (rt_->quitRequested()) lifeEnds_ = true;
        }
    }

    void frame() {
        rt_->frame(o_.frameTime);
        // Counted before the checks, so failure messages number frames from 1.
        ++summary_.frames;
        observe();
        if (auto broken = brokenPlayInvariant(*rt_)) fail(*broken);
    }

    void fail(const std::string& what) {
        // Only the first 20 failures are kept, which bounds the report on a long run; the life
        // ends either way.
        if (summary_.failures.size() < 20)
            summary_.failures.push_back("frame " + std::to_string(summary_.frames) + ": " + what);
        lifeEnds_ = true;  // a broken game is not played on; the next start is checked afresh
    }

    // Counts what happened this frame and checks what must never go backwards.
    void observe() {
        Runtime& rt = *rt_;
        summary_.screens.insert(rt.currentScreen());
        // Panels are looked for on every fourth frame only, so one that shows for less time than
        // that can go unrecorded.
        if (summary_.frames % 4 == 0) notePanels();
        bool moving = board::BlockMovment::MoviendoBloque;
        // A drop is the moment the moving flag falls, so holding a block for many frames still
        // counts once.
        if (wasMoving_ && !moving) ++summary_.drops;
        wasMoving_ = moving;
        auto* loader = rt.currentScreen() == "Game" ? levels::SaveLoadManager::instance : nullptr;
        // A changed loader pointer on the game screen marks a level start, restarts included when
        // they bring a new loader. Leaving the screen stores null, so coming back counts again.
        if (loader && loader != loader_) {
            ++summary_.levelStarts;
            summary_.levels.insert(state::PlayMonitor::nivelActual);
            settleCountdown_ = kSettleFrames;
        }
        loader_ = loader;
        // The countdown already ticks on the frame that set it, so nodes are counted on the 120th
        // frame including that one. Leaving the level earlier skips the count.
        if (loader && settleCountdown_ > 0 && --settleCountdown_ == 0) checkNodeCount(state::PlayMonitor::nivelActual);
        auto* controller = state::PlayHelper::me;
        // A new controller clears the latch. Without the latch, a solved level would be counted
        // again on each frame it stays on screen.
        if (controller != controller_) controllerSolved_ = false;
        controller_ = controller;
        if (controller && controller->solved() && !controllerSolved_) {
            controllerSolved_ = true;
            ++summary_.levelsCompleted;
        }
        // Compares the stored progress with the highest value seen so far, so a drop is caught on
        // the frame it appears.
        for (int w = 0; w < kWorlds; ++w) {
            int done = state::keys::getWorldCompleted(rt.prefs(), w);
            if (done < completedBest_[w])
                fail("the completed levels of world " + std::to_string(w) + " went down from " +
                     std::to_string(completedBest_[w]) + " to " + std::to_string(done));
            completedBest_[w] = std::max(completedBest_[w], done);
        }
    }

    void notePanels() {
        for (auto* panel : rt_->findAll<style::ModalPanel>())
            if (panel->node().isLive()) summary_.panels.insert(rt_->currentScreen() + "/" + panel->node().name());
    }

    void checkNodeCount(int level) {
        std::size_t now = rt_->nodeCount();
        // Keeps the first count for a level through the whole run, across lives, because emplace
        // does not overwrite. After a first count of 300, a later start fails only above 300 * 2 +
        // 200 = 800 nodes.
        auto [it, fresh] = firstNodeCount_.emplace(level, now);
        if (!fresh && now > it->second * 2 + kNodeSlack)
            fail("level " + std::to_string(level) + " has " + std::to_string(now) + " nodes after a start, " +
                 std::to_string(it->second) + " the first time");
    }

    // --- actions ---

    void choose() {
        int total = 0;
        for (const auto& a : kActions) total += a.weight;
        int pick = rng_.below(total);
        const char* name = kActions[0].name;
        // Walks the table, taking off each weight passed. A pick of 350 is past \"solve\" (300),
        // leaves 50, and 50 is below 180, so \"drag\" is chosen.
        for (const auto& a : kActions) {
            if (pick < a.weight) {
                name = a.name;
                break;
            }
            pick -= a.weight;
        }
        ++summary_.actions[name];
        std::string n = name;
        // Each branch has to queue at least one step, because playOneLife takes the front of the
        // queue right after this. A name added to kActions therefore needs a branch here. \"kill\"
        // ends the life without telling the game, while \"quit\" asks the Runtime and gives it a
        // frame.
        if (n == "solve") solvingDrag();
        else if (n == "drag") randomDrag();
        else if (n == "button") pressButton();
        else if (n == "swipe") swipe();
        else if (n == "wait") steps_.push_back({nullptr, 10 + rng_.below(170)});
        else if (n == "tap") tap(randomPoint());
        else if (n == "back") backKey(10 + rng_.below(30));
        else if (n == "two-fingers") twoFingers();
        else if (n == "kill") steps_.push_back({[this](Runtime&) { ++summary_.kills; lifeEnds_ = true; }, 0});
        else if (n == "quit") steps_.push_back({[](Runtime& rt) { rt.requestQuit(); }, 1});
    }

    Vec2 screen() const { return {static_cast<float>(o_.width), static_cast<float>(o_.height)}; }
    // Braces fix the order of the two draws, x before y, so a seed gives the same point with any
    // compiler.
    Vec2 randomPoint() { return {rng_.range(0, screen().x), rng_.range(0, screen().y)}; }

    // A finger or the mouse (chosen per gesture) pressing, moving in `moves` frames, releasing.
    void gesture(Vec2 from, Vec2 to, int moves, bool backMidway = false) {
        bool touch = rng_.chance(0.5f);
        // A touch also moves the pointer and presses button 0; the mouse feeds only those two. The
        // steps hold copies of this helper and the points, since they run after gesture has
        // returned.
        auto press = [touch](Runtime& rt, Vec2 p, bool down) {
            if (touch) rt.input().feedTouch(0, down ? TouchPhase::Began : TouchPhase::Ended, p);
            rt.input().feedPointer(p);
            rt.input().feedButton(0, down);
        };
        steps_.push_back({[=](Runtime& rt) { press(rt, from, true); }, 2});
        for (int i = 1; i <= moves; ++i) {
            // Even steps along a straight line, with the last one exactly on `to`, so the release
            // happens where the movement ended.
            Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves));
            steps_.push_back({[=](Runtime& rt) {
                                  if (touch) rt.input().feedTouch(0, TouchPhase::Moved, p);
                                  rt.input().feedPointer(p);
                              },
                              1});
            // Presses back while the finger is still down. With a single move, moves / 2 is 0 and
            // never matches, so no back key is sent.
            if (backMidway && i == moves / 2) backKey(1);
        }
        // Holds still for three frames at the target before letting go.
        steps_.push_back({nullptr, 3});
        steps_.push_back({[=](Runtime& rt) { press(rt, to, false); }, 1});
    }

    void solvingDrag() {
        auto drag = nextSolvingDrag(*rt_);
        if (!drag) {
            // With no solving drag on offer, try to get closer to a level through the menus; if
            // that finds nothing to tap, wait 30 frames so the action still queues a step.
            if (!menuStep()) steps_.push_back({nullptr, 30});
            return;
        }
        gesture(drag->press, drag->release, 12 + rng_.below(20));
        steps_.push_back({nullptr, 30 + rng_.below(40)});
    }

    // Outside a level the solving action walks the menus toward one by their controls: an open
    // level of the grid, else the first world, else the play button, whichever is showing.
    bool menuStep() {
        if (rt_->currentScreen() == "Game") return false;
        std::string target;
        // Later matches overwrite earlier ones, so the last open level found is the one tapped.
        for (auto* lb : rt_->findAll<state::LevelButton>())
            if (lb->look() == state::ButtonLook::Open && lb->button && lb->button->acceptsInput())
                target = lb->node().name();
        // Tried in order and only while no target is set, so a world button wins over the play
        // button.
        for (const char* name : {"WorldEASY", "PlayButton"})
            if (target.empty() && rt_->find(name)) target = name;
        auto p = target.empty() ? std::nullopt : resolveScriptPoint(*rt_, "button:" + target);
        // A control that resolves to no point on the screen counts as no step, and the caller
        // waits instead.
        if (!p) return false;
        tap(*p);
        return true;
    }

    void randomDrag() {
        Vec2 from = randomPoint();
        // On the game screen the drag starts at a random piece, aimed 4 units above its position.
        // The random point stays in use when there are no pieces or the piece has no screen point.
        if (auto* loader = levels::SaveLoadManager::instance; loader && rt_->currentScreen() == "Game") {
            auto pieces = loader->pieces();
            if (!pieces.empty()) {
                platform::Vec3 at = pieces[static_cast<std::size_t>(rng_.below(static_cast<int>(pieces.size())))]->position();
                if (auto p = screenPointOf(*rt_, at + platform::Vec3{0, 4, 0})) from = *p;
            }
        }
        Vec2 to = randomPoint();
        // Kinds 0 to 2 replace the target, the last one by a random board cell if that cell
        // resolves to a point. Kind 3 keeps the random point.
        int kind = rng_.below(4);
        if (kind == 0) to = from + Vec2{rng_.range(-30, 30), rng_.range(-30, 30)};  // a nudge
        else if (kind == 1) to = {rng_.chance(0.5f) ? -20.0f : screen().x + 20, rng_.range(0, screen().y)};  // off the board
        else if (kind == 2) {
            int n = boardSize();
            std::string cell = "drop:" + std::to_string(rng_.below(n)) + ":" + std::to_string(rng_.below(n));
            if (auto p = resolveScriptPoint(*rt_, cell)) to = *p;
        }
        gesture(from, to, 1 + rng_.below(60), rng_.chance(0.1f));
        steps_.push_back({nullptr, 10 + rng_.below(40)});
    }

    void pressButton() {
        std::vector<std::string> names;
        for (auto* b : rt_->findAll<platform::Button>())
            if (b->acceptsInput()) names.push_back(b->node().name());
        std::sort(names.begin(), names.end());  // the order the runtime keeps them in is not the seed's business
        if (!names.empty()) {
            const std::string& name = names[static_cast<std::size_t>(rng_.below(static_cast<int>(names.size())))];
            // Falls through to a random tap when no button accepts input or the chosen one has no
            // point.
            if (auto p = resolveScriptPoint(*rt_, "button:" + name)) {
                tap(*p);
                return;
            }
        }
        tap(randomPoint());
    }

    void tap(Vec2 at) {
        // Pressing and releasing at one spot, with 1 to 4 still moves between, keeps the finger
        // down for 6 to 9 frames.
        gesture(at, at, 1 + rng_.below(4));
        steps_.push_back({nullptr, 5 + rng_.below(30)});
    }

    void swipe() {
        Vec2 from = randomPoint();
        // Six swipes in ten start in the outer 15% at the left or right. On a screen 1000 wide
        // that means 0 to 150 or 850 to 1000.
        if (rng_.chance(0.6f)) from.x = rng_.chance(0.5f) ? rng_.range(0, screen().x * 0.15f) : rng_.range(screen().x * 0.85f, screen().x);
        Vec2 to = from + Vec2{rng_.range(-500, 500), rng_.range(-60, 60)};
        gesture(from, to, 3 + rng_.below(8));
        steps_.push_back({nullptr, 20 + rng_.below(40)});
    }

    void backKey(int framesAfter) {
        // Down and up are separate steps with a frame between, so the game sees the key held for
        // one frame.
        steps_.push_back({[](Runtime& rt) { rt.input().feedKey(platform::Key::Back, true); }, 1});
        steps_.push_back({[](Runtime& rt) { rt.input().feedKey(platform::Key::Back, false); }, framesAfter});
    }

    void twoFingers() {
        Vec2 a = randomPoint(), b = randomPoint();
        // One shared offset moves the fingers in opposite directions, a by +da and b by -da, which
        // makes them pinch, spread or twist. Only touches are fed here, not the pointer or the
        // button.
        Vec2 da{rng_.range(-200, 200), rng_.range(-200, 200)};
        steps_.push_back({[=](Runtime& rt) {
                              rt.input().feedTouch(0, TouchPhase::Began, a);
                              rt.input().feedTouch(1, TouchPhase::Began, b);
                          },
                          1});
        for (int i = 1; i <= 6; ++i)
            steps_.push_back({[=](Runtime& rt) {
                                  rt.input().feedTouch(0, TouchPhase::Moved, a + da * (i / 6.0f));
                                  rt.input().feedTouch(1, TouchPhase::Moved, b - da * (i / 6.0f));
                              },
                              1});
        steps_.push_back({[=](Runtime& rt) {
                              rt.input().feedTouch(0, TouchPhase::Ended, a + da);
                              rt.input().feedTouch(1, TouchPhase::Ended, b - da);
                          },
                          20});
    }

    MonkeyOptions o_;
    Rng rng_;
    MonkeySummary summary_;
    std::unique_ptr<Runtime> rt_;
    std::deque<Step> steps_;
    bool lifeEnds_ = false;
    // Stored as void pointers because they are only compared, never followed; the objects may
    // already be gone.
    const void* loader_ = nullptr;
    const void* controller_ = nullptr;
    bool controllerSolved_ = false;
    bool wasMoving_ = false;
    int settleCountdown_ = 0;
    std::array<int, kWorlds> completedBest_{};
    std::map<int, std::size_t> firstNodeCount_;
};

}  // namespace

// Writes the JSON by hand. `first` is reset for each list so that a comma goes before each element
// except the first. Texts pass through jsonQuoted because failures and warnings can hold arbitrary
// characters.
std::string MonkeySummary::json() const {
    std::string out = "{\"seed\":" + std::to_string(seed) + ",\"frames\":" + std::to_string(frames) +
                      ",\"app_starts\":" + std::to_string(appStarts) + ",\"kills\":" + std::to_string(kills) +
                      ",\"level_starts\":" + std::to_string(levelStarts) +
                      ",\"levels_completed\":" + std::to_string(levelsCompleted) + ",\"drops\":" + std::to_string(drops);
    out += ",\"screens\":[";
    bool first = true;
    for (const auto& s : screens) out += (first ? "" : ",") + platform::text::jsonQuoted(s), first = false;
    out += "],\"panels\":[";
    first = true;
    for (const auto& s : panels) out += (first ? "" : ",") + platform::text::jsonQuoted(s), first = false;
    out += "],\"levels\":[";
    first = true;
    for (int l : levels) out += (first ? "" : ",") + std::to_string(l), first = false;
    out += "],\"actions\":{";
    first = true;
    for (const auto& [k, v] : actions) out += (first ? "" : ",") + platform::text::jsonQuoted(k) + ":" + std::to_string(v), first = false;
    out += "},\"failures\":[";
    first = true;
    for (const auto& f : failures) out += (first ? "" : ",") + platform::text::jsonQuoted(f), first = false;
    out += "],\"warnings\":[";
    first = true;
    for (const auto& w : warnings) out += (first ? "" : ",") + platform::text::jsonQuoted(w), first = false;
    return out + "]}";
}

// Each call has its own counters and generator, but the game keeps static state that startApp and
// endApp reset, so two runs must not overlap in one process.
MonkeySummary runMonkey(const MonkeyOptions& options) { return Monkey(options).run(); }

}  // namespace content
