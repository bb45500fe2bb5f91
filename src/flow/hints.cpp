/*
 * Runs the confirmation dialog with its video states, and the hint button that unlocks a level's
 * hint through it. HintManager::Get either grants the hint at once or asks a question through
 * Confirmation::Request; accepting it registers a reward callback and shows the ad, and the reward
 * ends in HintManager::OnSuccess. That stores the unlock in the preferences and asks the play
 * helper for the hint. Confirmation keeps one shared state, which decides what the back key does,
 * and installs hooks that let other modules use it.
 */
#include "flow/hints.h"

#include "board/play_links.h"
#include "flow/links.h"
#include "flow/play_helper.h"
#include "levels/loader.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "state/level_state.h"

namespace flow {

// --- Confirmation ---

void Confirmation::onCreated() {
    // An instance that fails the claim installs no hooks, so the holder's stay in place.
    if (!platform::claimSingleton(this, me)) return;
    board::PlayLinks::dialogState = [] { return Confirmation::state; };
    levels::LoadingOverlay::hide = [] {
        if (Confirmation::me) Confirmation::me->showLoading(false);
    };
    state::StateLinks::showLoading = [] {
        if (Confirmation::me) Confirmation::me->showLoading(true);
    };
}

Confirmation::~Confirmation() {
    // The qualified call runs this class's own version, as virtual calls in a destructor do not
    // reach derived classes. A second run after an earlier removal returns at once, because `me`
    // no longer points here.
    Confirmation::onRemoved();
}

void Confirmation::onRemoved() {
    // Without this test, removing a duplicate would cut the hooks and reset the state of the live
    // dialog.
    if (me != this) return;
    me = nullptr;
    state = kNone;
    levels::LoadingOverlay::hide = nullptr;
    state::StateLinks::showLoading = nullptr;
}

bool Confirmation::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"Accept", &Confirmation::Accept},
                               {"Close", &Confirmation::Close},
                               {"loading_video", &Confirmation::loading_video},
                               {"videoStarted", &Confirmation::videoStarted},
                               {"videofailed", &Confirmation::videofailed},
                               {"videoClosed", &Confirmation::videoClosed},
                               {"CancelVideo", &Confirmation::CancelVideo},
                               {"CloseFailed", &Confirmation::CloseFailed},
                               {"CloseCancelded", &Confirmation::CloseCancelded}});
}

void Confirmation::onLateFrame() {
    if (runtime().input().backDown()) {
        switch (state) {
            case kQuestion: Close(); break;
            case kWaitingVideo: CancelVideo(); break;
            case kVideoClosed: CloseCancelded(); break;
            case kVideoFailed: CloseFailed(); break;
            default: break;
        }
    }
    // The indicator appears once, when the countdown crosses zero: with 0.5 left and frames of
    // 0.3, the second frame reaches -0.1 and shows it. Later frames skip the block.
    if (timer > 0) {
        timer -= runtime().clock().realDeltaTime;
        if (timer <= 0) show(loadingVideo, true);
    }
}

// A new request replaces the previous text and callback, so only the latest question can be
// accepted.
void Confirmation::Request(std::string text, OnSuccess onSuccessHandler) {
    if (message) message->text = std::move(text);
    onSuccess = std::move(onSuccessHandler);
    show(dialog, true);
    state = kQuestion;
}

void Confirmation::Accept() {
    // Closing comes first so that a callback which makes a new Request keeps its dialog open;
    // closing afterwards would hide it and reset the state.
    Close();
    // The callback may replace itself (a new Request); run a copy.
    if (OnSuccess run = onSuccess) run();
}

void Confirmation::Close() {
    state = kNone;
    show(dialog, false);
}

void Confirmation::loading_video() {
    timer = kIndicatorDelay;
    state = kWaitingVideo;
}

// Zeroing the timer matters as much as hiding: a video that starts or fails before the delay ends
// would otherwise still bring up the indicator.
void Confirmation::stopIndicator() {
    timer = 0;
    show(loadingVideo, false);
}

void Confirmation::videoStarted() {
    stopIndicator();
    state = kNone;
}

void Confirmation::videofailed() {
    stopIndicator();
    state = kVideoFailed;
    show(videoFailedDialog, true);
}

void Confirmation::videoClosed() {
    stopIndicator();
    state = kVideoClosed;
    show(videoClosedDialog, true);
}

void Confirmation::CancelVideo() {
    stopIndicator();
    state = kNone;
}

void Confirmation::CloseFailed() {
    state = kNone;
    show(videoFailedDialog, false);
}

void Confirmation::CloseCancelded() {
    state = kNone;
    show(videoClosedDialog, false);
}

void Confirmation::showLoading(bool on) {
    show(loading, on);
}

// --- HintManager ---

std::string hintKey(int world, int level) {
    return "Solution-" + std::to_string(world) + "-" + std::to_string(level);
}

// A key that was never stored reads as 0 and counts as locked. Dev mode unlocks every level
// without writing anything.
bool hintLocked(const platform::PreferenceStore& prefs) {
    const std::string key = hintKey(state::LevelButton::current_world, state::LevelButton::current_level);
    return prefs.getInt(key, 0) <= 0 && !state::GameController::is_dev_mode;
}

void HintManager::onFirstRun() {
    if (!ins) ins = this;
    show(watch_video, hintLocked(runtime().prefs()));
}

HintManager::~HintManager() {
    HintManager::onRemoved();
}

void HintManager::onRemoved() {
    if (ins == this) ins = nullptr;
}

bool HintManager::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg, {{"Get", &HintManager::Get}, {"OnSuccess", &HintManager::OnSuccess}});
}

void HintManager::Get() {
    // The button's visibility serves as the lock: once it is hidden, the hint is given with no
    // question or ad.
    if (!shown(watch_video)) {
        OnSuccess();
        return;
    }
    if (!Confirmation::me) return;
    // The dialog keeps the callback and may outlive this manager, so the token is checked before
    // `this` is used.
    auto life = lifeToken();
    Confirmation::me->Request(kQuestion, [this, life] {
        if (!life.expired()) go();
    });
}

void HintManager::go() {
    if (FlowLinks::setRewardCallback) {
        FlowLinks::setRewardCallback(nullptr);
        auto life = lifeToken();
        FlowLinks::setRewardCallback([this, life] {
            if (!life.expired()) OnSuccess();
        });
    }
    FlowLinks::call(FlowLinks::showRewardedAd);
}

void HintManager::OnSuccess() {
    show(watch_video, false);
    // Stores under the level current when the reward arrives. For world 2, level 15 the key is
    // "Solution-2-15", and the value 1 makes hintLocked false from then on.
    runtime().prefs().setInt(hintKey(state::LevelButton::current_world, state::LevelButton::current_level), 1);
    if (_playHelper) _playHelper->GetHint();
}

}  // namespace flow
