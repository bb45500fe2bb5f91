// MS-NRBF decoding and encoding of the level record.
//
// Decoding runs in two stages. The first reads the records in one pass into a table of objects
// (classes with their member values, strings, arrays), using an explicit stack of objects still
// being filled instead of recursion. The second checks the table as a whole (every reference
// resolves, no reference cycles) and then takes the record out of it by member names and shapes.
#include "levels/nrbf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace levels {

namespace {

// The values are the type bytes of the stream, so they must not be renumbered. The decoder builds
// objects from only some of them; the others are listed so that an error can name the record it
// refuses.
enum RecordType : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
    kMethodCall = 21,
    kMethodReturn = 22,
};

// `readClassWithTypes` accepts a type byte by comparing it with `kBtPrimitiveArray`, which relies
// on that being the highest value and on there being no gaps below it.
enum BinaryType : std::uint8_t {
    kBtPrimitive = 0,
    kBtString = 1,
    kBtObject = 2,
    kBtSystemClass = 3,
    kBtClass = 4,
    kBtObjectArray = 5,
    kBtStringArray = 6,
    kBtPrimitiveArray = 7,
};

// A code that is not listed, such as 4, falls into the default branch of `fixedSize` and is
// refused through its size of 0.
enum PrimitiveType : std::uint8_t {
    kBoolean = 1,
    kByte = 2,
    kChar = 3,
    kDecimal = 5,
    kDouble = 6,
    kInt16 = 7,
    kInt32 = 8,
    kInt64 = 9,
    kSByte = 10,
    kSingle = 11,
    kTimeSpan = 12,
    kDateTime = 13,
    kUInt16 = 14,
    kUInt32 = 15,
    kUInt64 = 16,
};

// The nullptr for an unlisted code matters: `readObject` uses it to tell a known record that
// levels do not use from an unknown type byte.
const char* recordName(std::uint8_t t) {
    switch (t) {
        case kHeader: return "SerializedStreamHeader";
        case kClassWithId: return "ClassWithId";
        case kSystemClassWithMembers: return "SystemClassWithMembers";
        case kClassWithMembers: return "ClassWithMembers";
        case kSystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
        case kClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
        case kBinaryObjectString: return "BinaryObjectString";
        case kBinaryArray: return "BinaryArray";
        case kMemberPrimitiveTyped: return "MemberPrimitiveTyped";
        case kMemberReference: return "MemberReference";
        case kObjectNull: return "ObjectNull";
        case kMessageEnd: return "MessageEnd";
        case kBinaryLibrary: return "BinaryLibrary";
        case kObjectNullMultiple256: return "ObjectNullMultiple256";
        case kObjectNullMultiple: return "ObjectNullMultiple";
        case kArraySinglePrimitive: return "ArraySinglePrimitive";
        case kArraySingleObject: return "ArraySingleObject";
        case kArraySingleString: return "ArraySingleString";
        case kMethodCall: return "MethodCall";
        case kMethodReturn: return "MethodReturn";
        default: return nullptr;
    }
}

// Size in bytes of a fixed-size primitive; 0 for Char and Decimal (variable) and invalid codes.
std::size_t fixedSize(std::uint8_t p) {
    switch (p) {
        case kBoolean: case kByte: case kSByte: return 1;
        case kInt16: case kUInt16: return 2;
        case kInt32: case kUInt32: case kSingle: return 4;
        case kDouble: case kInt64: case kUInt64: case kTimeSpan: case kDateTime: return 8;
        default: return 0;
    }
}

// Char and Decimal have no fixed size but can be read one at a time, so they are valid for a class
// member. Primitive arrays test `fixedSize` directly and refuse them, because their length in
// bytes is computed from the element size.
bool validMemberPrimitive(std::uint8_t p) { return p == kChar || p == kDecimal || fixedSize(p) != 0; }

// Internal failure, turned into a DecodeError at the API boundary.
struct Failure {
    // Byte position in the stream that the error is reported at.
    std::size_t offset;
    std::string reason;
};

// Being marked as not returning, it can end a switch case or a function without a break or a
// return value.
[[noreturn]] void fail(std::size_t offset, std::string reason) { throw Failure{offset, std::move(reason)}; }

// One member or array element value.
struct Value {
    // A NullRun stands for several array elements in one slot. `valueRecord` refuses it for class
    // members, so slot i of a class object is always member i, which `member` relies on.
    enum Tag : std::uint8_t { Null, NullRun, Primitive, Reference };
    Tag tag = Null;
    std::uint8_t primitive = 0;  // PrimitiveType of a Primitive value
    std::int64_t data = 0;       // bits of a fixed-size primitive, referenced id, or null-run length
    std::size_t offset = 0;      // where the value starts in the stream
};

// Member names and types of a class record, shared by ClassWithId records.
struct ClassMeta {
    // The names are views into the input bytes, so the input has to outlive the parser.
    std::vector<std::string_view> names;
    std::vector<std::uint8_t> types;       // BinaryType per member
    // Runs parallel to `types`; the entry is 0 where a member's type carries no primitive code.
    std::vector<std::uint8_t> primitives;  // PrimitiveType for Primitive and PrimitiveArray members
};

// One entry of the object table. `kind` decides which of the later fields mean anything; strings
// and primitive arrays leave `slots` empty, so the reference checks pass over them.
struct Object {
    enum Kind : std::uint8_t { Class, String, PrimitiveArray, ReferenceArray };
    Kind kind = Class;
    std::int32_t id = 0;
    std::size_t offset = 0;  // where the object's record starts
    std::uint32_t meta = 0;  // Class: index into the metadata table
    std::uint8_t primitive = 0;  // PrimitiveArray: element type
    std::uint32_t length = 0;    // arrays: element count
    std::size_t dataOffset = 0;  // PrimitiveArray: first element byte
    std::string_view text;       // String
    // A null run takes one slot whatever its length, so `slots` can be shorter than `length`. An
    // array of 8 with 5 strings and a run of 3 nulls has 6 slots.
    std::vector<Value> slots;    // Class: member values; ReferenceArray: elements with null runs
};

// An object whose member or element values are still being read.
struct Frame {
    // An index and not a pointer, because `objects_` can move its contents whenever an object is
    // added.
    std::uint32_t object;
    std::uint64_t filled;  // members or elements read so far (a null run counts its length)
};

}  // namespace

// Checks the text one character at a time: the lead byte gives the number of following bytes,
// whose lower six bits are shifted into the code point. For E2 82 AC the value goes from 2 to 0x82
// to 0x20AC. Empty text is valid.
bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The character needs `extra` bytes after the lead byte. With two bytes left and `extra`
        // equal to 2, the text is cut short and refused before `p[2]` is read.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Smallest code point that needs each number of following bytes, which rules out overlong
        // forms: C1 81 decodes to 0x41, below 0x80, and is refused. The same test refuses
        // surrogates and values above 0x10FFFF.
        static constexpr unsigned kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

namespace {

// Decodes one stream. `pos_` moves forward through the input while the object table, the id tables
// and the metadata grow with it. Nothing is reset, so each parser serves a single `run`.
class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes) : in_(bytes) {
        // Real streams hold about one object per 20 bytes.
        objects_.reserve(bytes.size() / 16 + 8);
    }

    Save run() {
        // The order of these steps carries guarantees. `checkCycles` turns ids into table indexes
        // without testing them, and `extract` follows references without a null test; both depend
        // on `checkReferences` having passed.
        readHeader();
        readRecords();
        checkReferences();
        checkCycles();
        return extract();
    }

private:
    // ---- Low-level reading ----

    std::size_t remaining() const { return in_.size() - pos_; }

    void need(std::size_t n, const char* what) {
        // Comparing with what remains, instead of adding `n` to `pos_`, cannot overflow for a huge
        // length. The check comes before each advance, so `pos_` stays within the input.
        if (remaining() < n) fail(pos_, std::string("the stream ends inside ") + what);
    }

    std::uint8_t u8(const char* what) {
        need(1, what);
        return in_[pos_++];
    }

    std::uint64_t uintLE(std::size_t n, const char* what) {
        need(n, what);
        std::uint64_t v = 0;
        // Puts the value together byte by byte, lowest first, so the host's byte order plays no
        // part: 2C 01 00 00 gives 0x2C + 0x100 = 300. `n` may be at most 8.
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(in_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }

    // The cast brings back the sign: FF FF FF FF becomes -1.
    std::int32_t i32(const char* what) { return static_cast<std::int32_t>(uintLE(4, what)); }

    // A count or length that must not be negative.
    std::int32_t count(const char* what) {
        // Remembered before reading, so that the error points at the first byte of the number and
        // not behind it.
        const std::size_t at = pos_;
        const std::int32_t n = i32(what);
        if (n < 0) fail(at, std::string("negative ") + what + " " + std::to_string(n));
        return n;
    }

    // A string with its length in 7-bit groups (at most five bytes), as UTF-8.
    std::string_view lpString(const char* what) {
        const std::size_t at = pos_;
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t b = u8(what);
            // Four groups give 28 bits, so the fifth byte may add just three more, for a top
            // length of 2^31 - 1. The mask also covers the continuation bit, so the loop ends here
            // at the latest.
            if (i == 4 && (b & 0xF8) != 0) fail(at, std::string("the length of ") + what + " is out of range");
            // Lower groups come first: AC 02 gives 44 + 2 * 128 = 300.
            length |= std::uint32_t(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        need(length, what);
        // The result is a view into the input and copies nothing; `stringList` makes the copies
        // for the entries that end up in the record.
        std::string_view s(reinterpret_cast<const char*>(in_.data() + pos_), length);
        if (!isValidUtf8(s)) fail(pos_, std::string(what) + " is not valid UTF-8");
        pos_ += length;
        return s;
    }

    // A primitive value written without a record header.
    Value primitive(std::uint8_t type, const char* what) {
        // `data` stays 0 for Char and Decimal. They are read to check them and to keep the
        // position right, but their value is not kept.
        Value v{Value::Primitive, type, 0, pos_};
        if (type == kChar) {
            const std::uint8_t lead = u8(what);
            // A byte that cannot start a character falls through to 3 as well; the UTF-8 check
            // below then refuses it.
            const std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
            need(extra, what);
            pos_ += extra;
            if (!isValidUtf8({reinterpret_cast<const char*>(in_.data() + v.offset), extra + 1})) {
                fail(v.offset, std::string(what) + " is not a valid UTF-8 character");
            }
        } else if (type == kDecimal) {
            lpString(what);
        } else {
            // The bits are kept without sign extension, so an Int32 of -1 is held as 4294967295.
            // Whoever reads the value has to cast it back to its own type, as `listObject` and
            // `extract` do.
            v.data = static_cast<std::int64_t>(uintLE(fixedSize(type), what));
        }
        return v;
    }

    // ---- Records ----

    void readHeader() {
        const std::uint8_t t = u8("the stream header");
        if (t != kHeader) fail(0, "the stream does not start with a SerializedStreamHeader record");
        // Kept until `extract`, since the root object itself comes later in the stream.
        rootId_ = i32("the stream header");
        i32("the stream header");  // header id
        const std::size_t at = pos_;
        const std::int32_t major = i32("the stream header");
        const std::int32_t minor = i32("the stream header");
        if (major != 1 || minor != 0) {
            fail(at, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        }
    }

    void defineId(std::int32_t id, std::size_t at) {
        // Libraries and objects share one set of ids, so an object cannot reuse the id of a
        // library either.
        if (lookup(id) != kUnbound) {
            fail(at, "id " + std::to_string(id) + " is defined twice");
        }
    }

    void readLibrary(std::size_t at) {
        const std::int32_t id = i32("a BinaryLibrary record");
        defineId(id, at);
        // The name is checked as text and then dropped; only the id is remembered.
        lpString("a library name");
        bind(id, kLibrary);
    }

    void requireLibrary(std::int32_t id, std::size_t at) {
        // An id that names an object fails here too, since it is bound to an index and not to the
        // library mark.
        if (lookup(id) != kLibrary) fail(at, "library id " + std::to_string(id) + " is not defined before its use");
    }

    std::uint32_t lookup(std::int32_t id) const {
        // Zero, negative and large ids do not fit the table and are looked up in the map. `bind`
        // must split the ids by the same test, or a stored id would not be found again.
        if (id > 0 && static_cast<std::size_t>(id) < dense_.size()) return dense_[static_cast<std::size_t>(id)];
        const auto it = sparse_.find(id);
        return it == sparse_.end() ? kUnbound : it->second;
    }

    void bind(std::int32_t id, std::uint32_t what) {
        if (id > 0 && static_cast<std::size_t>(id) < dense_.size()) {
            dense_[static_cast<std::size_t>(id)] = what;
        } else {
            sparse_[id] = what;
        }
    }

    std::uint32_t addObject(Object o) {
        // The duplicate check has to run before `bind`, which would overwrite the earlier entry
        // without a word.
        defineId(o.id, o.offset);
        const auto index = static_cast<std::uint32_t>(objects_.size());
        // Stored one higher than the index so that 0 can mean unbound: the first object, at index
        // 0, is bound as 1.
        bind(o.id, index + 1);
        objects_.push_back(std::move(o));
        return index;
    }

    // Reads the record types that make up the stream until MessageEnd.
    void readRecords() {
        for (;;) {
            // An empty stack means that no object is waiting for values, so the next byte starts a
            // top-level record. This is the one place where the end record is accepted; bytes
            // after it are not read.
            if (stack_.empty()) {
                const std::size_t at = pos_;
                const std::uint8_t t = u8("a record");
                if (t == kMessageEnd) return;
                if (t == kBinaryLibrary) {
                    readLibrary(at);
                    continue;
                }
                if (!readObject(t, at)) {
                    fail(at, std::string("a ") + describe(t) + " record cannot stand outside an object");
                }
                continue;
            }
            const std::size_t top = stack_.size() - 1;
            const std::uint32_t index = stack_[top].object;
            const std::uint64_t filled = stack_[top].filled;
            // This reference, and `meta` below, hold only until the value is read. A nested object
            // can make `objects_` or `metas_` grow and move, so the code afterwards goes through
            // `index` and `top` again.
            const Object& o = objects_[index];
            if (o.kind == Object::Class) {
                const ClassMeta& meta = metas_[o.meta];
                if (filled == meta.names.size()) {
                    stack_.pop_back();
                    continue;
                }
                const std::uint8_t type = meta.types[filled];
                // A primitive member is stored as bare bytes whose type is known from the
                // metadata; other members begin with a record type byte.
                Value v = type == kBtPrimitive ? primitive(meta.primitives[filled], "a member value")
                                               : valueRecord(0);
                // Reading the value may have put a nested object on the stack above `top`. Index
                // `top` still names this frame, and its remaining members wait until the nested
                // object is complete.
                stack_[top].filled += 1;
                objects_[index].slots.push_back(v);
            } else {
                if (filled == o.length) {
                    stack_.pop_back();
                    continue;
                }
                // `filled` is below `length` here, so the room passed on is at least 1 and null
                // runs are allowed.
                Value v = valueRecord(o.length - filled);
                // A run counts with its full length: after 5 strings in an array of 8, a run of 3
                // brings `filled` to 8 and completes the array.
                stack_[top].filled += v.tag == Value::NullRun ? static_cast<std::uint64_t>(v.data) : 1;
                objects_[index].slots.push_back(v);
            }
        }
    }

    static std::string describe(std::uint8_t t) {
        const char* name = recordName(t);
        return name ? name : "unknown (" + std::to_string(t) + ")";
    }

    // The record of a member or element value. `nullRoom` is the number of array elements still
    // to come (0 for a class member, where null runs are not allowed).
    Value valueRecord(std::uint64_t nullRoom) {
        // Repeats because a library record can stand in front of a value without being one; it is
        // registered and the next record is tried.
        for (;;) {
            const std::size_t at = pos_;
            const std::uint8_t t = u8("a value record");
            switch (t) {
                case kBinaryLibrary:
                    readLibrary(at);
                    continue;
                case kObjectNull:
                    return {Value::Null, 0, 0, at};
                case kObjectNullMultiple256:
                case kObjectNullMultiple: {
                    const std::int64_t n =
                        t == kObjectNullMultiple256 ? u8("a null run") : count("a null run");
                    if (nullRoom == 0) fail(at, std::string("a ") + recordName(t) + " record outside an array");
                    // A run must cover at least one element and must not pass the end of the
                    // array. Without the upper limit `filled` could step over `length`, and the
                    // equality test in `readRecords` would not end the array.
                    if (n < 1 || static_cast<std::uint64_t>(n) > nullRoom) {
                        fail(at, "a run of " + std::to_string(n) + " nulls does not fit the " +
                                     std::to_string(nullRoom) + " elements left in its array");
                    }
                    return {Value::NullRun, 0, n, at};
                }
                case kMemberReference:
                    return {Value::Reference, 0, i32("a MemberReference record"), at};
                case kMessageEnd:
                    fail(at, "the stream ends inside an object");
                default: {
                    // An object written in place of a value is registered under its id and kept as
                    // a reference. Later steps therefore do not see whether it was written inline
                    // or referred to.
                    const std::int32_t id = readObject(t, at);
                    if (!id) fail(at, "a " + describe(t) + " record cannot stand for a value");
                    return {Value::Reference, 0, id, at};
                }
            }
        }
    }

    // Reads an object record of type `t` (its type byte already read at `at`), registers it and,
    // when it has values still to read, puts it on the stack. Returns its id, 0 when `t` is not
    // an object record; fails on record types that level records do not use.
    std::int32_t readObject(std::uint8_t t, std::size_t at) {
        switch (t) {
            case kBinaryObjectString: {
                Object o;
                o.kind = Object::String;
                o.offset = at;
                o.id = i32("a BinaryObjectString record");
                o.text = lpString("a string");
                // Copied first, because the object is moved into the table on the next line.
                const std::int32_t id = o.id;
                addObject(std::move(o));
                return id;
            }
            case kClassWithId: {
                Object o;
                o.offset = at;
                o.id = i32("a ClassWithId record");
                const std::size_t metaAt = pos_;
                // Names an earlier class record whose names and types apply here too. That record
                // must already have been read, since the layout of the coming values depends on
                // it.
                const std::int32_t metaId = i32("a ClassWithId record");
                const auto it = metaIndex_.find(metaId);
                if (it == metaIndex_.end()) {
                    fail(metaAt, "class metadata id " + std::to_string(metaId) + " is not defined before its use");
                }
                o.meta = it->second;
                return pushClass(std::move(o));
            }
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
                return readClassWithTypes(t, at);
            case kArraySinglePrimitive: {
                Object o;
                o.kind = Object::PrimitiveArray;
                o.offset = at;
                o.id = i32("an ArraySinglePrimitive record");
                o.length = static_cast<std::uint32_t>(count("an array length"));
                const std::size_t typeAt = pos_;
                o.primitive = u8("an ArraySinglePrimitive record");
                const std::size_t size = fixedSize(o.primitive);
                // Also refuses Char and Decimal, whose elements differ in size.
                if (size == 0) fail(typeAt, "unsupported primitive array type " + std::to_string(o.primitive));
                // Dividing what remains avoids a product that might overflow. Five floats with 19
                // bytes left give 19 / 4 = 4, which is less than 5, so the array is refused.
                if (o.length > remaining() / size) {
                    fail(pos_, "an array of " + std::to_string(o.length) + " elements is longer than the rest of the stream");
                }
                // The elements are skipped, not decoded; `floatList` goes back to this position
                // for the arrays it needs.
                o.dataOffset = pos_;
                pos_ += std::size_t(o.length) * size;
                const std::int32_t id = o.id;
                addObject(std::move(o));
                return id;
            }
            case kArraySingleString: {
                Object o;
                o.kind = Object::ReferenceArray;
                o.offset = at;
                o.id = i32("an ArraySingleString record");
                // This length is not compared with the rest of the stream, because a null run lets
                // a few bytes stand for many elements. No memory is set aside by it; `slots` grows
                // with the values actually read.
                o.length = static_cast<std::uint32_t>(count("an array length"));
                const std::int32_t id = o.id;
                const bool hasElements = o.length > 0;
                const std::uint32_t index = addObject(std::move(o));
                // An empty array has nothing to wait for and does not go on the stack.
                if (hasElements) stack_.push_back({index, 0});
                return id;
            }
            case kHeader:
                fail(at, "a second SerializedStreamHeader record");
            // These types are no objects. Returning 0 leaves the wording of the error to the
            // caller, which knows whether it expected a top-level record or a value.
            case kObjectNull:
            case kObjectNullMultiple:
            case kObjectNullMultiple256:
            case kMemberReference:
            case kMessageEnd:
            case kBinaryLibrary:
                return 0;
            default:
                if (recordName(t)) fail(at, "a " + describe(t) + " record is not used by level records");
                fail(at, "unknown record type " + std::to_string(t));
        }
    }

    std::int32_t pushClass(Object o) {
        // The metadata must be in `metas_` before this call, for a first class record as well as
        // for one that reuses an earlier layout.
        const std::size_t members = metas_[o.meta].names.size();
        // Every member value takes at least one byte.
        if (members > remaining()) fail(pos_, "the members of object " + std::to_string(o.id) + " do not fit the rest of the stream");
        o.slots.reserve(members);
        const std::int32_t id = o.id;
        // Registers the object before its members are read, so the id is taken by the time nested
        // values come up.
        const std::uint32_t index = addObject(std::move(o));
        if (members > 0) stack_.push_back({index, 0});
        return id;
    }

    std::int32_t readClassWithTypes(std::uint8_t t, std::size_t at) {
        Object o;
        o.offset = at;
        o.id = i32("a class record");
        lpString("a class name");  // not looked at: the record is read by member names and shapes
        const std::int32_t members = count("a member count");
        // Each member has a name (at least one byte) and a type byte.
        if (static_cast<std::size_t>(members) > remaining() / 2) {
            fail(pos_, "the " + std::to_string(members) + " members of a class record do not fit the rest of the stream");
        }
        ClassMeta meta;
        meta.names.reserve(members);
        // `member` returns the first match by name, so a repeated name would hide a value; it is
        // refused instead.
        std::unordered_set<std::string_view> seen;
        for (std::int32_t i = 0; i < members; ++i) {
            const std::size_t nameAt = pos_;
            std::string_view name = lpString("a member name");
            if (!seen.insert(name).second) fail(nameAt, "member \"" + std::string(name) + "\" appears twice");
            meta.names.push_back(name);
        }
        meta.types.resize(members);
        meta.primitives.resize(members);
        // The stream holds the names, the type bytes and the extra type details as three separate
        // blocks, so each needs its own pass over the members.
        for (std::int32_t i = 0; i < members; ++i) {
            const std::size_t typeAt = pos_;
            meta.types[i] = u8("the member types");
            if (meta.types[i] > kBtPrimitiveArray) fail(typeAt, "unknown member type " + std::to_string(meta.types[i]));
        }
        for (std::int32_t i = 0; i < members; ++i) {
            const std::size_t infoAt = pos_;
            switch (meta.types[i]) {
                case kBtPrimitive:
                case kBtPrimitiveArray:
                    meta.primitives[i] = u8("the member types");
                    if (!validMemberPrimitive(meta.primitives[i])) {
                        fail(infoAt, "invalid primitive type " + std::to_string(meta.primitives[i]));
                    }
                    break;
                case kBtSystemClass:
                    lpString("a member class name");
                    break;
                case kBtClass: {
                    lpString("a member class name");
                    const std::size_t libAt = pos_;
                    requireLibrary(i32("a member class library"), libAt);
                    break;
                }
                // The remaining types, plain strings, objects, and arrays of strings or objects,
                // have no extra detail to read.
                default:
                    break;
            }
        }
        // A system class belongs to no library and its record ends without a library id.
        if (t == kClassWithMembersAndTypes) {
            const std::size_t libAt = pos_;
            requireLibrary(i32("a class record"), libAt);
        }
        // Later records find this layout by the id of the object that first carried it. If the id
        // is a duplicate, `pushClass` fails before anything can use the entry.
        metaIndex_.emplace(o.id, static_cast<std::uint32_t>(metas_.size()));
        o.meta = static_cast<std::uint32_t>(metas_.size());
        metas_.push_back(std::move(meta));
        return pushClass(std::move(o));
    }

    // ---- Whole-table checks ----

    const Object* find(std::int32_t id) const {
        // Gives nullptr for a library id too, so a reference to a library counts as undefined.
        const std::uint32_t v = lookup(id);
        return v == kUnbound || v == kLibrary ? nullptr : &objects_[v - 1];
    }

    void checkReferences() const {
        // This has to wait for the whole stream, since a reference may come before its object:
        // `encodeSave` writes the root's references ahead of the lists they name.
        for (const Object& o : objects_) {
            for (const Value& v : o.slots) {
                if (v.tag == Value::Reference && !find(static_cast<std::int32_t>(v.data))) {
                    fail(v.offset, "reference to object id " + std::to_string(v.data) + ", which the stream does not define");
                }
            }
        }
    }

    // Depth-first search over references with an explicit stack; a reference to an object that
    // is still on the stack closes a cycle.
    void checkCycles() const {
        // White is not visited, Grey is on the current path, Black is finished with everything
        // below it.
        enum : std::uint8_t { White, Grey, Black };
        std::vector<std::uint8_t> colour(objects_.size(), White);
        std::vector<std::pair<std::uint32_t, std::size_t>> path;
        // Each object gets a turn as a start, so cycles that cannot be reached from the root are
        // found as well.
        for (std::uint32_t start = 0; start < objects_.size(); ++start) {
            if (colour[start] != White) continue;
            colour[start] = Grey;
            path.push_back({start, 0});
            while (!path.empty()) {
                // `index` and `next` refer into `path`, so they must not be used after the
                // `push_back` at the end of the loop.
                auto& [index, next] = path.back();
                const std::vector<Value>& slots = objects_[index].slots;
                if (next == slots.size()) {
                    colour[index] = Black;
                    path.pop_back();
                    continue;
                }
                // The position is advanced before the target is entered, so the search goes on
                // with the following slot when it comes back.
                const Value& v = slots[next++];
                if (v.tag != Value::Reference) continue;
                const std::uint32_t target = lookup(static_cast<std::int32_t>(v.data)) - 1;
                if (colour[target] == Grey) {
                    fail(v.offset, "reference cycle through object id " + std::to_string(v.data));
                }
                // A Black target is skipped: several references to one object are allowed, as with
                // equal strings that are written once.
                if (colour[target] == White) {
                    colour[target] = Grey;
                    path.push_back({target, 0});
                }
            }
        }
    }

    // ---- Taking the record out ----

    // The value of member `name` of a class object, or nullptr when the class has no such member.
    const Value* member(const Object& o, std::string_view name) const {
        const ClassMeta& meta = metas_[o.meta];
        for (std::size_t i = 0; i < meta.names.size(); ++i) {
            // The slot has the same index as the name, because a class object is complete by now
            // and has one slot per member.
            if (meta.names[i] == name) return &o.slots[i];
        }
        return nullptr;
    }

    // The list object a member refers to; nullptr for a missing or null member.
    const Object* listObject(const Object& root, std::string_view name, std::size_t& size, const Object*& items) const {
        const Value* v = member(root, name);
        if (!v || v->tag == Value::Null) return nullptr;
        const std::string what = "member \"" + std::string(name) + "\"";
        if (v->tag != Value::Reference) fail(v->offset, what + " is not a list");
        const Object* list = find(static_cast<std::int32_t>(v->data));
        // What counts as a list is its shape, a class with `_items` and `_size`; the class name
        // plays no part.
        if (list->kind != Object::Class) fail(v->offset, what + " is not a list");
        const Value* sizeValue = member(*list, "_size");
        const Value* itemsValue = member(*list, "_items");
        if (!sizeValue || !itemsValue) fail(list->offset, "the list of " + what + " has no _items or _size");
        if (sizeValue->tag != Value::Primitive || sizeValue->primitive != kInt32) {
            fail(sizeValue->offset, "the _size of " + what + " is not a 32-bit integer");
        }
        const auto n = static_cast<std::int32_t>(sizeValue->data);
        if (n < 0) fail(sizeValue->offset, "the _size of " + what + " is negative");
        size = static_cast<std::size_t>(n);
        // A null `_items` is accepted and has capacity 0, so it passes with a `_size` of 0. When
        // `size` is above 0, the comparison below guarantees that `items` is set.
        items = nullptr;
        if (itemsValue->tag == Value::Reference) {
            items = find(static_cast<std::int32_t>(itemsValue->data));
        } else if (itemsValue->tag != Value::Null) {
            fail(itemsValue->offset, "the _items of " + what + " is not an array");
        }
        // `length` counts null runs in full, unlike the number of slots, so it is the figure to
        // compare with `_size`.
        const std::size_t capacity = items ? items->length : 0;
        if (items && items->kind != Object::PrimitiveArray && items->kind != Object::ReferenceArray) {
            fail(itemsValue->offset, "the _items of " + what + " is not an array");
        }
        if (size > capacity) {
            fail(sizeValue->offset, "the _size " + std::to_string(size) + " of " + what + " exceeds its " +
                                        std::to_string(capacity) + " items");
        }
        return list;
    }

    std::optional<std::vector<std::string>> stringList(const Object& root, std::string_view name) {
        std::size_t size = 0;
        const Object* items = nullptr;
        // A missing or null list gives nullopt, which differs from an empty list; `extract`
        // accepts nullopt for `fijo` but not for `pieza`.
        if (!listObject(root, name, size, items)) return std::nullopt;
        std::vector<std::string> out;
        if (size == 0) return out;
        if (items->kind != Object::ReferenceArray) fail(items->offset, "member \"" + std::string(name) + "\" is not a list of strings");
        // `size` may be large when the array contains long null runs; the number of slots is
        // bounded by the bytes read, so the smaller of the two is reserved.
        out.reserve(std::min(size, items->slots.size()));
        for (const Value& v : items->slots) {
            // Slots beyond `size` are spare capacity, usually nulls, and are not examined. A null
            // before that point is an error.
            if (out.size() == size) break;
            if (v.tag != Value::Reference) {
                fail(v.offset, "entry " + std::to_string(out.size()) + " of \"" + std::string(name) + "\" is null");
            }
            const Object* s = find(static_cast<std::int32_t>(v.data));
            if (s->kind != Object::String) {
                fail(v.offset, "entry " + std::to_string(out.size()) + " of \"" + std::string(name) + "\" is not a string");
            }
            // Compared before subtracting, because the unsigned budget would wrap around. It is
            // shared by all string lists of the record.
            if (s->text.size() > textBudget_) fail(v.offset, "shared strings expand beyond the size limit");
            textBudget_ -= s->text.size();
            out.emplace_back(s->text);
        }
        return out;
    }

    std::vector<float> floatList(const Object& root, std::string_view name) {
        std::size_t size = 0;
        const Object* items = nullptr;
        if (!listObject(root, name, size, items)) {
            // `listObject` gives nullptr for a null member as well as for a missing one. The error
            // points at the null value if there is one and at the root object otherwise.
            const Value* v = member(root, name);
            fail(v ? v->offset : root.offset, "member \"" + std::string(name) + "\" is missing");
        }
        std::vector<float> out;
        if (size == 0) return out;
        if (items->kind != Object::PrimitiveArray || items->primitive != kSingle) {
            fail(items->offset, "member \"" + std::string(name) + "\" is not a list of 32-bit floats");
        }
        out.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            std::uint32_t bits;
            // Copying avoids an unaligned read, as the elements can start at any byte. The range
            // is inside the input: the array was checked when it was read, and `size` does not
            // exceed its length.
            std::memcpy(&bits, in_.data() + items->dataOffset + 4 * i, 4);
            if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
            std::memcpy(&out[i], &bits, 4);
            // NaN and infinities are refused here, so coordinates in a decoded record are finite.
            if (!std::isfinite(out[i])) {
                fail(items->dataOffset + 4 * i, "entry " + std::to_string(i) + " of \"" + std::string(name) + "\" is not a finite number");
            }
        }
        return out;
    }

    Save extract() {
        const Object* root = find(rootId_);
        // Offset 1 is where the root id stands in the header, right after the type byte.
        if (!root) fail(1, "the root object id " + std::to_string(rootId_) + " is not defined");
        if (root->kind != Object::Class) fail(root->offset, "the root object is not a class");
        Save save;
        // A missing `level` is accepted and leaves the default value of `Save`; one of another
        // type is an error.
        if (const Value* level = member(*root, "level")) {
            if (level->tag != Value::Primitive || level->primitive != kInt32) {
                fail(level->offset, "member \"level\" is not a 32-bit integer");
            }
            save.level = static_cast<std::int32_t>(level->data);
        }
        save.fijo = stringList(*root, "fijo");
        std::optional<std::vector<std::string>> pieza = stringList(*root, "pieza");
        // An empty list of pieces is valid, a missing or null one is not.
        if (!pieza) {
            const Value* v = member(*root, "pieza");
            fail(v ? v->offset : root->offset, "member \"pieza\" is missing");
        }
        save.pieza = std::move(*pieza);
        save.positionx = floatList(*root, "positionx");
        save.positiony = floatList(*root, "positiony");
        save.positionz = floatList(*root, "positionz");
        const std::size_t n = save.pieza.size();
        // The entries belong together by index, so the four lists must have equal length. `fijo`
        // takes no part in this comparison.
        if (save.positionx.size() != n || save.positiony.size() != n || save.positionz.size() != n) {
            fail(root->offset, "the lists pieza, positionx, positiony and positionz differ in length (" +
                                   std::to_string(n) + ", " + std::to_string(save.positionx.size()) + ", " +
                                   std::to_string(save.positiony.size()) + ", " +
                                   std::to_string(save.positionz.size()) + ")");
        }
        return save;
    }

    // Has to stay declared ahead of `dense_` and `textBudget_`, whose initial values are computed
    // from its size.
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::int32_t rootId_ = 0;
    std::vector<Object> objects_;
    // What each id names: kUnbound, kLibrary or object index + 1. Ids from a formatter are small
    // and dense, so a table covers them; any others go to the map.
    static constexpr std::uint32_t kUnbound = 0;
    // Cannot be mistaken for an object, since that would take an index of 0xFFFFFFFE.
    static constexpr std::uint32_t kLibrary = 0xFFFFFFFF;
    // Sized by the input and not by the ids in it, so one huge id cannot ask for a huge table.
    std::vector<std::uint32_t> dense_ = std::vector<std::uint32_t>(in_.size() / 2 + 16, kUnbound);
    std::unordered_map<std::int32_t, std::uint32_t> sparse_;
    std::vector<ClassMeta> metas_;
    // Maps the id of the object that introduced a class layout to its index in `metas_`.
    std::unordered_map<std::int32_t, std::uint32_t> metaIndex_;
    std::vector<Frame> stack_;
    // Strings may be referred to many times; the text the record may hold is bounded by the
    // stream's size so that a small stream cannot expand into a huge record.
    std::size_t textBudget_ = 32 * in_.size() + (std::size_t(1) << 20);
};

// ---- Encoding ----

constexpr const char* kStringListType =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
constexpr const char* kSingleListType =
    "System.Collections.Generic.List`1[[System.Single, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// The capacity of a list filled by appending `n` entries to an empty list: no array while empty,
// then 4, doubled whenever it is full.
std::int32_t listCapacity(std::size_t n) {
    if (n == 0) return 0;
    constexpr std::size_t kMaxArray = 0x7FEFFFFF;
    std::size_t c = 4;
    while (c < n) c *= 2;
    // Five entries give 8, nine give 16. The doubling is cut off at `kMaxArray` unless `n` itself
    // is larger, so the capacity is not below `n`.
    return static_cast<std::int32_t>(std::min(c, std::max(n, kMaxArray)));
}

// Appends the stream's basic values to `out`. It keeps no track of ids or structure; `encodeSave`
// is responsible for a valid order.
class Writer {
public:
    std::vector<std::uint8_t> out;

    void u8(std::uint8_t v) { out.push_back(v); }
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        // Lowest byte first, the order in which the parser's `uintLE` puts numbers together.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void f32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        i32(static_cast<std::int32_t>(bits));
    }
    void string(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // The high bit marks that another group follows: 300 is written as AC 02. The loop runs at
        // least once, so empty text still gets its length byte of 0.
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            out.push_back(b);
        } while (n);
        out.insert(out.end(), s.begin(), s.end());
    }
    void nulls(std::int32_t n) {
        // Picks the shortest record for the run: one byte for a single null, two for up to 255,
        // five beyond that. `n` must be at least 1, as the decoder refuses a run of 0.
        if (n == 1) {
            u8(kObjectNull);
        } else if (n <= 255) {
            u8(kObjectNullMultiple256);
            u8(static_cast<std::uint8_t>(n));
        } else {
            u8(kObjectNullMultiple);
            i32(n);
        }
    }
};

}  // namespace

DecodeResult decodeSave(std::span<const std::uint8_t> bytes) {
    try {
        // The parser holds views into `bytes`, but the record it returns owns its strings and
        // numbers, so the input may go away after this call.
        Parser parser(bytes);
        return {parser.run(), {}};
    } catch (const Failure& f) {
        // A failure gives no partial record, just the position and the reason.
        return {std::nullopt, {f.offset, f.reason}};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, {0, "out of memory"}};
    }
}

// The layout follows what a BinaryFormatter writes for the record: root object 1, library 2,
// then ids in the order objects are met. The lists are written after the root, their arrays
// after the lists; an empty list shares the one empty array of its element type. Equal strings
// are written once and referred to afterwards; like the formatter, a reference to any string but
// the one met last uses up an id.
std::vector<std::uint8_t> encodeSave(const Save& save, const std::string& libraryName) {
    Writer w;
    w.u8(kHeader);
    // The header fields are the root id 1, the header id -1 and the version 1.0, in the order
    // `readHeader` takes them.
    w.i32(1);
    w.i32(-1);
    w.i32(1);
    w.i32(0);
    w.u8(kBinaryLibrary);
    w.i32(2);
    w.string(libraryName);

    w.u8(kClassWithMembersAndTypes);
    w.i32(1);
    w.string("Save");
    w.i32(6);
    // This order fixes the order of the type bytes, of the type details and of the member values
    // below; a change to one has to be made in all four.
    for (const char* name : {"fijo", "level", "pieza", "positionx", "positiony", "positionz"}) w.string(name);
    for (std::uint8_t t : {kBtSystemClass, kBtPrimitive, kBtSystemClass, kBtSystemClass, kBtSystemClass, kBtSystemClass}) {
        w.u8(t);
    }
    w.string(kStringListType);
    w.u8(kInt32);
    w.string(kStringListType);
    for (int i = 0; i < 3; ++i) w.string(kSingleListType);
    // Closes the class record with the id of the library written above.
    w.i32(2);

    // With `fijo` the lists take ids 3 to 7 and the first array gets 8; without it they take 3 to
    // 6 and the first array gets 7.
    std::int32_t nextId = 3;
    // Exactly one of the two pointers is set and decides the element type. They point into `save`,
    // which is not changed during the call.
    struct List {
        const std::vector<std::string>* strings = nullptr;
        const std::vector<float>* floats = nullptr;
        std::int32_t id = 0;
        std::int32_t itemsId = 0;
    };
    std::vector<List> lists;
    if (save.fijo) lists.push_back({&*save.fijo, nullptr});
    lists.push_back({&save.pieza, nullptr});
    lists.push_back({nullptr, &save.positionx});
    lists.push_back({nullptr, &save.positiony});
    lists.push_back({nullptr, &save.positionz});
    for (List& l : lists) l.id = nextId++;

    // Root member values.
    if (save.fijo) {
        w.u8(kMemberReference);
        w.i32(lists[0].id);
    } else {
        w.u8(kObjectNull);
    }
    // A primitive member goes out as its four bare bytes, without a record type in front.
    w.i32(save.level);
    // Entry 0 is `fijo` when it is present and has been written already, so the rest starts at 1
    // in that case.
    for (std::size_t i = save.fijo ? 1 : 0; i < lists.size(); ++i) {
        w.u8(kMemberReference);
        w.i32(lists[i].id);
    }

    // The list objects.
    std::int32_t stringMeta = 0, floatMeta = 0, emptyStrings = 0, emptyFloats = 0;
    struct Array {
        const List* list;
        std::int32_t id;
    };
    // Holds pointers to elements of `lists`, so nothing may be added to `lists` from here on.
    std::vector<Array> arrays;
    for (List& l : lists) {
        const bool strings = l.strings != nullptr;
        const std::size_t size = strings ? l.strings->size() : l.floats->size();
        std::int32_t& meta = strings ? stringMeta : floatMeta;
        // The first list of an element type writes the full layout, and later ones name its id.
        // With `fijo` present, list 3 describes the string lists and list 5 the float lists, which
        // 6 and 7 refer to.
        if (meta) {
            w.u8(kClassWithId);
            w.i32(l.id);
            w.i32(meta);
        } else {
            meta = l.id;
            w.u8(kSystemClassWithMembersAndTypes);
            w.i32(l.id);
            w.string(strings ? kStringListType : kSingleListType);
            w.i32(3);
            w.string("_items");
            w.string("_size");
            w.string("_version");
            w.u8(strings ? kBtStringArray : kBtPrimitiveArray);
            w.u8(kBtPrimitive);
            w.u8(kBtPrimitive);
            // Only the primitive array needs an element type here; a string array has no detail of
            // its own. The two Int32 codes are for `_size` and `_version`.
            if (!strings) w.u8(kSingle);
            w.u8(kInt32);
            w.u8(kInt32);
        }
        std::int32_t& empty = strings ? emptyStrings : emptyFloats;
        if (size == 0 && empty) {
            l.itemsId = empty;
        } else {
            l.itemsId = nextId++;
            // The first empty list still gets an array of its own, with capacity 0; later empty
            // lists of that element type point to it and add nothing to `arrays`.
            if (size == 0) empty = l.itemsId;
            arrays.push_back({&l, l.itemsId});
        }
        w.u8(kMemberReference);
        w.i32(l.itemsId);
        w.i32(static_cast<std::int32_t>(size));
        w.i32(static_cast<std::int32_t>(size));  // one modification per appended entry
    }

    // The arrays, capacity-sized.
    std::unordered_map<std::string_view, std::int32_t> written;
    // Id of the string met last. Like `written`, it carries over from one string array to the
    // next, so `pieza` can refer to text that appeared in `fijo`.
    std::int32_t lastString = 0;
    for (const Array& a : arrays) {
        if (a.list->strings) {
            const std::vector<std::string>& items = *a.list->strings;
            const std::int32_t capacity = listCapacity(items.size());
            w.u8(kArraySingleString);
            w.i32(a.id);
            w.i32(capacity);
            for (const std::string& s : items) {
                const auto it = written.find(s);
                if (it != written.end()) {
                    // For A, B, A, A, C starting at id 10, A gets 10 and B gets 11. The third
                    // entry refers to 10 and uses up 12, the fourth repeats the last string and
                    // uses none, and C gets 13.
                    if (it->second != lastString) ++nextId;
                    lastString = it->second;
                    w.u8(kMemberReference);
                    w.i32(it->second);
                } else {
                    lastString = nextId++;
                    written.emplace(s, lastString);
                    w.u8(kBinaryObjectString);
                    w.i32(lastString);
                    w.string(s);
                }
            }
            // A full or empty array has no spare places, and `nulls` must not be called with 0.
            // With 5 strings the capacity is 8 and a run of 3 is written.
            if (capacity > static_cast<std::int32_t>(items.size())) {
                w.nulls(capacity - static_cast<std::int32_t>(items.size()));
            }
        } else {
            const std::vector<float>& items = *a.list->floats;
            const std::int32_t capacity = listCapacity(items.size());
            w.u8(kArraySinglePrimitive);
            w.i32(a.id);
            w.i32(capacity);
            w.u8(kSingle);
            for (float f : items) w.f32(f);
            // Floats cannot be null, so spare places are filled with zeros; `_size` tells the
            // reader where the real entries end.
            for (std::int32_t i = static_cast<std::int32_t>(items.size()); i < capacity; ++i) w.f32(0.0f);
        }
    }
    w.u8(kMessageEnd);
    return std::move(w.out);
}

}  // namespace levels
