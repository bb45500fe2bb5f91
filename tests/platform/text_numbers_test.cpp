// Numbers as text must read back exactly and read the same texts whichever standard library the
// game is built with (the browser build has no floating-point charconv).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text_numbers.h"

namespace {

using platform::text::formatFloat;
using platform::text::parseFloat;
namespace detail = platform::text::detail;

TEST(TextNumbers, FloatsReadBackExactlyBothWays) {
    const float values[] = {0.0f, -0.0f, 0.7f, 0.35f, 1.0f / 3.0f, 0.125f, 1e-5f, 123456.78f, 3.4e38f,
                            1.17549435e-38f, -2.5f, 7.92f, 16.0f, 0.0001f};
    for (float v : values) {
        SCOPED_TRACE(v);
        // Both start at 1, a value not in the list, so a parse that reported success without
        // storing anything would be caught.
        float a = 1, b = 1;
        ASSERT_TRUE(parseFloat(formatFloat(v), a));
        ASSERT_TRUE(detail::parseFloatWithC(detail::formatFloatWithC(v), b));
        // -0.0f == 0.0f is true, so a lost minus sign would slip past the comparison below.
        EXPECT_EQ(std::signbit(a), std::signbit(v));
        EXPECT_EQ(a, v);
        EXPECT_EQ(b, v);
        // The fallback gives the standard library's shortest text.
        EXPECT_EQ(detail::formatFloatWithC(v), formatFloat(v));
    }
}

TEST(TextNumbers, ShortTextsForEverydayValues) {
    // The shortest text wins, even with an exponent: 100000 is written as "1e+05", five characters
    // against six.
    struct Case { float v; const char* text; } cases[] = {
        {0.7f, "0.7"}, {0.35f, "0.35"}, {1.0f, "1"}, {-2.5f, "-2.5"}, {-20.0f, "-20"},
        {1e-07f, "1e-07"}, {123456.78f, "123456.78"}, {3.4e38f, "3.4e+38"}, {100000.0f, "1e+05"}};
    for (auto c : cases) {
        EXPECT_EQ(formatFloat(c.v), c.text);
        EXPECT_EQ(detail::formatFloatWithC(c.v), c.text);
    }
}

TEST(TextNumbers, BothWaysRefuseTheSameTexts) {
    // The whole text has to be a number, so spaces, a leading plus and trailing letters are
    // refused, and so is 1e99, which lies beyond the range of a float.
    const char* bad[] = {"", " 1", "1 ", "+1", "1.5x", "0x10", "abc", "1e99", "--1", "1,5"};
    for (const char* t : bad) {
        SCOPED_TRACE(t);
        float a = 42, b = 42;
        EXPECT_FALSE(parseFloat(t, a));
        EXPECT_FALSE(detail::parseFloatWithC(t, b));
        // A refused text leaves the output as it was, so callers can put a default there first.
        EXPECT_EQ(a, 42);
        EXPECT_EQ(b, 42);
    }
    const char* good[] = {"1", "-1", ".5", "1e-3", "12.25"};
    for (const char* t : good) {
        float a = 0, b = 0;
        EXPECT_TRUE(parseFloat(t, a)) << t;
        EXPECT_TRUE(detail::parseFloatWithC(t, b)) << t;
        EXPECT_EQ(a, b) << t;
    }
}

}  // namespace

namespace {

TEST(TextJson, StringsAreQuotedAndEscaped) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"", "\"\""}, {"Home", "\"Home\""}, {"a\"b", "\"a\\\"b\""}, {"c:\\d", "\"c:\\\\d\""},
        {"line\nnext\t\x1b", "\"line\\u000anext\\u0009\\u001b\""}};
    for (auto c : cases) EXPECT_EQ(platform::text::jsonQuoted(c.in), c.out) << c.in;
}

}  // namespace
