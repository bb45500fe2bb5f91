// The preference store: integers, floats and strings by key, each read with a default for a
// missing key, kept in a file that is rewritten crash-safe.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;

    PreferenceStore() = default;
    // Opens the store kept in `file`. A missing file gives an empty store. A file with damaged
    // lines keeps every well-formed entry; the damaged file is moved aside (with a warning) and
    // the entries kept are written back at the next save. A file that is not a store at all, or
    // cannot be read, is moved aside and the store starts empty. A store written by a newer
    // version is kept: the entries this version knows are used, the others written back as they
    // were. Something that is not a file where the store should be (a directory) is left alone,
    // with a warning: the store then lives in memory only.
    explicit PreferenceStore(std::filesystem::path file);

    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int v);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes pending changes to the file (crash-safe). The runtime calls it at the end of every
    // frame that changed something. Returns false when the write failed (values stay pending).
    bool save();
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }
    // Where a corrupt store file was moved, if that happened when opening.
    const std::filesystem::path& movedAside() const { return movedAside_; }

    // Text form of the store and its parser (exposed for tests and tools).
    std::string serialize() const;
    static bool parse(std::string_view text, std::map<std::string, Value, std::less<>>& out, std::string* error);
    // One entry line ("i key 3"); false with the reason for a line that is not one.
    static bool parseEntry(std::string_view line, std::map<std::string, Value, std::less<>>& out,
                           std::string* error);
    // The version this build writes ("acequia-preferences 1").
    static constexpr int kStoreVersion = 1;

private:
    void set(std::string_view key, Value v);
    void load(std::string_view text);
    void reportDamage(const std::string& why, bool startEmpty);
    std::vector<std::string> foreignLines_;  // entries of a newer version, written back as read
    int foreignVersion_ = 0;
    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    std::string lastError_;  // the last failed save, logged once rather than every frame
};

}  // namespace platform
