/*
 * Turns the page's query text into start options and answers questions about the running game as
 * JSON text. Parsing checks each value before storing it, so a rejected one leaves its option as
 * it was. The point and drag answers take positions from the content code and share one conversion
 * to CSS pixels. No state is kept between calls.
 */
#include "app/web/web_hooks.h"

#include <charconv>
#include <cstdio>

#include "content/content.h"
#include "content/next_drag.h"
#include "platform/ad_network_sim.h"
#include "platform/log.h"

namespace app::web {

namespace {

struct Frame {
    int drawW, drawH;
    double cssW, cssH;
};

// Scales drawable pixels to CSS pixels and flips y, since the platform counts from the bottom:
// with drawH 1440 and cssH 720, y 1240 becomes 100. A zero drawable size skips the scaling instead
// of dividing by it.
std::string cssPoint(platform::Vec2 p, const Frame& f) {
    double x = f.drawW > 0 ? p.x * f.cssW / f.drawW : p.x;
    double y = f.drawH > 0 ? (f.drawH - p.y) * f.cssH / f.drawH : p.y;
    char buf[64];
    std::snprintf(buf, sizeof buf, "{\"x\":%.2f,\"y\":%.2f}", x, y);
    return buf;
}

// Splits only at the '=' right after the key, so "ads=fill=0.9,seed=7" gives "fill=0.9,seed=7". A
// missing key and an empty value both come back empty.
std::string_view valueOf(std::string_view pair, std::string_view key) {
    if (pair.size() <= key.size() || pair.substr(0, key.size()) != key || pair[key.size()] != '=') return {};
    return pair.substr(key.size() + 1);
}

bool plainName(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

Options parseQuery(std::string_view query) {
    Options o;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (auto v = valueOf(pair, "level"); !v.empty()) {
            int n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            // The end pointer check rejects trailing text such as "12x", which from_chars alone
            // would read as 12.
            if (r.ec == std::errc{} && r.ptr == v.data() + v.size() && n > 0 && n < 100000) o.level = n;
            else platform::log::write("Ignored the page's level option: not a level number.");
        } else if (auto a = valueOf(pair, "ads"); !a.empty()) {
            // A scratch config, used only to validate the text; the options carry the text itself.
            platform::SimulatedAdConfig check;
            std::string why;
            if (platform::applySimulatedAdOptions(check, a, &why)) o.ads = std::string(a);
            else platform::log::write("Ignored the page's ads option: " + why);
        } else if (auto s = valueOf(pair, "screen"); !s.empty()) {
            if (plainName(s)) o.screen = std::string(s);
            else platform::log::write("Ignored the page's screen option: not a screen name.");
        }
    }
    // A level wins over a screen name, whatever their order in the query.
    if (o.level && !o.screen.empty()) o.screen.clear();
    return o;
}

bool isWebAddress(std::string_view url) {
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    return web && url.find_first_of(" \t\r\n\"'<>\\") == std::string_view::npos;
}

std::string pointJson(platform::Runtime& rt, std::string_view name, int drawW, int drawH, double cssW, double cssH) {
    auto p = content::resolveScriptPoint(rt, name);
    if (!p) return "null";
    return cssPoint(*p, {drawW, drawH, cssW, cssH});
}

std::string nextDragJson(platform::Runtime& rt, int drawW, int drawH, double cssW, double cssH) {
    auto drag = content::nextSolvingDrag(rt);
    if (!drag) return "null";
    Frame f{drawW, drawH, cssW, cssH};
    return "{\"from\":" + cssPoint(drag->press, f) + ",\"to\":" + cssPoint(drag->release, f) + "}";
}

std::string reportJson(platform::Runtime& rt) {
    std::string screen = "\"screen\":\"" + rt.currentScreen() + "\"";
    std::string r = content::gameReport(rt);
    if (r.size() < 2 || r.front() != '{') return "{" + screen + "}";
    // Splices the screen in as the first member: {"a":1} becomes {"screen":"S","a":1}, while {}
    // gets no comma.
    return "{" + screen + (r.size() > 2 ? "," : "") + r.substr(1);
}

}  // namespace app::web
