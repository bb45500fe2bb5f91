/*
 * Turns a level record into one line of JSON and reads such JSON back. Writing appends the keys in
 * a fixed order through small list helpers. Reading parses the text into a tree, refuses unknown
 * keys, converts the fields one by one and validates the finished record last. The conversion
 * helpers report a fault by throwing a private type, which fromJson catches and returns as the
 * error text, so callers get either a record or a reason.
 */
#include "record_json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "json.h"
#include "platform/text_numbers.h"

namespace levels {

namespace {

void appendFloat(std::string& out, float f) { out += platform::text::formatFloat(f); }

void appendStrings(std::string& out, const std::vector<std::string>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += json::quote(list[i]);
    }
    out += ']';
}

void appendFloats(std::string& out, const std::vector<float>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        appendFloat(out, list[i]);
    }
    out += ']';
}

// Carries the reason from a helper up to the catch in fromJson. Code that calls these helpers from
// elsewhere needs its own catch.
struct Bad {
    std::string reason;
};

std::vector<std::string> strings(const json::Value& v, std::string_view key) {
    if (v.type != json::Value::Type::Array) throw Bad{"\"" + std::string(key) + "\" is not an array"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (v.items[i].type != json::Value::Type::String) {
            throw Bad{"entry " + std::to_string(i) + " of \"" + std::string(key) + "\" is not a string"};
        }
        out.push_back(v.items[i].text);
    }
    return out;
}

// Converts from the number's source text straight to float, without rounding through a double
// first. The finite check refuses a value that comes out as infinity.
std::vector<float> floats(const json::Value& v, std::string_view key) {
    if (v.type != json::Value::Type::Array) throw Bad{"\"" + std::string(key) + "\" is not an array"};
    std::vector<float> out;
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        const json::Value& item = v.items[i];
        float f = 0;
        bool good = item.type == json::Value::Type::Number;
        if (good) {
            good = platform::text::parseFloat(item.text, f) && std::isfinite(f);
        }
        if (!good) {
            throw Bad{"entry " + std::to_string(i) + " of \"" + std::string(key) + "\" is not a 32-bit float"};
        }
        out.push_back(f);
    }
    return out;
}

// The reference points into `object`, so the parsed tree must outlive its use.
const json::Value& required(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    if (!v) throw Bad{"key \"" + std::string(key) + "\" is missing"};
    return *v;
}

}  // namespace

std::string toJson(const Save& save) {
    std::string out = "{\"level\":" + std::to_string(save.level) + ",\"fijo\":";
    // Keeps a record without a code list apart from one with an empty list: the first is written
    // as null, the second as [].
    if (save.fijo) {
        appendStrings(out, *save.fijo);
    } else {
        out += "null";
    }
    out += ",\"pieza\":";
    appendStrings(out, save.pieza);
    out += ",\"positionx\":";
    appendFloats(out, save.positionx);
    out += ",\"positiony\":";
    appendFloats(out, save.positiony);
    out += ",\"positionz\":";
    appendFloats(out, save.positionz);
    out += '}';
    return out;
}

JsonRecord fromJson(std::string_view text) {
    json::ParseResult parsed = json::parse(text);
    if (!parsed.value) return {std::nullopt, parsed.error};
    const json::Value& root = *parsed.value;
    try {
        if (root.type != json::Value::Type::Object) throw Bad{"the document is not a JSON object"};
        static constexpr std::string_view kKeys[] = {"level", "fijo", "pieza", "positionx", "positiony", "positionz"};
        // Runs before the fields are read, so a misspelt key is named as unknown instead of its
        // proper name being reported missing, and a misspelt fijo is not taken for an absent one.
        for (const auto& [key, value] : root.members) {
            bool known = false;
            for (std::string_view k : kKeys) known = known || key == k;
            if (!known) throw Bad{"unknown key \"" + key + "\""};
        }
        Save save;
        const json::Value& level = required(root, "level");
        // Parsed as 64 bits so that the range can be tested: 2147483648 fits here but is refused
        // as one above the 32-bit maximum. The end test refuses 1.0 and 1e3, where parsing stops
        // after the first digit.
        std::int64_t n = 0;
        bool good = level.type == json::Value::Type::Number;
        if (good) {
            const char* end = level.text.data() + level.text.size();
            const auto r = std::from_chars(level.text.data(), end, n);
            good = r.ec == std::errc() && r.ptr == end && n >= std::numeric_limits<std::int32_t>::min() &&
                   n <= std::numeric_limits<std::int32_t>::max();
        }
        if (!good) throw Bad{"\"level\" is not a 32-bit integer"};
        save.level = static_cast<std::int32_t>(n);
        const json::Value* fijo = root.find("fijo");
        if (!fijo || fijo->type == json::Value::Type::Null) {
            save.fijo.reset();
        } else {
            save.fijo = strings(*fijo, "fijo");
        }
        save.pieza = strings(required(root, "pieza"), "pieza");
        save.positionx = floats(required(root, "positionx"), "positionx");
        save.positiony = floats(required(root, "positiony"), "positiony");
        save.positionz = floats(required(root, "positionz"), "positionz");
        // Comes after all the fields are filled, since it judges the record as a whole.
        if (auto invalid = validate(save)) throw Bad{*invalid};
        return {std::move(save), {}};
    } catch (const Bad& b) {
        return {std::nullopt, b.reason};
    }
}

}  // namespace levels
