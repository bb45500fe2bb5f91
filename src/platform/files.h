// Files in the app's persistent data directory and crash-safe whole-file writes.
// File names are checked so that no name built from outside input can leave its directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

using Bytes = std::vector<std::uint8_t>;

// True for a plain file name: not empty, no '/', '\\' or NUL, not "." or "..".
bool isSafeName(std::string_view name);

// The most a whole-file read takes unless told otherwise.
inline constexpr std::size_t kDefaultReadLimit = std::size_t{64} << 20;

// Reads a whole regular file of at most `maxBytes` bytes; nullopt, with the reason in `error`
// when given, when it does not exist, is not a regular file (a directory, a device, a pipe), is
// larger, or cannot be read. Never throws.
std::optional<Bytes> readFile(const std::filesystem::path& path, std::size_t maxBytes,
                              std::string* error = nullptr);
inline std::optional<Bytes> readFile(const std::filesystem::path& path) {
    return readFile(path, kDefaultReadLimit);
}

// Writes a whole file crash-safe: writes "<path>.tmp", flushes it to disk, then renames it over
// `path`, so an interruption leaves either the old or the new file. Returns false (and leaves the
// old file untouched) on any failure; `error` receives a reason when given.
bool writeAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 std::string* error = nullptr);

// The steps of a whole-file write, and what a test hook may make of each: go ahead, fail as the
// system would (the write is abandoned and cleaned up, the old file kept), or stop dead as a
// killed process does (half the bytes written, nothing cleaned up). Kill and full-disk tests set
// the hook; the game never does.
enum class WriteStep { Create, Write, Flush, Rename, SyncDirectory };
enum class WriteOutcome { Proceed, Fail, Die };
std::function<WriteOutcome(WriteStep)>& writeFaults();

// How many whole-file writes have completed since the program started; a front end whose files
// live in memory until synced (the browser) watches it to persist them after each write.
std::uint64_t completedWrites();

// A directory the app reads and writes by plain file names (the persistent data directory,
// the development resource directory). Names that are not safe are refused.
class Directory {
public:
    Directory() = default;
    explicit Directory(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    bool valid() const { return !root_.empty(); }
    // Full path of a name inside the directory; nullopt for an unsafe name or an unset directory.
    std::optional<std::filesystem::path> pathOf(std::string_view name) const;

    bool exists(std::string_view name) const;
    bool remove(std::string_view name) const;
    std::optional<Bytes> read(std::string_view name) const;
    // Crash-safe whole-file write; creates the directory when missing.
    bool write(std::string_view name, std::span<const std::uint8_t> bytes, std::string* error = nullptr) const;

private:
    std::filesystem::path root_;
};

// The per-user data directory: $ACEQUIA_DATA_DIR when set, else $XDG_DATA_HOME/acequia,
// else ~/.local/share/acequia. A path given on the command line overrides all of these.
std::filesystem::path defaultDataDirectory();

// The persistent data directory the game uses (set by the front end at start-up).
Directory& dataDirectory();
// The development resource directory (desktop development runs only; unset by default).
Directory& developmentDirectory();

}  // namespace platform::files
