// Numbers and strings as text, the same on every standard library the game is built with: the shortest text
// that reads back as the same float, and strict whole-text parsing (no locale, no spaces, no
// trailing characters). Some standard libraries lack the floating-point std::to_chars and
// std::from_chars; these helpers fall back to the C library there.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// The shortest decimal text that parses back to exactly `value` ("0.7", "1e-05", "inf").
std::string formatFloat(float value);

// Parses the whole of `text` as a float; false (and `out` untouched) when it is not one.
bool parseFloat(std::string_view text, float& out);

// `text` as a JSON string literal, quotes included: quotes and backslashes escaped, control
// characters as \u00XX.
std::string jsonQuoted(std::string_view text);

}  // namespace platform::text

namespace platform::text::detail {
// The C-library way, used where the standard library has no floating-point charconv; exposed so
// tests can hold both ways to the same results on any build.
std::string formatFloatWithC(float value);
bool parseFloatWithC(std::string_view text, float& out);
}  // namespace platform::text::detail
