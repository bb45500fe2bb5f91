// The simulated ad network: deterministic draws, the waterfall's outcomes and error codes,
// events only on update, the shown ad's countdown and close control, views and the options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads_fixture.h"

using platform::AdErrorCode;
using platform::AdFormat;
using platform::SimulatedAdConfig;
using platform::SimulatedAdNetwork;

namespace {

// Sixteen lower-case hexadecimal digits, a form the network accepts as a unit id.
const std::string kUnit = "0123456789abcdef";

// Steps a network by itself (no runtime) until `seconds` have passed.
void advance(SimulatedAdNetwork& n, double seconds, double step = 0.05) {
    // The network's clock moves only through update, so time here is simulated and nothing sleeps.
    // The small slack in the loop below keeps rounding in the repeated additions from causing an
    // extra step.
    double end = n.now() + seconds;
    while (n.now() < end - 1e-9) n.update(n.now() + step);
}

// Steps just past the initialisation delay, so callers can subscribe and load at once without
// start-up events in their counts.
SimulatedAdNetwork initialised(SimulatedAdConfig c) {
    SimulatedAdNetwork n(std::move(c));
    n.initialize();
    advance(n, c.initLatency + 0.1);
    return n;
}

// What a sequence of loads gave: the filling network and revenue, or the error code.
std::vector<std::string> loadOutcomes(SimulatedAdConfig c, int loads) {
    SimulatedAdNetwork n(c);
    std::vector<std::string> out;
    n.interstitial.loaded.subscribe([&](const std::string&, const platform::AdInfo& i) {
        out.push_back(i.networkName + " " + std::to_string(i.revenue));
    });
    n.interstitial.loadFailed.subscribe([&](const std::string&, const platform::AdError& e) {
        out.push_back(std::string(platform::adErrorCodeName(e.code)));
    });
    n.initialize();
    // Each round asks for one load and waits ten seconds for its answer, adding one entry to the
    // result. An ad that filled is then shown and closed, which uses it up before the next round.
    for (int i = 0; i < loads; ++i) {
        n.load(AdFormat::Interstitial, kUnit);
        advance(n, 10);
        if (n.isReady(AdFormat::Interstitial, kUnit)) {
            n.show(AdFormat::Interstitial, kUnit);
            advance(n, 0.1);
            // Together with the step above this passes closeAfter, so the close is accepted; the
            // last step delivers its event.
            advance(n, c.closeAfter);
            n.closeShowing();
            advance(n, 0.1);
        }
    }
    return out;
}

}  // namespace

TEST(SimulatedNetwork, TheSameSeedGivesTheSameAds) {
    SimulatedAdConfig c;
    c.seed = 7;
    auto a = loadOutcomes(c, 20);
    auto b = loadOutcomes(c, 20);
    // Twenty loads must give twenty answers before the comparison means anything; two empty lists
    // would be equal as well.
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    c.seed = 8;
    EXPECT_NE(loadOutcomes(c, 20), a);
}

TEST(SimulatedNetwork, GeneratorDrawsFromRawBits) {
    platform::SplitMix64 g(1);
    // Pins the generator itself, so a change to its arithmetic is noticed even though two runs of
    // the same build would still agree.
    EXPECT_EQ(g.next(), 0x910a2dec89025cc1ull);
    double u = g.uniform();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}

TEST(SimulatedNetwork, WaterfallOutcomesAndErrorCodes) {
    struct Case {
        const char* what;
        double fill, loadErr;
        std::string unit;
        AdErrorCode code;  // Unspecified: it fills
    };
    const Case cases[] = {
        {"always fills", 1.0, 0.0, kUnit, AdErrorCode::Unspecified},
        {"never fills", 0.0, 0.0, kUnit, AdErrorCode::NoFill},
        {"every network fails", 1.0, 1.0, kUnit, AdErrorCode::NetworkError},
        {"unknown unit", 1.0, 0.0, "YOUR_AD_UNIT", AdErrorCode::InvalidAdUnitId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedAdConfig config = adstest::sureNetwork(c.fill);
        config.waterfall[0].loadErrorRate = c.loadErr;
        // A new network for each row, so no ready ad or waiting load carries over.
        SimulatedAdNetwork n = initialised(config);
        std::vector<AdErrorCode> failed;
        int loaded = 0;
        n.rewarded.loaded.subscribe([&](const std::string&, const platform::AdInfo&) { ++loaded; });
        n.rewarded.loadFailed.subscribe([&](const std::string&, const platform::AdError& e) { failed.push_back(e.code); });
        n.load(AdFormat::Rewarded, c.unit);
        advance(n, 3);
        if (c.code == AdErrorCode::Unspecified) {
            EXPECT_EQ(loaded, 1);
            EXPECT_TRUE(n.isReady(AdFormat::Rewarded, c.unit));
        } else {
            // Exactly one failure: the network itself does not retry, that is the manager's work.
            // The assertion also guards the reads of failed[0] below.
            ASSERT_EQ(failed.size(), 1u);
            // A failing ad network may report either an error or a timeout, depending on the draw,
            // so both are accepted.
            if (c.code == AdErrorCode::NetworkError)
                EXPECT_TRUE(failed[0] == AdErrorCode::NetworkError || failed[0] == AdErrorCode::NetworkTimeout);
            else
                EXPECT_EQ(failed[0], c.code);
            EXPECT_FALSE(n.isReady(AdFormat::Rewarded, c.unit));
        }
    }
}

TEST(SimulatedNetwork, EventsComeOnUpdateNeverInsideTheCall) {
    SimulatedAdNetwork n = initialised(adstest::sureNetwork());
    int events = 0;
    n.interstitial.loaded.subscribe([&](const std::string&, const platform::AdInfo&) { ++events; });
    n.interstitial.displayFailed.subscribe([&](const std::string&, const platform::AdError&, const platform::AdInfo&) { ++events; });
    n.interstitial.displayed.subscribe([&](const std::string&, const platform::AdInfo&) { ++events; });
    n.show(AdFormat::Interstitial, kUnit);  // not ready
    EXPECT_EQ(events, 0);
    // Updating to the current time moves no clock; it only delivers what is waiting, here the
    // display failure.
    n.update(n.now());
    EXPECT_EQ(events, 1);
    n.load(AdFormat::Interstitial, kUnit);
    n.load(AdFormat::Interstitial, kUnit);  // one outstanding load per unit
    advance(n, 1);
    // One display failure plus one loaded event: the second load call was merged with the first,
    // otherwise this would be 3.
    EXPECT_EQ(events, 2);
    n.show(AdFormat::Interstitial, kUnit);
    EXPECT_EQ(events, 2);
    n.update(n.now());
    EXPECT_EQ(events, 3);
}

TEST(SimulatedNetwork, LoadsAskedBeforeInitialisationWaitForIt) {
    SimulatedAdNetwork n(adstest::sureNetwork());
    n.load(AdFormat::Rewarded, kUnit);
    advance(n, 5);
    EXPECT_FALSE(n.isReady(AdFormat::Rewarded, kUnit));
    // No second load is asked for, so the ad that becomes ready below comes from the request kept
    // since before initialisation.
    n.initialize();
    advance(n, 2);
    EXPECT_TRUE(n.isReady(AdFormat::Rewarded, kUnit));
}

TEST(SimulatedNetwork, AShownAdCountsDownAndClosesOnlyWhenAllowed) {
    SimulatedAdNetwork n = initialised(adstest::sureNetwork());
    n.load(AdFormat::Rewarded, kUnit);
    advance(n, 1);
    std::vector<std::string> seen;
    // Only the rewarded events are recorded, so whatever the interstitial request below raises
    // does not enter the list.
    auto& e = n.rewarded;
    e.displayed.subscribe([&](const std::string&, const platform::AdInfo&) { seen.push_back("displayed"); });
    e.revenuePaid.subscribe([&](const std::string&, const platform::AdInfo&) { seen.push_back("revenue"); });
    e.rewardReceived.subscribe([&](const std::string&, const platform::AdReward&, const platform::AdInfo&) { seen.push_back("reward"); });
    e.hidden.subscribe([&](const std::string&, const platform::AdInfo&) { seen.push_back("hidden"); });
    e.displayFailed.subscribe([&](const std::string&, const platform::AdError& err, const platform::AdInfo&) {
        seen.push_back(std::string(platform::adErrorCodeName(err.code)));
    });
    n.show(AdFormat::Rewarded, kUnit);
    // The ad counts as showing as soon as show returns, although its displayed event waits for the
    // next update.
    ASSERT_NE(n.showing(), nullptr);
    EXPECT_FALSE(n.isReady(AdFormat::Rewarded, kUnit)) << "a shown ad is used up";
    n.show(AdFormat::Interstitial, kUnit);
    EXPECT_FALSE(n.closeShowing()) << "no close control yet";
    advance(n, n.config().closeAfter + 0.05);
    EXPECT_TRUE(n.showingClosable());
    // The allowance is two steps of 0.05 seconds with a little for rounding.
    EXPECT_NEAR(n.showingRemaining(), n.config().rewardedSeconds - n.config().closeAfter, 0.11);
    // Runs past the end of the video, so the reward is earned. The ad stays up until it is closed.
    advance(n, n.config().rewardedSeconds);
    EXPECT_TRUE(n.closeShowing());
    advance(n, 0.1);
    // The order is part of the contract: revenue follows the display, and the reward arrives
    // before the ad is reported hidden.
    EXPECT_EQ(seen, (std::vector<std::string>{"displayed", "revenue", "reward", "hidden"}));
    EXPECT_EQ(n.showing(), nullptr);
}

TEST(SimulatedNetwork, AutoCloseEndsAdsAsSoonAsAllowed) {
    auto c = adstest::sureNetwork();
    c.autoClose = true;
    SimulatedAdNetwork n = initialised(c);
    n.load(AdFormat::Interstitial, kUnit);
    advance(n, 1);
    n.show(AdFormat::Interstitial, kUnit);
    // Nobody calls closeShowing here; the network ends the ad itself once closeAfter has passed.
    advance(n, c.closeAfter + 0.1);
    EXPECT_EQ(n.showing(), nullptr);
}

TEST(SimulatedNetwork, BannerShowAskedBeforeCreationApplies) {
    auto c = adstest::sureNetwork();
    c.viewRefresh = 30;
    SimulatedAdNetwork n = initialised(c);
    int revenue = 0;
    n.banner.revenuePaid.subscribe([&](const std::string&, const platform::AdInfo&) { ++revenue; });
    // The view does not exist yet, so the wish to show it has to be remembered until createView.
    n.showView(AdFormat::Banner, kUnit);
    EXPECT_FALSE(n.view(AdFormat::Banner).loaded);
    n.createView(AdFormat::Banner, kUnit, platform::AdViewPosition::TopCenter);
    advance(n, 1);
    EXPECT_TRUE(n.view(AdFormat::Banner).loaded);
    EXPECT_TRUE(n.view(AdFormat::Banner).shown);
    // The first impression is paid when the banner loads while shown; the refresh 30 seconds later
    // makes it 2.
    EXPECT_EQ(revenue, 1);
    advance(n, 30);
    EXPECT_EQ(revenue, 2) << "a refresh while shown is another impression";
    n.hideView(AdFormat::Banner, kUnit);
    // Long enough for another refresh to fall due, which pays nothing while the banner is hidden.
    advance(n, 30);
    EXPECT_EQ(revenue, 2);
}

TEST(SimulatedNetwork, Options) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Empty text is accepted and changes nothing that counts as an error. The refused rows cover
    // values out of range, text that is no number, an unknown name and a name without a value.
    const Case cases[] = {
        {"fill=0.9,latency=1.5,seed=7", true}, {"off", true}, {"on,autoclose=1", true}, {"", true},
        {"fill=1.5", false}, {"fill=abc", false}, {"seed=-1", false}, {"colour=red", false},
        {"latency", false}, {"networks=0", false}, {"networks=2,video=8,close=2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimulatedAdConfig config;
        std::string error;
        EXPECT_EQ(platform::applySimulatedAdOptions(config, c.text, &error), c.ok);
        // The message must be filled in exactly when the options are refused.
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    SimulatedAdConfig config;
    ASSERT_TRUE(platform::applySimulatedAdOptions(config, "fill=0.9, latency=1.5 ,seed=7", nullptr));
    EXPECT_EQ(config.seed, 7u);
    // Fill and latency apply to each network of the waterfall, and spaces around the commas are
    // ignored.
    for (const auto& n : config.waterfall) {
        EXPECT_DOUBLE_EQ(n.fill, 0.9);
        EXPECT_DOUBLE_EQ(n.latency, 1.5);
    }
    ASSERT_TRUE(platform::applySimulatedAdOptions(config, "off", nullptr));
    EXPECT_FALSE(config.enabled);
    SimulatedAdConfig kept = config;
    // The seed is valid and comes first, yet it must not be taken over: the bad fill after it
    // rejects the whole text.
    EXPECT_FALSE(platform::applySimulatedAdOptions(config, "seed=3,fill=2", nullptr));
    EXPECT_EQ(config.seed, kept.seed) << "a bad option changes nothing";
}
