// Advertising in the game: the ad services of a run (the ad-mediation SDK, the attribution SDK,
// the ad settings), the ad manager each screen that holds it adds, and the ads a player sees.
//
// installAds(rt, services) is called once per run by the front end, before the first screen; it
// keeps the services on a persistent node for the runtime's life. With the simulated network it
// also adds what a real SDK would draw itself, over everything else:
//  - the interstitial and the rewarded video: full screen, with the network's name, a countdown
//    and a close control ("AdClose") that appears after a few seconds; the rewarded video pays
//    only when its countdown has run out, closing it earlier pays nothing;
//  - the banner ("AdBanner"): a strip across the top of the screen on its black background,
//    once it has loaded and been asked to show;
//  - the medium rectangle ("AdMRec"): at the bottom centre, drawn only if it is ever shown.
// While a full-screen ad is up it takes every press and key (the back key closes it once its
// close control is shown); the game beneath goes on running.
//
// addAdManager(rt) is what a screen that holds the ad manager calls while it is built; without
// installed services it adds nothing (the game then runs without ads).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ads/settings.h"
#include "platform/ad_mediation.h"
#include "platform/attribution.h"
#include "platform/runtime.h"

namespace platform {
class SimulatedAdNetwork;
}

namespace content {

struct AdServices {
    std::unique_ptr<platform::AdMediationSdk> sdk;  // a SimulatedAdNetwork in this build
    std::unique_ptr<platform::AttributionSdk> attribution;
    ads::AdSettings settings = ads::AdSettings::placeholders();
};

// How a front end sets up the ads of a run.
struct AdSetup {
    bool onByDefault = false;                // windowed runs: on; headless runs: off
    std::string options;                     // the command line's simulated-network options
    std::optional<std::string> settingsText; // the ad settings file's text, if there is one
};

// Reads the settings over their placeholders, applies the simulated network's options from the
// settings and then from `options` (giving options at all turns ads on unless they say "off"),
// and installs the simulated network with the attribution stand-in (writing to the data
// directory when there is one) if ads end up on. False with a reason on a malformed file or
// option; nothing is installed then.
bool setUpAds(platform::Runtime& rt, const AdSetup& setup, std::string* error);

// Installs the run's ad services (once per runtime; a second call is ignored).
void installAds(platform::Runtime& rt, AdServices services);
bool adsInstalled(platform::Runtime& rt);

// Adds the ad manager node to the screen being built (a later copy removes itself at once).
void addAdManager(platform::Runtime& rt);

// The simulated network of the run, or nullptr.
platform::SimulatedAdNetwork* simulatedAdNetwork(platform::Runtime& rt);
// The attribution SDK of the run, or nullptr.
platform::AttributionSdk* attributionSdk(platform::Runtime& rt);

// Moves a top-anchored widget down by the banner's height while the banner is shown (and back
// when it is not), so the banner never covers it.
void keepBelowAdBanner(platform::Node& widget);
// Moves a centred widget down by half the banner's height while the banner is shown, so it sits
// in the middle of the screen the banner leaves.
void keepCentredBelowAdBanner(platform::Node& widget);

// The older offer panels of the game screen, under its canvas: the solutions offer beside the
// hint button (hidden by checkRewarded0 when it first runs) and the field holder checkRewarded.
void addAdOfferPanels(platform::Runtime& rt, platform::Node& canvas);

// Screen pixels the banner takes at the top of the screen (0 while no banner is shown): the
// board and the top bar are laid out below it.
float adBannerHeight(platform::Runtime& rt);

}  // namespace content
