// Reading the ad settings file and the forms of the SDK key and unit ids.
#include <gtest/gtest.h>

#include "ads/settings.h"

// Checks the two form tests on single strings and AdSettings::parse on whole texts. parse starts
// from the built-in settings, lays the lines of the text over them and yields a value, or nothing
// plus a message in the error string.
TEST(AdSettings, PlaceholdersAreWellFormedOnlyWhereTheyMustBe) {
    auto s = ads::AdSettings::placeholders();
    EXPECT_TRUE(ads::isSdkKeyForm(s.SdkKey));
    EXPECT_TRUE(ads::isUnitIdForm(s.InterstitialAdUnitId));
    EXPECT_TRUE(ads::isUnitIdForm(s.RewardedAdUnitId));
    EXPECT_TRUE(ads::isUnitIdForm(s.BannerAdUnitId));
    EXPECT_FALSE(ads::isUnitIdForm(s.RewardedInterstitialAdUnitId));
    EXPECT_FALSE(ads::isUnitIdForm(s.MRecAdUnitId));
}

TEST(AdSettings, Forms) {
    struct Case {
        std::string text;
        bool key, unit;
    };
    // A key has 86 characters: the row of 85 letters and a hyphen has the right length and fails
    // on the hyphen alone, while underscores pass. A unit id is 16 lower-case hex digits, so
    // capitals, 15 digits or a g fail.
    const Case cases[] = {
        {std::string(86, 'a'), true, false},
        {std::string(43, 'Z') + std::string(43, '_'), true, false},
        {std::string(85, 'a'), false, false},
        {std::string(87, 'a'), false, false},
        {std::string(85, 'a') + "-", false, false},
        {"0123456789abcdef", false, true},
        {"0123456789ABCDEF", false, false},
        {"0123456789abcde", false, false},
        {"0123456789abcdeg", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ads::isSdkKeyForm(c.text), c.key);
        EXPECT_EQ(ads::isUnitIdForm(c.text), c.unit);
    }
}

TEST(AdSettings, ParsesKeyValueLinesOverThePlaceholders) {
    std::string error;
    auto s = ads::AdSettings::parse(
        "# ads for the test build\n"
        "InterstitialAdUnitId = 1111111111111111\n"
        "\n"
        "  AttributionAppToken=tok123   # the sandbox app\n"
        "SimulatedNetwork = fill=0.5,seed=3\n",
        &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->InterstitialAdUnitId, "1111111111111111");
    EXPECT_EQ(s->AttributionAppToken, "tok123");
    // The line splits at its first equals sign, so the value keeps its own.
    EXPECT_EQ(s->SimulatedNetwork, "fill=0.5,seed=3");
    // A key the text does not name keeps its built-in value.
    EXPECT_EQ(s->RewardedAdUnitId, ads::AdSettings::placeholders().RewardedAdUnitId);
}

TEST(AdSettings, BadLinesAreErrorsWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"SdkKey\n", "line 1: expected Key = value"},
        {"\n\nBannerUnit = 1\n", "line 3: unknown setting \"BannerUnit\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ads::AdSettings::parse(c.text, &error));
        EXPECT_EQ(error, c.error);
    }
}
