// The in-game flow's links to the ad manager, the sound handler and the game screen's menu.
#include "ads/manager.h"
#include "content/ads_content.h"
#include "content/game_flow.h"
#include "platform/ad_network_sim.h"
#include "flow/links.h"
#include "menus/audio_handler.h"
#include "menus/game_ui.h"
#include "menus/sharing.h"
#include "menus/start_manager.h"
#include "platform/audio.h"

namespace content {

void wireFlowLinks(platform::Runtime& rt) {
    using flow::FlowLinks;
    FlowLinks::showInterstitial = [] {
        if (auto* ads = ads::AdsLovingManager::instance) ads->ShowInterstitial();
    };
    FlowLinks::showRewardedAd = [] {
        if (auto* ads = ads::AdsLovingManager::instance) ads->ShowRewardedAd();
    };
    FlowLinks::setRewardCallback = [](std::function<void()> cb) {
        ads::AdsLovingManager::onVideoSuccessReward = std::move(cb);
    };
    FlowLinks::stopMusic = [] { menus::AudioHandler::stopMusic(); };
    FlowLinks::resetMusic = [] { menus::AudioHandler::resumeMusic(); };
    FlowLinks::playSound = [](int slot) { menus::AudioHandler::play(slot); };
    FlowLinks::completeSound = [] { menus::AudioHandler::complete(); };
    // Back from a level, the home screen opens on its level grid.
    FlowLinks::leavingForHome = [] { menus::StartManager::openLevelsOnEntry = true; };
    // The runtime of the game screen being built (every game screen sets these again).
    platform::Runtime* runtime = &rt;
    // The mixer is the sound handler's; without a handler there is no pause to release.
    FlowLinks::releaseAudioPause = [runtime] {
        if (menus::AudioHandler::instance) platform::AudioMixer::of(*runtime).setPaused(false);
    };
    FlowLinks::openStorePage = [runtime] {
        const std::string url = menus::storePageUrl();
        if (!url.empty()) menus::CustomTabs::LaunchURL(*runtime, url);
    };
    FlowLinks::coveredByAd = [runtime] {
        const platform::SimulatedAdNetwork* network = simulatedAdNetwork(*runtime);
        return network && network->showing() != nullptr;
    };
    FlowLinks::nextLevel = [runtime] {
        if (auto* menu = runtime->findFirst<menus::UIManagerScript>()) menu->botonNextDown();
        else flow::goToNextLevel(*runtime);
    };
}

}  // namespace content
