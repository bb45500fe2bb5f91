// Store file format, one entry per line after the header line "acequia-preferences 1":
//   i <key> <integer>      f <key> <float>      s <key> <text>
// Keys and texts are escaped (\\, \n, \r, \s for a space) so every entry stays on one line.
#include "platform/prefs.h"

#include <charconv>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/text_numbers.h"

namespace platform {

namespace {
// Loads, holds and rewrites a line-based store of typed values. The constructor reads the file and
// load() passes each line to parseEntry(), which fills the value map; lines it rejects are either
// kept verbatim or reported as damage, depending on the header's version. Getters read only that
// map, while setters and deletions change it and raise a dirty flag. save() does nothing until
// that flag is up, then writes the text from serialize() and lowers the flag only once the write
// succeeds.
constexpr std::string_view kHeader = "acequia-preferences 1";

// The parser splits an entry at spaces and the file at line breaks, so none of these may appear
// raw in a key or text. The backslash is escaped too, so that unescape() can tell an escape from a
// literal one: "a b" becomes "a\sb".
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case ' ': out += "\\s"; break;
            default: out += c;
        }
    }
    return out;
}

// Reverses escape(). An unknown escape or a lone backslash at the end gives false, and `out` then
// holds only the part decoded so far.
bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own ++i then moves past the
        // pair.
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 's': out += ' '; break;
            default: return false;
        }
    }
    return true;
}
}  // namespace

namespace {
// The largest store read; a real one is a few kilobytes.
constexpr std::size_t kStoreReadLimit = std::size_t{4} << 20;
constexpr std::string_view kHeaderWord = "acequia-preferences";

// Moves a damaged store file aside ("<file>.corrupt", then "<file>.corrupt1", ...); the path it
// went to, or empty (with the reason in `why`) when it could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    std::filesystem::path aside = file;
    aside += ".corrupt";
    // Tries names until one is free, so earlier damaged copies are not replaced. If exists()
    // itself fails it returns false, which ends the loop and leaves the rename to report the
    // trouble.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".corrupt" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return {};
    }
    return aside;
}

// The version of a header line "acequia-preferences N"; 0 when the line is not one.
int headerVersion(std::string_view line) {
    // The length test asks for a space and at least one more character after the word, and it runs
    // before the index into `line`, so a short line is never read past its end.
    if (line.substr(0, kHeaderWord.size()) != kHeaderWord || line.size() < kHeaderWord.size() + 2 ||
        line[kHeaderWord.size()] != ' ')
        return 0;
    std::string_view n = line.substr(kHeaderWord.size() + 1);
    int v = 0;
    auto r = std::from_chars(n.data(), n.data() + n.size(), v);
    // The whole remainder must be a positive number: "acequia-preferences 12" gives 12, while
    // "12x", "0" and a number too large for int all give 0.
    return r.ec == std::errc{} && r.ptr == n.data() + n.size() && v > 0 ? v : 0;
}
}  // namespace

// A missing file is not an error: the path is remembered and nothing is marked dirty, so the file
// first appears when save() follows a change.
PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::string why;
    auto bytes = files::readFile(file_, kStoreReadLimit, &why);
    if (!bytes) {
        if (!std::filesystem::is_regular_file(file_, ec)) {
            // A directory or a device where the store should be: nothing to move aside, and
            // nothing will be saved there.
            log::warn("the preference store " + file_.string() + " cannot be used (" + why +
                      "); progress is kept only while the game runs.");
            return;
        }
        reportDamage("it cannot be read: " + why, true);
        return;
    }
    load(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// More lenient than parse(): a bad line does not stop the loading, and a header with a higher
// version is accepted. Only an unusable header rejects the whole text.
void PreferenceStore::load(std::string_view text) {
    auto nl = text.find('\n');
    const std::string_view header = text.substr(0, nl);
    const int version = headerVersion(header);
    if (version == 0) {
        reportDamage("it is not a preference store", true);
        return;
    }
    std::string_view rest = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    std::vector<int> bad;
    int lineNo = 1;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++lineNo;
        if (line.empty()) continue;
        std::string why;
        if (parseEntry(line, values_, &why)) continue;
        // The header decides what an unreadable line means: under a higher version it may be valid
        // there, so it is kept for serialize(); under this version it is damage.
        if (version > kStoreVersion) {
            foreignLines_.emplace_back(line);  // a newer kind of entry: kept as it is
            foreignVersion_ = version;
        } else {
            bad.push_back(lineNo);
        }
    }
    if (version > kStoreVersion)
        log::write("The preference store " + file_.string() + " was written by a newer version (" +
                   std::string(header) + "); the entries this version knows are used and the rest is kept.");
    if (bad.empty()) return;
    std::string lines;
    // Joins the numbers for the message: 3 and 7 give "3, 7".
    for (int n : bad) lines += (lines.empty() ? "" : ", ") + std::to_string(n);
    reportDamage("line " + lines + " cannot be read; every other entry is kept", false);
    // Needed because the file has just been moved away: without the flag save() would return
    // early, and the entries that survived would be missing at the next start.
    dirty_ = true;  // the entries kept are written back in place of the damaged file
}

// `startEmpty` drops what is in memory; the caller passes false when the entries already parsed
// should live on. The file is moved in both cases, and an empty path from moveAside() means the
// move failed, so the warning gives that reason instead of a place.
void PreferenceStore::reportDamage(const std::string& why, bool startEmpty) {
    if (startEmpty) values_.clear();
    std::string moveError;
    std::filesystem::path aside = moveAside(file_, moveError);
    movedAside_ = aside;
    log::warn("the preference store " + file_.string() + " is damaged (" + why + "); it was moved to " +
              (aside.empty() ? "nowhere: " + moveError : aside.string()) +
              (startEmpty ? " and the game starts with defaults." : "."));
}

// Types are not converted: a key stored as a float or text gives `def` here, just as a missing key
// does. The other getters follow the same rule.
int PreferenceStore::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

float PreferenceStore::getFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(def);
}

bool PreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// The setters all come through here. Storing an equal value leaves the store clean and so causes
// no write; variants compare by type first, so replacing int 1 with float 1.0 counts as a change.
void PreferenceStore::set(std::string_view key, Value v) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == v) return;
        it->second = std::move(v);
    } else {
        values_.emplace(std::string(key), std::move(v));
    }
    dirty_ = true;
}

void PreferenceStore::setInt(std::string_view key, int v) { set(key, v); }
void PreferenceStore::setFloat(std::string_view key, float v) { set(key, v); }
void PreferenceStore::setString(std::string_view key, std::string_view v) { set(key, std::string(v)); }

void PreferenceStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PreferenceStore::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// Entries come out in the map's key order, so equal contents give equal text. The key "best time"
// with the integer 42 becomes the line "i best\stime 42".
std::string PreferenceStore::serialize() const {
    // Entries of a newer version go back under that version's header, so it reads them again.
    std::string out(kHeaderWord);
    out += " " + std::to_string(foreignLines_.empty() ? kStoreVersion : foreignVersion_) + "\n";
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) {
            out += "i " + escape(k) + " " + std::to_string(*i) + "\n";
        } else if (auto* f = std::get_if<float>(&v)) {
            out += "f " + escape(k) + " " + text::formatFloat(*f) + "\n";
        } else {
            out += "s " + escape(k) + " " + escape(std::get<std::string>(v)) + "\n";
        }
    }
    for (const std::string& line : foreignLines_) out += line + "\n";
    return out;
}

// Strict form: the header must match this version exactly and the first bad line ends the parse.
// `out` is cleared at the start, and after a failure it still holds the entries read before the
// bad line.
bool PreferenceStore::parse(std::string_view text, std::map<std::string, Value, std::less<>>& out, std::string* error) {
    auto fail = [&](int line, std::string why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    out.clear();
    int lineNo = 0;
    bool header = false;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (!header) {
            if (line != kHeader) return fail(lineNo, "not a preference store");
            header = true;
            continue;
        }
        if (line.empty()) continue;
        std::string why;
        if (!parseEntry(line, out, &why)) return fail(lineNo, why);
    }
    // Reached without a header only when the text was empty, since the loop would otherwise have
    // accepted or refused the first line.
    if (!header) return fail(1, "empty file");
    return true;
}

// Adds one entry to `out` without clearing it, so a repeated key takes the value of its last line.
// Nothing is stored when the line is refused.
bool PreferenceStore::parseEntry(std::string_view line, std::map<std::string, Value, std::less<>>& out,
                                 std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // The shortest prefix is a kind letter, a space and one more character; checking the size
    // first keeps line[1] within bounds.
    if (line.size() < 3 || line[1] != ' ') return fail("malformed entry");
    char kind = line[0];
    std::string_view rest = line.substr(2);
    auto sp = rest.find(' ');
    if (sp == std::string_view::npos) return fail("entry without a value");
    std::string key, value;
    if (!unescape(rest.substr(0, sp), key) || key.empty()) return fail("bad key");
    // Everything after the key's space is the value. It may be empty, which is valid for a text
    // but fails as an integer.
    std::string_view raw = rest.substr(sp + 1);
    if (kind == 'i') {
        int v = 0;
        auto r = std::from_chars(raw.data(), raw.data() + raw.size(), v);
        // Both tests are needed: `ec` catches overflow and a missing number, and `ptr` catches
        // leftovers, as in "12x", where reading stops at the x.
        if (r.ec != std::errc{} || r.ptr != raw.data() + raw.size()) return fail("bad integer");
        out[key] = v;
    } else if (kind == 'f') {
        float v = 0;
        if (!text::parseFloat(raw, v)) return fail("bad number");
        out[key] = v;
    } else if (kind == 's') {
        if (!unescape(raw, value)) return fail("bad text");
        out[key] = value;
    } else {
        return fail("unknown entry kind");
    }
    return true;
}

bool PreferenceStore::save() {
    if (!dirty_) return true;
    if (file_.empty()) {
        dirty_ = false;  // an in-memory store has nowhere to go
        return true;
    }
    std::string text = serialize();
    std::error_code ec;
    // The folder may not exist before the first save. The error code is not examined; the result
    // of the write below decides success.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::string error;
    if (!files::writeAtomic(file_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &error)) {
        // The dirty flag stays up after a failure, so each later call tries again; comparing with
        // the last message keeps a lasting fault from filling the log.
        if (error != lastError_) log::warn("the preferences could not be saved (progress is kept only while the game runs): " + error);
        lastError_ = error;
        return false;
    }
    // Forgets the old message, so the same fault is logged again if it returns after a good save.
    lastError_.clear();
    dirty_ = false;
    return true;
}

}  // namespace platform
