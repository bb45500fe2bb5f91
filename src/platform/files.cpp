/*
 * Reads whole files under a size cap and replaces them through a temporary file, a flush and a
 * rename. Directory turns a plain name into a path with pathOf, and its other operations go
 * through that check before touching the disk, with reads and writes then handed to readFile and
 * writeAtomic. A hook consulted before each write step can force a failure or an abrupt stop. The
 * hook, the counter of finished writes and the two shared directories are process-wide state.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace platform::files {

namespace fs = std::filesystem;

// NUL is refused because the system calls take C strings and would cut the name there. Names such
// as ".hidden" or "..." pass.
bool isSafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::optional<Bytes> readFile(const fs::path& path, std::size_t maxBytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Bytes> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return fail("there is no such file");
    if (fs::is_directory(st)) return fail("it is a directory, not a file");
    // Checked before opening, since opening a pipe for reading can block until a writer appears.
    if (!fs::is_regular_file(st)) return fail("it is not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail("its size cannot be read: " + ec.message());
    if (size > maxBytes) return fail("it is larger than " + std::to_string(maxBytes) + " bytes");
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail(std::string("it cannot be opened: ") + std::strerror(errno));
        // Read to the end (the file may have grown since it was measured), never past the limit.
        Bytes out;
        out.reserve(static_cast<std::size_t>(size));
        char chunk[1 << 16];
        while (in) {
            in.read(chunk, sizeof chunk);
            // The last read usually comes up short and sets the fail state, yet gcount still tells
            // how many bytes arrived, so they are appended before the loop tests the stream.
            out.insert(out.end(), chunk, chunk + in.gcount());
            // With a limit of 100, a file measured at 100 bytes that has since grown to 150 is
            // refused here.
            if (out.size() > maxBytes) return fail("it is larger than " + std::to_string(maxBytes) + " bytes");
        }
        // Reaching the end also sets the fail bit, so only bad() tells a real read error from a
        // normal finish.
        if (in.bad()) return fail("it cannot be read");
        return out;
    } catch (const std::exception& e) {
        return fail(std::string("it cannot be read: ") + e.what());
    }
}

namespace {
// Reads errno, so call it before any clean-up call that could overwrite the failing call's value.
void setError(std::string* error, std::string what, const fs::path& p) {
    if (error) *error = what + " " + p.string() + ": " + std::strerror(errno);
}
}  // namespace

namespace {
std::uint64_t writesDone = 0;

// Asks the test hook what becomes of a step; without a hook every step goes ahead.
WriteOutcome faultAt(WriteStep step) {
    auto& hook = writeFaults();
    return hook ? hook(step) : WriteOutcome::Proceed;
}
}  // namespace

std::uint64_t completedWrites() { return writesDone; }

std::function<WriteOutcome(WriteStep)>& writeFaults() {
    static std::function<WriteOutcome(WriteStep)> hook;
    return hook;
}

bool writeAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
    fs::path tmp = path;
    // The temporary sits beside the target because rename cannot cross file systems.
    tmp += ".tmp";
    // A step that "dies" stops right there, as a killed process would: nothing is cleaned up.
    auto died = [&](WriteOutcome o) {
        if (o != WriteOutcome::Die) return false;
        if (error) *error = "the write was stopped";
        return true;
    };
    WriteOutcome o = faultAt(WriteStep::Create);
    if (died(o)) return false;
    // A forced failure yields -1 with errno set and so takes the same path as a real one. O_TRUNC
    // discards whatever an interrupted write left under this name.
    int fd = o == WriteOutcome::Fail ? (errno = EACCES, -1) : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, "cannot create", tmp);
        return false;
    }
    o = faultAt(WriteStep::Write);
    // Any outcome but Proceed stops halfway: of 10 bytes, 5 are written.
    std::size_t done = 0, upTo = o == WriteOutcome::Proceed ? bytes.size() : bytes.size() / 2;
    while (done < upTo) {
        ssize_t n = ::write(fd, bytes.data() + done, upTo - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (died(o)) return false;
    if (done < bytes.size()) {
        // The forced short write had no failing call behind it, so errno is supplied for the
        // message.
        if (o == WriteOutcome::Fail) errno = ENOSPC;
        setError(error, "cannot write", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    o = faultAt(WriteStep::Flush);
    if (died(o)) return false;
    if (o == WriteOutcome::Fail || ::fsync(fd) != 0 || ::close(fd) != 0) {
        if (o == WriteOutcome::Fail) {
            ::close(fd);
            errno = EIO;
        }
        setError(error, "cannot flush", tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    o = faultAt(WriteStep::Rename);
    if (died(o)) return false;
    // Renaming only after the flush keeps the target name from pointing at data that has not
    // reached the disk.
    if (o == WriteOutcome::Fail || ::rename(tmp.c_str(), path.c_str()) != 0) {
        if (o == WriteOutcome::Fail) errno = EXDEV;
        setError(error, "cannot replace", path);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    if (died(faultAt(WriteStep::SyncDirectory))) return false;
    // A bare name such as "save.dat" has an empty parent, which means the current directory.
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open the directory does not fail the write.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    ++writesDone;
    return true;
}

std::optional<fs::path> Directory::pathOf(std::string_view name) const {
    // Level files are named with a leading slash in places ("/gs0.bytes"); one is accepted.
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    // Tested after the slash is dropped, so "/" becomes empty and "//x" becomes "/x", and both are
    // refused.
    if (!valid() || !isSafeName(name)) return std::nullopt;
    return root_ / fs::path(std::string(name));
}

bool Directory::exists(std::string_view name) const {
    auto p = pathOf(name);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

bool Directory::remove(std::string_view name) const {
    auto p = pathOf(name);
    std::error_code ec;
    // False covers a refused name, a file that was not there and a failed removal alike.
    return p && fs::remove(*p, ec);
}

std::optional<Bytes> Directory::read(std::string_view name) const {
    auto p = pathOf(name);
    if (!p) return std::nullopt;
    return readFile(*p);
}

bool Directory::write(std::string_view name, std::span<const std::uint8_t> bytes, std::string* error) const {
    auto p = pathOf(name);
    if (!p) {
        if (error) *error = valid() ? "unsafe file name \"" + std::string(name) + "\"" : "no directory is set";
        return false;
    }
    std::error_code ec;
    fs::create_directories(root_, ec);
    // The error code is tested, not the return value, which is also false when the directory
    // already exists.
    if (ec) {
        if (error) *error = "cannot create " + root_.string() + ": " + ec.message();
        return false;
    }
    return writeAtomic(*p, bytes, error);
}

// A variable that is set but empty counts as unset. The first one is used as it stands, while the
// others get a subdirectory appended; the last resort is relative to the working directory.
fs::path defaultDataDirectory() {
    if (const char* d = std::getenv("ACEQUIA_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "acequia";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "acequia";
    return fs::path(".acequia");
}

// Starts with an empty root, so every operation is refused until a Directory is assigned through
// the returned reference.
Directory& dataDirectory() {
    static Directory d;
    return d;
}

Directory& developmentDirectory() {
    static Directory d;
    return d;
}

}  // namespace platform::files
