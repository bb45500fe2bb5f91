// The completion monitor: goal markers (Register) and the monitor's share of the in-game
// controller (PlayHelper): the goal count taken 0.2 s after the controller first runs, the
// recount whenever a marker first runs, and the start of the level-complete sequence once there
// are as many live markers as goal pieces.
#pragma once

#include <functional>
#include <string_view>

#include "platform/behaviour.h"
#include "state/goal_piece.h"
#include "state/level_state.h"

namespace state {

class PlayHelper;

// Goal marker: one is live for each goal piece that water of its colour reaches.
class Register : public platform::Behaviour {
public:
    void onFirstRun() override;
};

// The in-game controller's completion monitor. The in-game controller derives from it (or sets
// `levelCompleteHook`) to run the rest of the level-complete sequence.
// A derived controller that overrides onFirstRun, onRemoved or callOperation calls the base
// versions (the goal count is scheduled by name as "Get").
class PlayHelper : public platform::Behaviour {
public:
    // The live controller; set when it first runs, cleared when it is removed.
    static inline PlayHelper* me = nullptr;
    // Runs the controller's part of the level-complete sequence's first step (pause, top bar,
    // timer, state). May run twice in the same instant: each marker recounts twice.
    static inline std::function<void(PlayHelper&)> levelCompleteHook;

    // True while the board shows the level's stored solution (the solution switch, the hint, the
    // tenth level's glimpse; the loader sets it): nothing is counted or recorded meanwhile.
    static inline bool solutionOnBoard = false;

    static constexpr float kGoalCountDelay = 0.2f;

    // Goal count: live goal pieces, taken once by Get(); 0 before that.
    int max_tree = 0;
    // Marker count at the last recount.
    int r_tree = 0;
    // The hint-close control (configured); while it is shown nothing is counted.
    platform::Node* hintCloseButtun = nullptr;

    // Reading gives r_tree; writing recounts and tests (the value is ignored).
    int registered_tree() const { return r_tree; }
    void registered_tree(int ignored);

    // Takes the goal count.
    void Get();
    // Whether the goal count has been taken.
    bool goalCountTaken() const { return goalCountTaken_; }
    // How many times the level-complete sequence has been started on this screen.
    int completions() const { return completions_; }
    bool solved() const { return completions_ > 0; }

    void onFirstRun() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

protected:
    // First step of the level-complete sequence: records the level as completed in its world,
    // then runs levelCompleteHook. A derived controller extends it.
    virtual void startLevelComplete();

private:
    bool goalCountTaken_ = false;
    bool earlyMarker_ = false;
    int completions_ = 0;
};

// Live, enabled goal pieces on the screen.
int countGoalPieces(platform::Runtime& rt);
// Live, enabled goal markers on the screen.
int countMarkers(platform::Runtime& rt);

// Resets the monitor's statics (PlayHelper::me and the hook).
void resetMonitorState();

}  // namespace state
