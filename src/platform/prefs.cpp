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
constexpr std::string_view kHeader = "acequia-preferences 1";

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

bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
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

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    auto bytes = files::readFile(file_);
    std::string error;
    if (bytes) {
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (parse(text, values_, &error)) return;
    } else {
        error = "it cannot be read";
    }
    values_.clear();
    // Keep the damaged file for inspection instead of overwriting it.
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file_;
        aside += ".corrupt" + std::to_string(n);
    }
    std::filesystem::rename(file_, aside, ec);
    if (!ec) movedAside_ = aside;
    log::write("The preference store " + file_.string() + " is damaged (" + error + "); it was moved to " +
               (ec ? std::string("nowhere: ") + ec.message() : aside.string()) + " and the game starts with defaults.");
}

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

std::string PreferenceStore::serialize() const {
    std::string out(kHeader);
    out += '\n';
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) {
            out += "i " + escape(k) + " " + std::to_string(*i) + "\n";
        } else if (auto* f = std::get_if<float>(&v)) {
            out += "f " + escape(k) + " " + text::formatFloat(*f) + "\n";
        } else {
            out += "s " + escape(k) + " " + escape(std::get<std::string>(v)) + "\n";
        }
    }
    return out;
}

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
        if (line.size() < 3 || line[1] != ' ') return fail(lineNo, "malformed entry");
        char kind = line[0];
        std::string_view rest = line.substr(2);
        auto sp = rest.find(' ');
        if (sp == std::string_view::npos) return fail(lineNo, "entry without a value");
        std::string key, value;
        if (!unescape(rest.substr(0, sp), key) || key.empty()) return fail(lineNo, "bad key");
        std::string_view raw = rest.substr(sp + 1);
        if (kind == 'i') {
            int v = 0;
            auto r = std::from_chars(raw.data(), raw.data() + raw.size(), v);
            if (r.ec != std::errc{} || r.ptr != raw.data() + raw.size()) return fail(lineNo, "bad integer");
            out[key] = v;
        } else if (kind == 'f') {
            float v = 0;
            if (!text::parseFloat(raw, v)) return fail(lineNo, "bad number");
            out[key] = v;
        } else if (kind == 's') {
            if (!unescape(raw, value)) return fail(lineNo, "bad text");
            out[key] = value;
        } else {
            return fail(lineNo, "unknown entry kind");
        }
    }
    if (!header) return fail(1, "empty file");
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
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::string error;
    if (!files::writeAtomic(file_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &error)) {
        if (error != lastError_) log::write("The preferences could not be saved: " + error);
        lastError_ = error;
        return false;
    }
    lastError_.clear();
    dirty_ = false;
    return true;
}

}  // namespace platform
