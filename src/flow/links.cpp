/*
 * Empties the links to ads, sound and menus, builds the store address and supplies the built-in
 * step to the next level.
 */
#include "flow/links.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "state/level_state.h"

namespace flow {

void FlowLinks::reset() {
    showInterstitial = nullptr;
    showRewardedAd = nullptr;
    setRewardCallback = nullptr;
    stopMusic = nullptr;
    resetMusic = nullptr;
    releaseAudioPause = nullptr;
    playSound = nullptr;
    completeSound = nullptr;
    nextLevel = nullptr;
    leavingForHome = nullptr;
    coveredByAd = nullptr;
    openStorePage = nullptr;
}

std::string StorePage::url() {
    return "https://" + host + "/store/apps/details?id=" + packageId + "&hl=en";
}

void goToNextLevel(platform::Runtime& rt) {
    // Both counters move before the load, so the new screen's titles read the new level: global 57
    // becomes 58.
    state::LevelButton::current_level += 1;
    state::PlayMonitor::nivelActual += 1;
    platform::log::write("Next level " + std::to_string(state::PlayMonitor::nivelActual));
    rt.loadScreen("Game");
}

}  // namespace flow
