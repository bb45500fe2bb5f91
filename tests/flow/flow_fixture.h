// A small game screen for the flow's behaviours: the controller with plain nodes for its panels
// and controls, goal pieces and markers made on demand, the dialog host, and doubles for the ad
// manager, the sound handler and the next-level step that record what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/play_links.h"
#include "flow/hints.h"
#include "flow/links.h"
#include "flow/play_helper.h"
#include "flow/titles.h"
#include "flow/tutorial.h"
#include "levels/loader.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "state/goal_piece.h"
#include "state/level_state.h"
#include "state/play_monitor.h"

namespace flowtest {

class Basin : public state::GoalPiece {};

// What the doubles were asked.
struct Calls {
    int interstitials = 0, rewarded = 0, stops = 0, resets = 0, releases = 0, nexts = 0, completes = 0;
    std::vector<int> sounds;
    std::function<void()> reward;
};

class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        state::resetLevelState();
        fresh();
    }
    // A fresh screen: a new runtime, the flow's statics at their start, the doubles reset.
    void fresh() {
        runtime_.reset();
        state::resetMonitorState();
        flow::resetFlowState();
        board::PlayLinks::reset();
        runtime_ = std::make_unique<platform::Runtime>();
        calls = {};
        ph = nullptr;
        flow::FlowLinks::showInterstitial = [this] { ++calls.interstitials; };
        flow::FlowLinks::showRewardedAd = [this] { ++calls.rewarded; };
        flow::FlowLinks::setRewardCallback = [this](std::function<void()> cb) { calls.reward = std::move(cb); };
        flow::FlowLinks::stopMusic = [this] { ++calls.stops; };
        flow::FlowLinks::resetMusic = [this] { ++calls.resets; };
        flow::FlowLinks::releaseAudioPause = [this] { ++calls.releases; };
        flow::FlowLinks::playSound = [this](int s) { calls.sounds.push_back(s); };
        flow::FlowLinks::completeSound = [this] { ++calls.completes; };
        flow::FlowLinks::nextLevel = [this] { ++calls.nexts; };
    }
    void TearDown() override {
        runtime_.reset();
        flow::resetFlowState();
        board::PlayLinks::reset();
        state::resetLevelState();
        state::resetMonitorState();
    }

    platform::Node& hidden(const char* name, platform::Node* parent = nullptr) {
        platform::Node& n = rt().createNode(name, parent);
        n.setActive(false);
        return n;
    }

    // The controller and its configured nodes; the pause and hint buttons and the top bar shown.
    flow::PlayHelper& buildController() {
        ph = &rt().createNode("PlayHelper").add<flow::PlayHelper>();
        ph->top = &rt().createNode("top");
        ph->pauseButtun = &rt().createNode("Pause", ph->top);
        ph->hintButton = &rt().createNode("Hint", ph->top);
        ph->pausePanel = &hidden("pausePanel");
        ph->completePanel = &hidden("completePanel");
        ph->ratePanel = &hidden("ratePanel");
        ph->hintCloseButtun = &hidden("hintClose");
        return *ph;
    }
    flow::Confirmation& buildHost() {
        platform::Node& n = rt().createNode("Confirmation");
        auto& host = n.add<flow::Confirmation>();
        host.dialog = &hidden("dialog", &n);
        host.message = &rt().createNode("message", host.dialog).add<platform::Text>();
        host.loadingVideo = &hidden("loadingVideo", &n);
        host.videoFailedDialog = &hidden("videoFailedDialog", &n);
        host.videoClosedDialog = &hidden("videoClosedDialog", &n);
        host.loading = &hidden("loading", &n);
        return host;
    }
    void addBasin() { rt().createNode("Cuba").add<Basin>(); }
    void addMarker() { rt().createNode("Marca").add<state::Register>(); }

    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) rt().frame(dt);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void back() {
        rt().input().feedKey(platform::Key::Back, true);
        rt().frame(1.0f / 60.0f);
        rt().input().feedKey(platform::Key::Back, false);
        rt().frame(1.0f / 60.0f);
    }
    // Starts the controller with one basin and runs until the goal count is taken.
    void startLevel(int basins = 1) {
        for (int i = 0; i < basins; ++i) addBasin();
        frames(20);
        ASSERT_TRUE(ph->goalCountTaken());
    }
    static bool shown(platform::Node* n) { return flow::shown(n); }

    platform::Runtime& rt() { return *runtime_; }

    std::unique_ptr<platform::Runtime> runtime_;
    flow::PlayHelper* ph = nullptr;
    Calls calls;
};

}  // namespace flowtest
