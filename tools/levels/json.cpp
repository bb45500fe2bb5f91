/*
 * Reads JSON text into a tree of Value nodes by recursive descent, and writes plain text back out
 * as a quoted JSON string. parse() sets a Parser on the caller's text, and its methods share one
 * cursor, pos_, which each reader leaves just past what it consumed. A syntax error leaves the
 * recursion as a thrown Error with a byte offset; parse() catches it and has the same Parser turn
 * the offset into a line and column. The Parser only views the text, but the returned tree owns
 * its strings.
 */
#include "json.h"

#include <cstdint>

namespace levels::json {

// Scans in source order and returns a pointer into members, so the result dangles once that vector
// changes or the Value is destroyed. A Value without members gives null.
const Value* Value::find(std::string_view name) const {
    for (const auto& [key, value] : members) {
        if (key == name) return &value;
    }
    return nullptr;
}

namespace {

// Bounds the recursion of value(), so that deeply nested input ends in an Error instead of using
// up the call stack.
constexpr int kMaxDepth = 64;

// `at` is a byte offset from the start of the whole text; where() makes it readable.
struct Error {
    std::size_t at;
    std::string reason;
};

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    // value() skips the space in front, so only the tail is left to check: "1 2" fails at offset
    // 2.
    Value document() {
        Value v = value(0);
        skipSpace();
        if (pos_ != s_.size()) throw Error{pos_, "unexpected text after the value"};
        return v;
    }

    std::string where(std::size_t at) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

private:
    // These four are the only whitespace JSON allows; std::isspace would also let a vertical tab
    // through.
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
            ++pos_;
        }
    }

    // Moves the cursor only on a match, so value() can try one word after another. substr()
    // shortens its result at the end of the text, so a cut-off word simply compares unequal.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    Value value(int depth) {
        if (depth > kMaxDepth) throw Error{pos_, "nesting is too deep"};
        skipSpace();
        if (pos_ == s_.size()) throw Error{pos_, "a value is missing"};
        Value v;
        const char c = s_[pos_];
        if (c == '{') {
            v.type = Value::Type::Object;
            ++pos_;
            skipSpace();
            // The empty object is settled before the loop, because the loop demands a name each
            // time round; that also rejects a comma right before '}'.
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return v;
            }
            for (;;) {
                skipSpace();
                const std::size_t keyAt = pos_;
                if (pos_ == s_.size() || s_[pos_] != '"') throw Error{pos_, "a member name is missing"};
                std::string key = string();
                if (v.find(key)) throw Error{keyAt, "member \"" + key + "\" appears twice"};
                skipSpace();
                if (pos_ == s_.size() || s_[pos_] != ':') throw Error{pos_, "':' is missing"};
                ++pos_;
                Value member = value(depth + 1);
                v.members.push_back(Member{std::move(key), std::move(member)});
                skipSpace();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == '}') {
                    ++pos_;
                    return v;
                }
                throw Error{pos_, "',' or '}' is missing"};
            }
        }
        if (c == '[') {
            v.type = Value::Type::Array;
            ++pos_;
            skipSpace();
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return v;
            }
            for (;;) {
                // After a comma a value must follow: in "[1,]" this call meets ']' and throws
                // "unexpected character".
                v.items.push_back(value(depth + 1));
                skipSpace();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == ']') {
                    ++pos_;
                    return v;
                }
                throw Error{pos_, "',' or ']' is missing"};
            }
        }
        if (c == '"') {
            v.type = Value::Type::String;
            v.text = string();
            return v;
        }
        if (literal("true")) {
            v.type = Value::Type::Bool;
            v.boolean = true;
            return v;
        }
        if (literal("false")) {
            v.type = Value::Type::Bool;
            return v;
        }
        // A fresh Value is already Null, just as its boolean is already false for the branch
        // above.
        if (literal("null")) return v;
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.type = Value::Type::Number;
            // Only the grammar is checked here; the literal stays text, and range and type are
            // left to the code that converts it.
            v.text = number();
            return v;
        }
        throw Error{pos_, "unexpected character"};
    }

    // False at the end of the text, so s_[pos_] may be read after a true result.
    bool digit() const { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; }

    // Expects the cursor on '-' or a digit, as value() ensures.
    std::string number() {
        const std::size_t start = pos_;
        if (s_[pos_] == '-') ++pos_;
        if (!digit()) throw Error{pos_, "a digit is missing"};
        // A leading zero stands alone: "012" yields "0" and leaves "12" for the caller to reject.
        if (s_[pos_] == '0') {
            ++pos_;
        } else {
            while (digit()) ++pos_;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digit()) throw Error{pos_, "a digit is missing"};
            while (digit()) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digit()) throw Error{pos_, "a digit is missing"};
            while (digit()) ++pos_;
        }
        return std::string(s_.substr(start, pos_ - start));
    }

    // The subtraction cannot wrap, since pos_ never passes the size. Each digit shifts the earlier
    // ones up four bits, so "00e9" gives 0xE9. The cursor has already stepped over a bad digit,
    // hence pos_ - 1 in the error.
    unsigned hex4() {
        if (s_.size() - pos_ < 4) throw Error{pos_, "a \\u escape is cut short"};
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[pos_++];
            v <<= 4;
            if (h >= '0' && h <= '9') v |= unsigned(h - '0');
            else if (h >= 'a' && h <= 'f') v |= unsigned(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= unsigned(h - 'A' + 10);
            else throw Error{pos_ - 1, "a \\u escape has a non-hex digit"};
        }
        return v;
    }

    // Writes one to four bytes, six payload bits in each continuation byte: 0xE9 becomes 0xC3
    // 0xA9. string() has already ruled out surrogates, and its pairs end at 0x10FFFF.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    std::string string() {
        ++pos_;  // opening quote
        std::string out;
        for (;;) {
            if (pos_ == s_.size()) throw Error{pos_, "a string is not closed"};
            // As a signed char, bytes from 0x80 up would be negative and fail the control
            // character test below.
            const unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20) throw Error{pos_, "a control character inside a string"};
            if (c != '\\') {
                out += char(c);
                ++pos_;
                continue;
            }
            // Remembers the backslash, so that an error in the escape points at its start even
            // after hex4() has moved on.
            const std::size_t escapeAt = pos_;
            ++pos_;
            if (pos_ == s_.size()) throw Error{pos_, "a string is not closed"};
            const char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = hex4();
                    // A high surrogate counts only with a low one right behind it. The pair D83D
                    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (s_.substr(pos_, 2) != "\\u") throw Error{escapeAt, "a lone surrogate escape"};
                        pos_ += 2;
                        const unsigned low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) throw Error{escapeAt, "a lone surrogate escape"};
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        throw Error{escapeAt, "a lone surrogate escape"};
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    throw Error{escapeAt, "an unknown escape"};
            }
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

// Exactly one half of the result is filled. The Parser is built outside the try block so that the
// handler can still call where() on it.
ParseResult parse(std::string_view text) {
    Parser p(text);
    try {
        return {p.document(), {}};
    } catch (const Error& e) {
        return {std::nullopt, p.where(e.at) + ": " + e.reason};
    }
}

std::string quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace levels::json
