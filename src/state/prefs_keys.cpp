/*
 * Builds preference keys from world, pack and level numbers, and reads and writes the values under
 * them. Readers go through readInt() or readFloat(), which tell a missing key from a value of
 * another type; the flag and volume readers then narrow the result. Writers pass their value on
 * unchecked, so range handling happens on reading.
 */
#include "state/prefs_keys.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"
#include "state/worlds.h"

namespace state::keys {

namespace {

// World name in upper case (the names already are).
std::string upperWorld(int world) {
    std::string s(worldName(world));
    // toupper is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void logCorrupt(std::string_view key, std::string_view expected) {
    platform::log::write("Preference " + std::string(key) + " does not hold " + std::string(expected) +
                         "; using the default and keeping the stored value.");
}

void logBadIndex(std::string_view what, int value) {
    platform::log::write("Preference key asked for " + std::string(what) + " " + std::to_string(value) +
                         ", which does not exist.");
}

}  // namespace

std::string worldCompleted(int world) {
    // A bad index is logged but still yields a key: worldName() is empty for it, so world 3 gives
    // "-Completed", the same key as any other invalid index.
    if (!validWorld(world)) logBadIndex("world", world);
    return std::string(worldName(world)) + "-Completed";
}
std::string levelMaxP(int pack) {
    return "levelMaxP" + std::to_string(pack);
}
std::string panelPage(int pack) {
    return "panelP" + std::to_string(pack);
}
std::string worldFinished(int world) {
    if (!validWorld(world)) logBadIndex("world", world);
    // Easy to confuse with worldCompleted(): world 1 gives "MEDIUM_COMPLETED" here, a flag, and
    // "MEDIUM-Completed" there, a level number.
    return upperWorld(world) + "_COMPLETED";
}
std::string worldDone(int world) {
    if (!validWorld(world)) logBadIndex("world", world);
    return upperWorld(world) + "_DONE";
}
std::string solution(int world, int level) {
    // Uses the world index, not its name, and checks neither number: world 1, level 7 gives
    // "Solution-1-7".
    return "Solution-" + std::to_string(world) + "-" + std::to_string(level);
}

int readInt(const platform::PreferenceStore& prefs, std::string_view key, int def) {
    if (!prefs.hasKey(key)) return def;
    // The store gives the default for a value of another type; two probes tell that apart
    // from a stored integer equal to the probe.
    int a = prefs.getInt(key, INT_MIN);
    if (a != INT_MIN) return a;
    // A stored INT_MIN answers INT_MIN to both probes; a value of another type answers INT_MAX to
    // this one and falls through to the log.
    if (prefs.getInt(key, INT_MAX) == INT_MIN) return INT_MIN;
    logCorrupt(key, "an integer");
    return def;
}

float readFloat(const platform::PreferenceStore& prefs, std::string_view key, float def) {
    if (!prefs.hasKey(key)) return def;
    // NAN as the default marks a value that is not a float. A stored NaN looks the same, fails the
    // integer probes too and ends as corrupt.
    float f = prefs.getFloat(key, NAN);
    if (!std::isnan(f)) {
        // Infinity passes the NaN test, so it needs its own check before it can reach a caller.
        if (std::isfinite(f)) return f;
        logCorrupt(key, "a finite number");
        return def;
    }
    // An integer under a float key is taken as its value.
    int a = prefs.getInt(key, INT_MIN);
    // Either half proves an integer: the first for every value but INT_MIN, the second for INT_MIN
    // itself. Large integers may be rounded by the conversion to float.
    if (a != INT_MIN || prefs.getInt(key, INT_MAX) == INT_MIN) return static_cast<float>(a);
    logCorrupt(key, "a number");
    return def;
}

int getWorldCompleted(const platform::PreferenceStore& prefs, int world) {
    return readInt(prefs, worldCompleted(world), 0);
}
void setWorldCompleted(platform::PreferenceStore& prefs, int world, int level) {
    prefs.setInt(worldCompleted(world), level);
}
int getLevelMaxAtLaunch(const platform::PreferenceStore& prefs, int pack) {
    // With nothing stored, pack 4 gives 150 here, while getLevelMaxOnPanel() gives 0 for the same
    // key, so the two are not interchangeable.
    return readInt(prefs, levelMaxP(pack), packProgressStart(pack));
}
int getLevelMaxOnPanel(const platform::PreferenceStore& prefs, int pack) {
    return readInt(prefs, levelMaxP(pack), 0);
}
void setLevelMax(platform::PreferenceStore& prefs, int pack, int globalLevel) {
    prefs.setInt(levelMaxP(pack), globalLevel);
}
int getPanelPage(const platform::PreferenceStore& prefs, int pack) {
    return readInt(prefs, panelPage(pack), 0);
}
void setPanelPage(platform::PreferenceStore& prefs, int pack, int page) {
    prefs.setInt(panelPage(pack), page);
}
bool getWorldFinished(const platform::PreferenceStore& prefs, int world) {
    // Just the value 1 counts as finished; a stored 2 reads as false, unlike in
    // getSolutionUnlocked().
    return readInt(prefs, worldFinished(world), 0) == 1;
}
void setWorldFinished(platform::PreferenceStore& prefs, int world) {
    prefs.setInt(worldFinished(world), 1);
}
bool getWorldDone(const platform::PreferenceStore& prefs, int world) {
    return readInt(prefs, worldDone(world), 0) == 1;
}
void setWorldDone(platform::PreferenceStore& prefs, int world) {
    prefs.setInt(worldDone(world), 1);
}
bool getAllDone(const platform::PreferenceStore& prefs) {
    return readInt(prefs, kAllDone, 0) == 1;
}
void setAllDone(platform::PreferenceStore& prefs) {
    prefs.setInt(kAllDone, 1);
}
bool getSolutionUnlocked(const platform::PreferenceStore& prefs, int world, int level) {
    // Written as 1; any value above 0 counts as unlocked.
    return readInt(prefs, solution(world, level), 0) > 0;
}
void setSolutionUnlocked(platform::PreferenceStore& prefs, int world, int level) {
    prefs.setInt(solution(world, level), 1);
}
int getHelpRotation(const platform::PreferenceStore& prefs) {
    return readInt(prefs, kHelpRotation, 0);
}
void setHelpRotation(platform::PreferenceStore& prefs, int value) {
    prefs.setInt(kHelpRotation, value);
}
int getRateCount(const platform::PreferenceStore& prefs) {
    return readInt(prefs, kRateCount, 0);
}
void setRateCount(platform::PreferenceStore& prefs, int value) {
    prefs.setInt(kRateCount, value);
}

namespace {
float readVolume(const platform::PreferenceStore& prefs, std::string_view key) {
    // A stored 1.5 gives 1 and -0.2 gives 0. NaN would pass through clamp, but readFloat() has
    // already replaced it by the default.
    return std::clamp(readFloat(prefs, key, 1.0f), 0.0f, 1.0f);
}
}  // namespace

float getMusicVolume(const platform::PreferenceStore& prefs) {
    return readVolume(prefs, kMusicVolume);
}
void setMusicVolume(platform::PreferenceStore& prefs, float volume) {
    prefs.setFloat(kMusicVolume, volume);
}
float getSoundVolume(const platform::PreferenceStore& prefs) {
    return readVolume(prefs, kSoundVolume);
}
void setSoundVolume(platform::PreferenceStore& prefs, float volume) {
    prefs.setFloat(kSoundVolume, volume);
}

}  // namespace state::keys
