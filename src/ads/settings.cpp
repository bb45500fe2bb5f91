/*
 * Turns the text of an ad settings file into an AdSettings value and tests the form of keys and
 * unit ids. parse starts from placeholders(), goes line by line and uses one table of member
 * pointers to find where each value belongs. It stores values without calling the form checks, so
 * a parsed value can still fail them.
 */
#include "ads/settings.h"

#include <algorithm>
#include <cctype>

namespace ads {

namespace {

using Field = std::string AdSettings::*;

struct Key {
    std::string_view name;
    Field field;
};

// A new setting needs a row here besides its member, or parse refuses its name. Names match
// exactly, including case.
constexpr Key kKeys[] = {
    {"SdkKey", &AdSettings::SdkKey},
    {"InterstitialAdUnitId", &AdSettings::InterstitialAdUnitId},
    {"RewardedAdUnitId", &AdSettings::RewardedAdUnitId},
    {"BannerAdUnitId", &AdSettings::BannerAdUnitId},
    {"RewardedInterstitialAdUnitId", &AdSettings::RewardedInterstitialAdUnitId},
    {"MRecAdUnitId", &AdSettings::MRecAdUnitId},
    {"AttributionAppToken", &AdSettings::AttributionAppToken},
    {"SimulatedNetwork", &AdSettings::SimulatedNetwork},
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

// The SDK key is 54 characters of text plus 32 zeros, the 86 that isSdkKeyForm asks for.
AdSettings AdSettings::placeholders() {
    AdSettings s;
    // Well-formed stand-ins that only the simulated network accepts.
    s.SdkKey = "PLACEHOLDER_SDK_KEY_FOR_THE_SIMULATED_AD_NETWORK_ONLY_" + std::string(32, '0');
    s.InterstitialAdUnitId = "00000000000000a1";
    s.RewardedAdUnitId = "00000000000000b2";
    s.BannerAdUnitId = "00000000000000c3";
    s.RewardedInterstitialAdUnitId = "YOUR_REWARDED_INTERSTITIAL_AD_UNIT_ID";
    s.MRecAdUnitId = "YOUR_MREC_AD_UNIT_ID";
    s.AttributionAppToken = "YOUR_ATTRIBUTION_APP_TOKEN";
    return s;
}

std::optional<AdSettings> AdSettings::parse(std::string_view text, std::string* error) {
    AdSettings s = placeholders();
    int lineNo = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline leaves nl at npos; the line is then the whole rest and
        // text becomes empty, which ends the loop.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        // The comment is cut off first, so a value cannot contain '#': "SdkKey = ab#c" stores
        // "ab".
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        auto fail = [&](std::string why) -> std::optional<AdSettings> {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        // Only the first '=' splits the line, so "SimulatedNetwork = fill=0.9,seed=7" stores
        // "fill=0.9,seed=7".
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return fail("expected Key = value");
        std::string_view name = trim(line.substr(0, eq));
        auto key = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Key& k) { return k.name == name; });
        if (key == std::end(kKeys)) return fail("unknown setting \"" + std::string(name) + "\"");
        // An empty value replaces the default too, and the later of two lines with the same name
        // wins.
        s.*(key->field) = std::string(trim(line.substr(eq + 1)));
    }
    return s;
}

bool isSdkKeyForm(std::string_view key) {
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
           });
}

bool isUnitIdForm(std::string_view id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace ads
