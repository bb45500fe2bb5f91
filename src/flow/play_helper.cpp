/*
 * Drives a level from its first frame to the screen that follows it. Each frame advances the
 * completion timer and then turns a back press into one of the methods that callOperation also
 * offers by name. Finishing a level passes through the timer, an interstitial and a short timed
 * sequence before the panel appears. Which nodes are visible, not a separate mode variable, tells
 * the back key whether the pause panel or the hint is open. Every answer to the rate prompt leads
 * on to the next level.
 */
#include "flow/play_helper.h"

#include <algorithm>

#include "board/play_links.h"
#include "flow/hints.h"
#include "flow/links.h"
#include "flow/titles.h"
#include "flow/tutorial.h"
#include "flow/undo.h"
#include "levels/loader.h"
#include "platform/log.h"

namespace flow {

bool shown(const platform::Node* n) {
    return n && n->isLive();
}

void show(platform::Node* n, bool on) {
    if (n) n->setActive(on);
}

void PlayHelper::onFirstRun() {
    state::PlayHelper::onFirstRun();
    me = this;
    gamePaused = false;
    // The hook reads the static flag and holds no controller, so it stays valid after this one is
    // removed.
    board::PlayLinks::gamePaused = [] { return PlayHelper::gamePaused; };
}

PlayHelper::~PlayHelper() {
    // Cleared only while it still points here, so a newer controller that has taken the pointer
    // keeps it.
    if (me == this) me = nullptr;
    if (state::PlayHelper::me == this) state::PlayHelper::me = nullptr;
}

void PlayHelper::onRemoved() {
    // Leaving from the pause panel skips Resume, so the music that Pause stopped is restarted
    // here.
    FlowLinks::call(FlowLinks::releaseAudioPause);
    FlowLinks::call(FlowLinks::resetMusic);
    if (me == this) me = nullptr;
    state::PlayHelper::onRemoved();
}

bool PlayHelper::callOperation(std::string_view name, const platform::OpArg& arg) {
    if (platform::dispatch(this, name, arg,
                           {{"Pause", &PlayHelper::Pause},
                            {"Resume", &PlayHelper::Resume},
                            {"Home", &PlayHelper::Home},
                            {"Restart", &PlayHelper::Restart},
                            {"GetHint", &PlayHelper::GetHint},
                            {"CloseHint", &PlayHelper::CloseHint},
                            {"Next", &PlayHelper::Next},
                            {"RateUs", &PlayHelper::RateUs},
                            {"CancelRateUs", &PlayHelper::CancelRateUs},
                            {"DenyRateUs", &PlayHelper::DenyRateUs},
                            {"Complete", &PlayHelper::Complete}}))
        return true;
    // Names outside the table fall through to the completion monitor's own operations.
    return state::PlayHelper::callOperation(name, arg);
}

void PlayHelper::onFrame() {
    timerStep();
    backKeyStep();
}

void PlayHelper::timerStep() {
    // Zero or less means idle, so the step that crosses zero calls Completed once for each start
    // of the timer.
    if (timer <= 0) return;
    timer -= runtime().clock().realDeltaTime;
    if (timer <= 0) Completed();
}

void PlayHelper::backKeyStep() {
    if (Confirmation::state > 0 || !runtime().input().backDown()) return;
    // This state lasts until the panel is shown, so back does nothing during the 2 s timer and the
    // 0.2 s after it.
    if (state == kCompleteWaiting) return;
    if (state == kCompletePanel) return Home();
    if (shown(pauseButtun)) return Pause();
    if (shown(pausePanel)) return Resume();
    if (shown(hintCloseButtun)) return CloseHint();
}

void PlayHelper::startLevelComplete() {
    gamePaused = true;
    show(top, false);
    state::PlayHelper::startLevelComplete();  // records the level in its world
    timer = kCompleteDelay;
    state = kCompleteWaiting;
}

void PlayHelper::Completed() {
    FlowLinks::call(FlowLinks::showInterstitial);
    platform::Sequence wait;
    wait.waitGame(kPanelWait).then([this] {
        state = kCompletePanel;
        show(completePanel, true);
    });
    runtime().start(this, std::move(wait));
}

void PlayHelper::Pause() {
    show(pauseButtun, false);
    gamePaused = true;
    show(pausePanel, true);
    FlowLinks::call(FlowLinks::stopMusic);
}

void PlayHelper::Resume() {
    FlowLinks::call(FlowLinks::releaseAudioPause);
    gamePaused = false;
    show(pausePanel, false);
    show(pauseButtun, true);
    FlowLinks::call(FlowLinks::resetMusic);
}

// A repeated press while the screen loads asks for an interstitial again but starts no second
// load.
void PlayHelper::Home() {
    FlowLinks::call(FlowLinks::showInterstitial);
    if (homeLoad_) return;  // already on the way
    FlowLinks::call(FlowLinks::leavingForHome);
    homeLoad_ = runtime().loadScreenAsync("Home");
    auto load = homeLoad_;
    platform::Sequence loadHome;
    loadHome.waitUntil([load] { return load->done; });
    runtime().start(this, std::move(loadHome));
}

void PlayHelper::Restart() {
    FlowLinks::call(FlowLinks::showInterstitial);
    if (UndoManager::me) UndoManager::me->clear();  // a restarted level starts without its moves
    runtime().loadScreen(runtime().currentScreen());
}

// The board swap runs after this frame's physics steps: the pieces it removes stay live until the
// end of the frame, and the new board must not meet them (their water would flow into it).
void PlayHelper::swapBoard(bool toSolution) {
    levels::SaveLoadManager* loader = slm;
    if (!loader) return;
    // The loader may be gone when the deferred call runs; the expired token then keeps the raw
    // pointer from being used.
    auto life = loader->lifeToken();
    invokeLater(0, [loader, life, toSolution] {
        if (life.expired()) return;
        if (toSolution) loader->okSolution();
        else loader->doSolucionLevel();
    });
}

void PlayHelper::GetHint() {
    swapBoard(true);
    show(pauseButtun, false);
    show(hintButton, false);
    show(hintCloseButtun, true);
    if (FlowLinks::playSound) FlowLinks::playSound(4);
}

void PlayHelper::CloseHint() {
    swapBoard(false);
    show(pauseButtun, true);
    show(hintButton, true);
    show(hintCloseButtun, false);
}

void PlayHelper::Next() {
    // Three presses take count from 0 to 3 and move on; the fourth finds 3, resets it and stops at
    // the prompt. Once the stored value reaches 6 the prompt is skipped and the press goes
    // straight on.
    if (count >= 3) {
        platform::PreferenceStore& prefs = runtime().prefs();
        const int rateCount = prefs.getInt(kRateCountKey, 0);
        if (rateCount < kRateNever) {
            count = 0;
            // Stored on showing, before any answer, so a prompt that is left unanswered still
            // counts.
            prefs.setInt(kRateCountKey, rateCount + 1);
            show(ratePanel, true);
            return;
        }
    }
    ++count;
    goNext();
}

void PlayHelper::RateUs() {
    platform::PreferenceStore& prefs = runtime().prefs();
    // Adds to the 1 already stored when the prompt was shown: a first prompt takes 0 to 1, and
    // accepting it makes 3.
    prefs.setInt(kRateCountKey, prefs.getInt(kRateCountKey, 0) + 2);
    if (FlowLinks::openStorePage) FlowLinks::openStorePage();
    else if (auto& open = runtime().host().openUrl) open(StorePage::url());
    goNext();
}

void PlayHelper::CancelRateUs() {
    platform::PreferenceStore& prefs = runtime().prefs();
    // Keeps the value below the limit, so putting the prompt off never silences it: shown at 5 it
    // was stored as 6, and this takes it back to 5.
    prefs.setInt(kRateCountKey, std::min(prefs.getInt(kRateCountKey, 0), kRateNever - 1));
    goNext();
}

void PlayHelper::DenyRateUs() {
    runtime().prefs().setInt(kRateCountKey, kRateNever);
    goNext();
}

void PlayHelper::Complete() {
    show(pauseButtun, false);
}

void PlayHelper::goNext() {
    if (FlowLinks::nextLevel) FlowLinks::nextLevel();
    else goToNextLevel(runtime());
}

}  // namespace flow

namespace flow {

// Only statics and hooks change: live objects are not destroyed and the stored rate_count is kept.
// Links filled by other subsystems are emptied too, and have no effect until they are filled
// again.
void resetFlowState() {
    PlayHelper::me = nullptr;
    PlayHelper::gamePaused = false;
    PlayHelper::count = 0;
    Confirmation::me = nullptr;
    Confirmation::state = 0;
    HintManager::ins = nullptr;
    Tutorial::change = false;
    EnvLoader::i = 0;
    FlowLinks::reset();
    board::PlayLinks::gamePaused = nullptr;
    board::PlayLinks::dialogState = nullptr;
    board::PlayLinks::tutorialChange = nullptr;
    levels::LoadingOverlay::hide = nullptr;
    state::StateLinks::showLoading = nullptr;
}

}  // namespace flow
