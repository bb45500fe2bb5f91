#include "platform/text_numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace platform::text {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define ACEQUIA_FLOAT_CHARCONV 1
#else
#define ACEQUIA_FLOAT_CHARCONV 0
#endif

namespace detail {

bool parseFloatWithC(std::string_view text, float& out) {
    if (text.empty()) return false;
    // strtof takes more than from_chars does (leading spaces, a plus sign, hexadecimal): refuse
    // those first so both ways read the same texts.
    char c = text.front();
    if (!(c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'i' || c == 'n')) return false;
    if (text.find_first_of("xXpP ") != std::string_view::npos) return false;
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

// The first text of `format` with 0, 1, 2 ... digits after the point that reads back exactly.
std::string shortestWith(const char* format, float value, int maxDigits) {
    char buf[96];
    for (int digits = 0; digits <= maxDigits; ++digits) {
        std::snprintf(buf, sizeof buf, format, digits, static_cast<double>(value));
        float back = 0;
        if (parseFloatWithC(buf, back) && back == value) return buf;
    }
    return {};
}

std::string formatFloatWithC(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // As the standard library's shortest form: fixed or scientific, whichever is shorter, fixed
    // on a tie. Nine significant digits always read back exactly.
    std::string fixed = shortestWith("%.*f", value, 50);
    std::string scientific = shortestWith("%.*e", value, 8);
    if (fixed.empty()) return scientific;
    return scientific.size() < fixed.size() ? scientific : fixed;
}

}  // namespace detail

std::string formatFloat(float value) {
#if ACEQUIA_FLOAT_CHARCONV
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
#else
    return detail::formatFloatWithC(value);
#endif
}

bool parseFloat(std::string_view text, float& out) {
#if ACEQUIA_FLOAT_CHARCONV
    if (text.empty()) return false;
    float v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
#else
    return detail::parseFloatWithC(text, out);
#endif
}

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace platform::text
