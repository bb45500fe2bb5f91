// The level tool's JSON: reading documents, and a record to JSON and back.
#include "record_json.h"

#include <gtest/gtest.h>

#include "json.h"
#include "test_util.h"

namespace levels {
namespace {

TEST(ToolJson, ParsesValues) {
    // A raw string, so the backslashes reach the parser and not the C++ compiler.
    auto r = json::parse(R"( {"a": [1, -2.5e3, "x\"\\\/\n\u00f1\ud83d\udca7", true, false, null], "b": {}} )");
    ASSERT_TRUE(r.value) << r.error;
    const json::Value* a = r.value->find("a");
    ASSERT_TRUE(a && a->items.size() == 6);
    // Numbers keep their source text, which leaves the choice of integer or float, and its range
    // check, to the caller.
    EXPECT_EQ(a->items[1].text, "-2.5e3");
    EXPECT_EQ(a->items[2].text, "x\"\\/\n\xC3\xB1\xF0\x9F\x92\xA7");
    EXPECT_TRUE(a->items[3].boolean);
    EXPECT_EQ(a->items[5].type, json::Value::Type::Null);
    EXPECT_EQ(r.value->find("b")->type, json::Value::Type::Object);
}

TEST(ToolJson, RefusesMalformedDocuments) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1, column 1: a value is missing"},
        {"{\"a\":1,}", "a member name is missing"},
        {"{\"a\":1 \"b\":2}", "',' or '}' is missing"},
        {"[1,2", "',' or ']' is missing"},
        {"{\"a\":1,\"a\":2}", "appears twice"},
        {"\"abc", "not closed"},
        {"\"a\\q\"", "unknown escape"},
        {"\"\\ud800\"", "lone surrogate"},
        {"\"\\u12\"", "cut short"},
        {"\"\\u12g4\"", "non-hex"},
        {"01", "unexpected text after the value"},
        {"-", "a digit is missing"},
        {"1.", "a digit is missing"},
        {"1e+", "a digit is missing"},
        {"tru", "unexpected character"},
        {"{}\n  x", "line 2, column 3"},
        {"\"a\tb\"", "control character"},
    };
    for (const Case& c : cases) {
        auto r = json::parse(c.text);
        ASSERT_FALSE(r.value) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << " -> " << r.error;
    }
    // Well formed, but 100 levels deep: the parser limits nesting.
    EXPECT_FALSE(json::parse(std::string(100, '[') + std::string(100, ']')).value);
}

TEST(RecordJson, WritesExactlyTheSixKeys) {
    Save s;
    s.level = -3;
    s.fijo.reset();
    s.pieza = {"Bloque\"1\"\n"};
    s.positionx = {3.95f};
    s.positiony = {-20.0f};
    s.positionz = {1e-7f};
    // Key order and spacing are fixed. Floats are written in a short form that drops needless
    // digits: 3.95 and not the longer decimal value of the stored float, and -20 without a
    // fraction. A missing code list is written as null, not left out.
    EXPECT_EQ(toJson(s), "{\"level\":-3,\"fijo\":null,\"pieza\":[\"Bloque\\\"1\\\"\\n\"],\"positionx\":[3.95],"
                         "\"positiony\":[-20],\"positionz\":[1e-07]}");
    s.fijo = std::vector<std::string>{"Y"};
    EXPECT_NE(toJson(s).find("\"fijo\":[\"Y\"]"), std::string::npos);
}

TEST(RecordJson, RoundTrips) {
    Save s = test::typicalRecord();
    s.positionx[0] = 0.1f;
    s.positionx[1] = -0.0f;
    s.positionz[2] = 3.4028235e38f;
    JsonRecord back = fromJson(toJson(s));
    ASSERT_TRUE(back.save) << back.error;
    EXPECT_EQ(*back.save, s);
    // Float comparison treats -0 and 0 as equal, so the texts are compared too, which would show a
    // lost sign.
    EXPECT_EQ(toJson(*back.save), toJson(s));
}

TEST(RecordJson, RefusesRecordsThatCannotBeWritten) {
    // A valid set of lists shared by many cases, so that each of them breaks just one thing.
    const std::string lists = R"("pieza":["a"],"positionx":[1],"positiony":[2],"positionz":[3])";
    struct Case {
        std::string text;
        const char* error;
    };
    // 2147483648 is one above the largest 32-bit integer, and 1e39 lies beyond the largest float,
    // about 3.4e38. Both must be refused, not wrapped or turned into infinity.
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {"{" + lists + "}", "key \"level\" is missing"},
        {R"({"level":1,"pieza":["a"],"positionx":[1],"positiony":[2]})", "key \"positionz\" is missing"},
        {R"({"level":1.5,)" + lists + "}", "\"level\" is not a 32-bit integer"},
        {R"({"level":2147483648,)" + lists + "}", "\"level\" is not a 32-bit integer"},
        {R"({"level":"1",)" + lists + "}", "\"level\" is not a 32-bit integer"},
        {R"({"level":1,"extra":0,)" + lists + "}", "unknown key \"extra\""},
        {R"({"level":1,"fijo":"Y",)" + lists + "}", "\"fijo\" is not an array"},
        {R"({"level":1,"fijo":[1],)" + lists + "}", "entry 0 of \"fijo\" is not a string"},
        {R"({"level":1,"pieza":["a"],"positionx":["1"],"positiony":[2],"positionz":[3]})",
         "entry 0 of \"positionx\" is not a 32-bit float"},
        {R"({"level":1,"pieza":["a"],"positionx":[1e39],"positiony":[2],"positionz":[3]})",
         "entry 0 of \"positionx\" is not a 32-bit float"},
        {R"({"level":1,"pieza":["a","b"],"positionx":[1],"positiony":[2],"positionz":[3]})", "differ in length"},
        {R"({"level":1,"pieza":["\ud83d\udca7"],"positionx":[1],"positiony":[2],"positionz":[3]},)",
         "unexpected text"},
    };
    for (const Case& c : cases) {
        JsonRecord r = fromJson(c.text);
        ASSERT_FALSE(r.save) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << " -> " << r.error;
    }
    // `fijo` is the one key that may be absent. It then reads as no list, the same as an old file
    // without codes.
    JsonRecord noCodes = fromJson(R"({"level":1,)" + lists + "}");
    ASSERT_TRUE(noCodes.save) << noCodes.error;
    EXPECT_FALSE(noCodes.save->fijo.has_value());
}

}  // namespace
}  // namespace levels
