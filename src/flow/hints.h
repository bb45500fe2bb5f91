// The hint of a level and the dialog host.
//
// `HintManager` (game screen): the hint of a level is locked until the player has watched one
// rewarded video for it; the unlock is stored for good under "Solution-" + world + "-" + level.
// In developer mode the hint is always free. Pressing the hint button (Get) shows the solution at
// once when unlocked, else asks "WATCH VIDEO TO GET HINT?" through the dialog host; accepting
// points the ad manager's single reward callback at this manager and asks for a rewarded video.
// The reward stores the unlock before the controller shows the solution.
//
// `Confirmation` (persistent, one for the whole run): the question dialog, the loading-video
// indicator (shown 0.1 s of real time after loading_video), the video-failed and video-closed
// notices and the loading overlay of a level launch. Its static `state` is above 0 while a
// dialog is up; dragging and the controller's back key ignore input meanwhile. It acts on the
// back key in its late-frame step, after every other behaviour, so one press closes only the
// dialog. A second host (its screen entered again) removes itself at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/runtime.h"

namespace platform {
class Text;
class PreferenceStore;
}  // namespace platform

namespace flow {

class PlayHelper;

class Confirmation : public platform::Behaviour {
public:
    using OnSuccess = std::function<void()>;

    static inline Confirmation* me = nullptr;
    // 0 nothing up, 1 question dialog, 2 waiting for the video, 3 video-closed notice,
    // 4 video-failed notice.
    static inline int state = 0;
    static constexpr int kNone = 0, kQuestion = 1, kWaitingVideo = 2, kVideoClosed = 3, kVideoFailed = 4;
    static constexpr float kIndicatorDelay = 0.1f;

    platform::Text* message = nullptr;
    OnSuccess onSuccess;
    platform::Node* dialog = nullptr;
    platform::Node* loadingVideo = nullptr;
    platform::Node* videoFailedDialog = nullptr;
    platform::Node* videoClosedDialog = nullptr;
    platform::Node* loading = nullptr;
    float timer = 0;

    // A runtime that ends does not remove its nodes one by one: the host forgets itself here too.
    ~Confirmation() override;
    void onCreated() override;
    void onLateFrame() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void Request(std::string text, OnSuccess onSuccessHandler);
    void Accept();
    void Close();
    void loading_video();
    void videoStarted();
    void videofailed();
    void videoClosed();
    void CancelVideo();
    void CloseFailed();
    void CloseCancelded();

    // The loading overlay of a level launch.
    void showLoading(bool on);

private:
    void stopIndicator();
};

class HintManager : public platform::Behaviour {
public:
    static inline HintManager* ins = nullptr;
    static constexpr const char* kQuestion = "WATCH VIDEO TO GET HINT?";

    platform::Node* watch_video = nullptr;
    PlayHelper* _playHelper = nullptr;

    ~HintManager() override;
    void onFirstRun() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // The hint button.
    void Get();
    // The reward (or a free hint): stores the unlock, then shows the solution.
    void OnSuccess();

private:
    void go();
};

// "Solution-" + world + "-" + level.
std::string hintKey(int world, int level);
// Whether the hint of the current level is locked: its stored value is 0 or less and developer
// mode is off.
bool hintLocked(const platform::PreferenceStore& prefs);

}  // namespace flow
