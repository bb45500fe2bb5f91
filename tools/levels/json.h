// A minimal JSON reader and writer for the level tool: enough for one level record as JSON.
// Numbers keep their source text so that integers and floats are converted exactly once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levels::json {

struct Member;

struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    std::string text;  // Number: its literal; String: the decoded UTF-8 text
    std::vector<Value> items;
    std::vector<Member> members;  // in source order, names unique

    const Value* find(std::string_view name) const;
};

struct Member {
    std::string name;
    Value value;
};

struct ParseResult {
    std::optional<Value> value;
    std::string error;  // "line L, column C: reason" when value is empty
};

// Parses one JSON document (RFC 8259), nesting at most 64 levels deep.
ParseResult parse(std::string_view text);

// A JSON string literal for UTF-8 text.
std::string quote(std::string_view text);

}  // namespace levels::json
