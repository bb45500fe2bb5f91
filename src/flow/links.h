// Links from the in-game flow to the subsystems it drives but does not own: the ad manager
// (interstitials, rewarded videos and the single reward callback), the sound handler (music
// tracks, sound slots, the completion sound, the global audio pause) and the game screen's menu
// behaviour (the next level). `src/content` fills them with the real subsystems; tests fill them
// with doubles. An empty link does nothing, except `nextLevel`: without it the flow goes on to
// the next level itself (flow::goToNextLevel).
#pragma once

#include <functional>
#include <string>

namespace platform {
class Runtime;
}

namespace flow {

struct FlowLinks {
    // AdsLovingManager.instance.ShowInterstitial().
    static inline std::function<void()> showInterstitial;
    // AdsLovingManager.instance.ShowRewardedAd().
    static inline std::function<void()> showRewardedAd;
    // AdsLovingManager.onVideoSuccessReward := callback (an empty callback clears it).
    static inline std::function<void(std::function<void()>)> setRewardCallback;
    // AudioHandler.instance.Stop(): the two music tracks stop.
    static inline std::function<void()> stopMusic;
    // AudioHandler.instance.Reset(): the music tracks start again.
    static inline std::function<void()> resetMusic;
    // Releases the global audio pause.
    static inline std::function<void()> releaseAudioPause;
    // AudioHandler.instance.PlaySound(slot).
    static inline std::function<void(int slot)> playSound;
    // AudioHandler.instance.Complete(): the music stops and sound 5 plays.
    static inline std::function<void()> completeSound;
    // UIManagerScript.botonNextDown().
    static inline std::function<void()> nextLevel;
    // Opens the app's store page (the menus' page opener with their store settings). Without it
    // the flow opens StorePage::url() through the platform host.
    static inline std::function<void()> openStorePage;
    // Whether a full-screen ad covers the game now (the hint countdown waits meanwhile, as the game
    // would be suspended under an ad on a phone).
    static inline std::function<bool()> coveredByAd;
    // Called as the flow leaves the level for the home screen (the menus open their level grid).
    static inline std::function<void()> leavingForHome;

    static void call(const std::function<void()>& fn) {
        if (fn) fn();
    }
    static bool adCovers() { return coveredByAd && coveredByAd(); }
    static void reset();
};

// The store page the rate prompt opens when no page opener is linked. The host and the app's
// package identifier are settings.
struct StorePage {
    static inline std::string host = "play.google.com";
    static inline std::string packageId = "com.acequia.puzzle";
    // "https://" + host + "/store/apps/details?id=" + packageId + "&hl=en".
    static std::string url();
};

// Goes on to the next level as the game screen's menu does: adds 1 to the level within the world
// and to the global level number, writes a log line and switches to the screen "Game".
void goToNextLevel(platform::Runtime& rt);

}  // namespace flow
