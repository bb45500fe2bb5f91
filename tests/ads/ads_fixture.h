// A runtime with the ad manager on the simulated network and a memory-only attribution
// stand-in, stepped at a fixed frame time.
#pragma once

#include <memory>

#include "ads/manager.h"
#include "platform/ad_network_sim.h"
#include "platform/attribution.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace adstest {

// A network that answers at once and always fills, unless a test says otherwise.
inline platform::SimulatedAdConfig sureNetwork(double fill = 1.0) {
    platform::SimulatedAdConfig c;
    c.waterfall = {{"Sim One", fill, 0.5, 0.0, 0.0, 0.0, 10.0}};
    c.initLatency = 0.25;
    c.viewRefresh = 0;
    return c;
}

struct AdsFixture {
    explicit AdsFixture(platform::SimulatedAdConfig config = sureNetwork())
        : network(std::make_unique<platform::SimulatedAdNetwork>(config)) {
        ads::AdsLovingManager::onVideoSuccessReward = nullptr;
        rt = std::make_unique<platform::Runtime>();
        rt->addSystem(network.get());
    }
    ~AdsFixture() {
        rt.reset();
        ads::AdsLovingManager::onVideoSuccessReward = nullptr;
    }

    // Adds a manager node the way a screen does; returns the behaviour.
    ads::AdsLovingManager& addManager(ads::AdSettings settings = ads::AdSettings::placeholders()) {
        platform::Node& n = rt->createNode("AdsLovingManager");
        auto& m = n.add<ads::AdsLovingManager>();
        m.sdk = network.get();
        m.attribution = &attribution;
        m.settings = std::move(settings);
        return m;
    }

    void run(double seconds, float step = 0.05f) {
        int frames = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) rt->frame(step);
    }
    // Runs frames until `done` holds (at most `limit` seconds); true when it did.
    template <class F>
    bool runUntil(F done, double limit = 600, float step = 0.05f) {
        for (double t = 0; t < limit; t += step) {
            if (done()) return true;
            rt->frame(step);
        }
        return done();
    }

    platform::log::Capture logs;
    std::unique_ptr<platform::SimulatedAdNetwork> network;
    platform::FileAttribution attribution;
    std::unique_ptr<platform::Runtime> rt;
};

}  // namespace adstest
