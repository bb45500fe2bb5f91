// The in-game controller `PlayHelper`: pause and resume, the back key, leaving to the home screen,
// restarting, the hint board and its close control, the level-complete sequence that follows the
// completion monitor (state::PlayHelper), the next level and the rate-the-app prompt shown
// between levels.
//
// Contract:
//  - One controller per game screen; `me` points at it from its first run until it is removed.
//  - `gamePaused` (blocks dragging, through board::PlayLinks) and `count` are statics that outlive
//    the screen; a controller sets `gamePaused` to false when it first runs. resetFlowState()
//    puts them back to their start values.
//  - The level-complete sequence: pause, hide `top`, record the level in its world, `timer` := 2
//    (real time), `state` := 1; when the timer runs out an interstitial is requested and, 0.2 s of
//    game time later, `state` := 2 and `completePanel` is shown. A further marker starts it over.
//  - The back key (only while no dialog is up) acts by the first rule that applies: state 1
//    nothing, state 2 Home, pause button shown Pause, pause panel shown Resume, hint-close shown
//    CloseHint.
//  - The rate prompt comes on every fourth next-level press while "rate_count" is below 6.
//  - Every configured node may be missing; what it would show or hide is then skipped.
#pragma once

#include <memory>
#include <string_view>

#include "platform/runtime.h"
#include "state/play_monitor.h"

namespace levels {
class SaveLoadManager;
}

namespace flow {

class PlayHelper : public state::PlayHelper {
public:
    static inline PlayHelper* me = nullptr;
    static inline bool gamePaused = false;
    static inline int count = 0;

    static constexpr float kCompleteDelay = 2.0f;   // real seconds before the panel sequence
    static constexpr float kPanelWait = 0.2f;       // game seconds before the panel shows
    static constexpr int kRateNever = 6;

    // States of the level.
    static constexpr int kPlaying = 0, kCompleteWaiting = 1, kCompletePanel = 2;

    platform::Node* pausePanel = nullptr;
    platform::Node* completePanel = nullptr;
    platform::Node* ratePanel = nullptr;
    platform::Node* hintButton = nullptr;
    platform::Node* pauseButtun = nullptr;
    platform::Node* top = nullptr;
    // hintCloseButtun is the monitor's (state::PlayHelper).
    levels::SaveLoadManager* slm = nullptr;

    float timer = 0;
    int state = kPlaying;

    ~PlayHelper() override;
    void onFirstRun() override;
    void onFrame() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void Pause();
    void Resume();
    void Home();
    void Restart();
    void GetHint();
    void CloseHint();
    void Next();
    void RateUs();
    void CancelRateUs();
    void DenyRateUs();
    void Complete();
    // The timer ran out: an interstitial, then the timed sequence `wait`.
    void Completed();

    // The handle of the home screen's asynchronous load, once Home() has started it.
    const std::shared_ptr<platform::ScreenLoad>& homeLoad() const { return homeLoad_; }

protected:
    void startLevelComplete() override;

private:
    void timerStep();
    void backKeyStep();
    void goNext();
    void swapBoard(bool toSolution);
    std::shared_ptr<platform::ScreenLoad> homeLoad_;
};

// Whether a configured node is there and shown.
bool shown(const platform::Node* n);
// Shows or hides a configured node that may be missing.
void show(platform::Node* n, bool on);

// The stored rate-prompt counter.
constexpr const char* kRateCountKey = "rate_count";

// Puts the flow's statics back to their start values (controller, dialog host, hint, tutorial,
// environments) and clears the links it fills.
void resetFlowState();

}  // namespace flow
