/*
 * Decides when a level is solved by comparing the live goal markers with the live goal pieces. A
 * marker's first run reaches the controller through `me`, and registered_tree then counts the
 * whole scene again instead of adding one, so markers that have gone drop out. Get supplies the
 * number to reach, and judges a marker that ran too early.
 */
#include "state/play_monitor.h"

#include <string>

#include "platform/log.h"
#include "platform/runtime.h"

namespace state {

int countGoalPieces(platform::Runtime& rt) {
    return static_cast<int>(rt.findAll<GoalPiece>().size());
}
int countMarkers(platform::Runtime& rt) {
    return static_cast<int>(rt.findAll<Register>().size());
}

// --- Register ---

void Register::onFirstRun() {
    PlayHelper* helper = PlayHelper::me;
    if (!helper) return;
    helper->registered_tree(0);
    platform::log::write(std::to_string(helper->registered_tree()));
    helper->registered_tree(0);
    if (StateLinks::playSound) StateLinks::playSound(6);
}

// --- PlayHelper ---

void PlayHelper::onFirstRun() {
    me = this;
    invoke("Get", kGoalCountDelay);
}

void PlayHelper::onRemoved() {
    // A newer controller may already have put itself in `me`; removing the old one must not clear
    // that.
    if (me == this) me = nullptr;
}

bool PlayHelper::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg, {{"Get", &PlayHelper::Get}});
}

void PlayHelper::Get() {
    max_tree = countGoalPieces(runtime());
    goalCountTaken_ = true;
    // A marker that came before the count could not be judged then; judge it now.
    if (earlyMarker_) {
        earlyMarker_ = false;
        registered_tree(0);
    }
}

void PlayHelper::registered_tree(int /*ignored*/) {
    if (hintCloseButtun && hintCloseButtun->isLive()) return;
    if (solutionOnBoard) return;
    r_tree = countMarkers(runtime());
    if (!goalCountTaken_) {
        earlyMarker_ = true;
        return;
    }
    // With max_tree 3, two markers stop here and a third starts the sequence.
    if (r_tree < max_tree) return;
    startLevelComplete();
}

void PlayHelper::startLevelComplete() {
    ++completions_;
    LevelButton::Completed(runtime().prefs(), LevelButton::current_world, LevelButton::current_level);
    if (levelCompleteHook) levelCompleteHook(*this);
}

void resetMonitorState() {
    PlayHelper::me = nullptr;
    PlayHelper::levelCompleteHook = nullptr;
    PlayHelper::solutionOnBoard = false;
}

}  // namespace state
