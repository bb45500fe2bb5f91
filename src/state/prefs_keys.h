// Every key the game keeps in the preference store, with its type and default, and typed
// accessors over platform::PreferenceStore. No other code spells a key by hand.
//
// Key builders return the exact key text (case-sensitive, numbers in decimal without leading
// zeros). Readers return the default for a missing key. A value of the wrong type, or a volume
// that is not a number, is a corrupt value: the reader logs a line naming the key, returns the
// default and leaves the stored value as it is (a later write replaces it).
#pragma once

#include <string>
#include <string_view>

namespace platform {
class PreferenceStore;
}

namespace state::keys {

// --- key builders ---
// world name + "-Completed"; highest level number completed in that world.
std::string worldCompleted(int world);
// "levelMaxP" + p; highest global level number completed in pack p.
std::string levelMaxP(int pack);
// "panelP" + p; level-select page to open for pack p.
std::string panelPage(int pack);
// WORLD + "_COMPLETED"; 1 once level 50 of the world has been completed.
std::string worldFinished(int world);
// WORLD + "_DONE"; 1 once the world's congratulation has been shown.
std::string worldDone(int world);
// "Solution-" + w + "-" + k; 1 once the hint of level k of world w has been unlocked.
std::string solution(int world, int level);
inline constexpr std::string_view kAllDone = "ALL_DONE";
inline constexpr std::string_view kHelpRotation = "helpRotation";
inline constexpr std::string_view kRateCount = "rate_count";
inline constexpr std::string_view kMusicVolume = "Conf_music";
inline constexpr std::string_view kSoundVolume = "Conf_sound";

// --- generic typed reads (default for missing; logged default for corrupt) ---
int readInt(const platform::PreferenceStore& prefs, std::string_view key, int def);
// Accepts an integer stored under a float key as its value.
float readFloat(const platform::PreferenceStore& prefs, std::string_view key, float def);

// --- accessors ---
// World record, default 0.
int getWorldCompleted(const platform::PreferenceStore& prefs, int world);
void setWorldCompleted(platform::PreferenceStore& prefs, int world, int level);
// Pack progress as the level launch reads it: default 50·(p − 1).
int getLevelMaxAtLaunch(const platform::PreferenceStore& prefs, int pack);
// Pack progress as the level-complete panel reads it: default 0.
int getLevelMaxOnPanel(const platform::PreferenceStore& prefs, int pack);
void setLevelMax(platform::PreferenceStore& prefs, int pack, int globalLevel);
// Stored page, default 0 (which callers take as page 1).
int getPanelPage(const platform::PreferenceStore& prefs, int pack);
void setPanelPage(platform::PreferenceStore& prefs, int pack, int page);
bool getWorldFinished(const platform::PreferenceStore& prefs, int world);
void setWorldFinished(platform::PreferenceStore& prefs, int world);
bool getWorldDone(const platform::PreferenceStore& prefs, int world);
void setWorldDone(platform::PreferenceStore& prefs, int world);
bool getAllDone(const platform::PreferenceStore& prefs);
void setAllDone(platform::PreferenceStore& prefs);
// Unlocked for a stored value above 0; 0 or less (or missing) is locked.
bool getSolutionUnlocked(const platform::PreferenceStore& prefs, int world, int level);
void setSolutionUnlocked(platform::PreferenceStore& prefs, int world, int level);
int getHelpRotation(const platform::PreferenceStore& prefs);
void setHelpRotation(platform::PreferenceStore& prefs, int value);
int getRateCount(const platform::PreferenceStore& prefs);
void setRateCount(platform::PreferenceStore& prefs, int value);
// Volumes 0 … 1, default 1; a stored value outside the range is clamped when read.
float getMusicVolume(const platform::PreferenceStore& prefs);
void setMusicVolume(platform::PreferenceStore& prefs, float volume);
float getSoundVolume(const platform::PreferenceStore& prefs);
void setSoundVolume(platform::PreferenceStore& prefs, float volume);

}  // namespace state::keys
