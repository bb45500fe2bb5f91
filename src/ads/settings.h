// The ad settings: the ad SDK key, the ad-unit identifiers, the attribution app token and the
// simulated network's options. They come from a settings file ("Key = value" lines, '#' starts
// a comment); what the file leaves out keeps its placeholder default. None of the defaults is a
// real key, unit or token.
//
// Forms the manager checks before using a value: the SDK key is 86 letters, digits or
// underscores; the interstitial, rewarded and banner units are 16 lowercase hex digits. The
// rewarded-interstitial and medium-rectangle units and the app token are free text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ads {

struct AdSettings {
    std::string SdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string BannerAdUnitId;
    std::string RewardedInterstitialAdUnitId;
    std::string MRecAdUnitId;
    std::string AttributionAppToken;
    // Options of the simulated ad network ("fill=0.9,latency=1.5,seed=7"), empty for its defaults.
    std::string SimulatedNetwork;

    // The placeholder defaults.
    static AdSettings placeholders();
    // Reads a settings file's text over the placeholders. A line that is not "Key = value" or
    // names an unknown key is an error (with its line number); nothing is returned then.
    static std::optional<AdSettings> parse(std::string_view text, std::string* error);
};

// 86 characters of letters, digits and underscores.
bool isSdkKeyForm(std::string_view key);
// 16 lowercase hexadecimal digits.
bool isUnitIdForm(std::string_view id);

// The name of the settings file the game looks for in its data directory.
inline constexpr std::string_view kSettingsFileName = "ads.settings";

}  // namespace ads
