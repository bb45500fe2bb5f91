// Preference keys: exact key texts, defaults for missing keys, corrupt values read as defaults
// without losing the stored value.
#include "state/prefs_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/log.h"
#include "platform/prefs.h"

using namespace state;
using platform::PreferenceStore;

// The texts are spelled out instead of being built from the same helpers, because a changed key
// would no longer find values already stored under the old one. Two pairs are easy to mix up:
// "EASY-Completed" holds a level number, while "EASY_COMPLETED" is a flag.
TEST(PrefsKeys, KeyTexts) {
    struct Case {
        std::string key, expected;
    };
    const Case cases[] = {
        {keys::solution(0, 12), "Solution-0-12"},
        {keys::solution(2, 50), "Solution-2-50"},
        {keys::levelMaxP(4), "levelMaxP4"},
        {keys::levelMaxP(11), "levelMaxP11"},
        {keys::panelPage(1), "panelP1"},
        {keys::worldCompleted(0), "EASY-Completed"},
        {keys::worldCompleted(1), "MEDIUM-Completed"},
        {keys::worldCompleted(2), "HARD-Completed"},
        {keys::worldFinished(0), "EASY_COMPLETED"},
        {keys::worldFinished(2), "HARD_COMPLETED"},
        {keys::worldDone(1), "MEDIUM_DONE"},
        {std::string(keys::kAllDone), "ALL_DONE"},
        {std::string(keys::kHelpRotation), "helpRotation"},
        {std::string(keys::kRateCount), "rate_count"},
        {std::string(keys::kMusicVolume), "Conf_music"},
        {std::string(keys::kSoundVolume), "Conf_sound"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, c.expected);
}

// Nothing is written to the store here, so each value comes from the accessor's own default.
TEST(PrefsKeys, FreshInstallReadsDefaults) {
    PreferenceStore prefs;
    for (int w = 0; w < 3; ++w) {
        EXPECT_EQ(keys::getWorldCompleted(prefs, w), 0);
        EXPECT_FALSE(keys::getWorldFinished(prefs, w));
        EXPECT_FALSE(keys::getWorldDone(prefs, w));
        EXPECT_FALSE(keys::getSolutionUnlocked(prefs, w, 1));
    }
    // The same missing key has two defaults, depending on the reader: for pack 4 the launch reader
    // gives 50·3 = 150 and the panel reader gives 0. Merging the two accessors would break one of
    // them.
    for (int p = 1; p <= 11; ++p) {
        EXPECT_EQ(keys::getLevelMaxAtLaunch(prefs, p), 50 * (p - 1)) << p;
        EXPECT_EQ(keys::getLevelMaxOnPanel(prefs, p), 0) << p;
        EXPECT_EQ(keys::getPanelPage(prefs, p), 0) << p;
    }
    EXPECT_FALSE(keys::getAllDone(prefs));
    EXPECT_EQ(keys::getHelpRotation(prefs), 0);
    EXPECT_EQ(keys::getRateCount(prefs), 0);
    EXPECT_EQ(keys::getMusicVolume(prefs), 1.0f);
    EXPECT_EQ(keys::getSoundVolume(prefs), 1.0f);
}

// Some values are written through an accessor and read with the raw store call, which pins both
// the key and the stored type. The others go through the accessors both ways.
TEST(PrefsKeys, WrittenValuesReadBack) {
    PreferenceStore prefs;
    keys::setWorldCompleted(prefs, 1, 17);
    keys::setLevelMax(prefs, 4, 163);
    keys::setPanelPage(prefs, 4, 3);
    keys::setWorldFinished(prefs, 2);
    keys::setSolutionUnlocked(prefs, 0, 12);
    keys::setMusicVolume(prefs, 0.25f);
    EXPECT_EQ(prefs.getInt("MEDIUM-Completed"), 17);
    // One setter feeds both level readers; they differ only while the key is missing.
    EXPECT_EQ(keys::getLevelMaxAtLaunch(prefs, 4), 163);
    EXPECT_EQ(keys::getLevelMaxOnPanel(prefs, 4), 163);
    EXPECT_EQ(keys::getPanelPage(prefs, 4), 3);
    EXPECT_TRUE(keys::getWorldFinished(prefs, 2));
    // World 1 and level 1 were not written, so these reads show that a flag does not spill over to
    // a neighbouring world or level.
    EXPECT_FALSE(keys::getWorldFinished(prefs, 1));
    EXPECT_TRUE(keys::getSolutionUnlocked(prefs, 0, 12));
    EXPECT_FALSE(keys::getSolutionUnlocked(prefs, 0, 1));
    EXPECT_FLOAT_EQ(keys::getMusicVolume(prefs), 0.25f);
    EXPECT_EQ(prefs.getFloat("Conf_music"), 0.25f);
}

TEST(PrefsKeys, CorruptValuesReadAsDefaultsAndStayStored) {
    struct Case {
        const char* key;
        PreferenceStore::Value stored;
        // Integers are compared as floats too. That is exact even for the lowest integer, since
        // −2^31 is a power of two.
        float expected;  // what the accessor returns
        bool logged;
    };
    // Picks the accessor that belongs to the key. Any key not named here falls through to the
    // sound volume, so a new key in the table needs its own branch.
    auto read = [](const PreferenceStore& p, std::string_view key) -> float {
        if (key == "EASY-Completed") return static_cast<float>(keys::getWorldCompleted(p, 0));
        if (key == "levelMaxP2") return static_cast<float>(keys::getLevelMaxAtLaunch(p, 2));
        if (key == "helpRotation") return static_cast<float>(keys::getHelpRotation(p));
        if (key == "rate_count") return static_cast<float>(keys::getRateCount(p));
        if (key == "Conf_music") return keys::getMusicVolume(p);
        return keys::getSoundVolume(p);
    };
    // A value of the wrong type is not converted: 1.5 under an integer key reads as 0, not 1. Text
    // under "levelMaxP2" gives that pack's launch default, 50·(2 − 1) = 50. Volumes that are not
    // finite fall back to 1 and are logged, while finite ones outside 0 to 1 are clamped without a
    // log line.
    const Case cases[] = {
        {"EASY-Completed", std::string("nine"), 0, true},
        {"EASY-Completed", 1.5f, 0, true},
        {"levelMaxP2", std::string("x"), 50, true},
        {"helpRotation", 2.0f, 0, true},
        {"rate_count", std::string(""), 0, true},
        {"Conf_music", std::string("loud"), 1, true},
        {"Conf_music", NAN, 1, true},
        {"Conf_sound", INFINITY, 1, true},
        {"Conf_music", 3.5f, 1, false},   // out of range: clamped
        {"Conf_sound", -0.5f, 0, false},  // out of range: clamped
        {"Conf_sound", 0, 0, false},      // an integer under a float key is its value
        {"Conf_music", 1, 1, false},
        {"rate_count", -2147483647 - 1, -2147483647.0f - 1,
         false},  // the lowest integer is a value, not a miss
    };
    for (const auto& c : cases) {
        PreferenceStore prefs;
        // Stores the value with the setter of the type it holds, so that a float or a string
        // really ends up under a key whose reader expects something else.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>)
                    prefs.setInt(c.key, v);
                else if constexpr (std::is_same_v<T, float>)
                    prefs.setFloat(c.key, v);
                else
                    prefs.setString(c.key, v);
            },
            c.stored);
        // The snapshot is taken after the write and before the read, so any repair or deletion
        // done by the accessor would show up as a difference. The log capture also starts after
        // the write, which ties its lines to the read alone.
        const std::string before = prefs.serialize();
        platform::log::Capture log;
        EXPECT_EQ(read(prefs, c.key), c.expected) << c.key;
        EXPECT_EQ(log.contains(c.key), c.logged) << c.key;
        EXPECT_EQ(prefs.serialize(), before) << c.key << ": a read changed the store";
    }
}

// The hint stays locked for a stored value of 0 or less and is unlocked for any value above.
TEST(PrefsKeys, HintUnlockReadsAnyPositiveValue) {
    // INT_MIN marks the row in which the key is not written at all, so the default is tested
    // beside the stored values.
    struct Case {
        int stored;  // INT_MIN: missing
        bool unlocked;
    };
    const Case cases[] = {{INT_MIN, false}, {0, false}, {-1, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        PreferenceStore prefs;
        if (c.stored != INT_MIN) prefs.setInt("Solution-1-7", c.stored);
        EXPECT_EQ(keys::getSolutionUnlocked(prefs, 1, 7), c.unlocked) << c.stored;
    }
}
