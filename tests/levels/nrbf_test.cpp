// Decoding real BinaryFormatter files, encoding byte for byte like one, and refusing malformed
// streams with an offset and a reason.
#include "levels/nrbf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <charconv>
#include <cmath>
#include <limits>

#include "record_json.h"
#include "test_util.h"


// The bits of a float (std::bit_cast is missing from some standard libraries).
static std::uint32_t floatBits(float f) {
    std::uint32_t bits;
    // Copying the bytes is the defined way to see a float's bits; reading them through a cast
    // pointer is not. For example 20.0f gives 0x41A00000.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

namespace levels {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds hand-made streams record by record.
struct Stream {
    // The bytes so far. The methods append here and return the stream itself, so a whole stream
    // can be chained in one expression that ends in `.b`.
    Bytes b;
    Stream& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Stream& i32(std::int32_t v) {
        // Lowest byte first, as the format has it: 300 becomes 2C 01 00 00. The value is made
        // unsigned before the shift, so -1 comes out as four FF bytes.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& str(std::string_view s) {
        // The format writes a length seven bits to a byte, so one byte is enough up to 127.
        b.push_back(static_cast<std::uint8_t>(s.size()));  // short strings only
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // The header record takes 17 bytes: type 0, the root object's id, the header id -1, then major
    // version 1 and minor version 0. The root id therefore starts at byte 1 and the major version
    // at byte 9, where later tests overwrite them.
    Stream& header(std::int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // Record type 12 ties an id to a library name; class records then name the library by that id.
    Stream& library(std::int32_t id = 2) { return u8(12).i32(id).str("Lib"); }
};

// Offset of the first occurrence of `pattern` in `bytes` at or after `from`.
std::size_t findBytes(const Bytes& bytes, const Bytes& pattern, std::size_t from = 0) {
    // `from` must not lie beyond the end. When the pattern is missing a failure is recorded and
    // the result is the stream's size, so callers pick patterns that their stream surely holds.
    auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(it, bytes.end()) << "pattern not found";
    return static_cast<std::size_t>(it - bytes.begin());
}


// Overwrites four bytes in place, lowest first. The stream keeps its length, so offsets found
// earlier stay right; `at` needs four bytes after it.
void put32(Bytes& bytes, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Decoding has to fail with a reason that contains the given part; an empty part accepts whatever
// reason is given. The offset may equal the size, which is where a stream that ends too soon is
// found out.
void expectError(const Bytes& bytes, std::string_view reasonPart) {
    DecodeResult r = decodeSave(bytes);
    ASSERT_FALSE(r.ok()) << "decoded a malformed stream";
    EXPECT_NE(r.error.reason.find(reasonPart), std::string::npos)
        << "reason \"" << r.error.reason << "\" lacks \"" << reasonPart << "\"";
    EXPECT_LE(r.error.offset, bytes.size());
}

// ---- Real files ----

class NrbfFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(NrbfFixture, DecodesToWhatTheFormatterReadBack) {
    const std::string name = GetParam();
    const Bytes bytes = test::readBytes(test::dataPath("nrbf/" + name + ".bytes"));
    ASSERT_FALSE(bytes.empty());
    DecodeResult r = decodeSave(bytes);
    ASSERT_TRUE(r.ok()) << "byte " << r.error.offset << ": " << r.error.reason;
    // The JSON beside each file is a second account of the same record, so the decoder is not
    // checked against our own encoder.
    JsonRecord expected = fromJson(test::readText(test::dataPath("nrbf/" + name + ".bytes.json")));
    ASSERT_TRUE(expected.save) << expected.error;
    // fromJson reads the numbers as floats, so equal floats compare as numbers, not text.
    EXPECT_EQ(*r.save, *expected.save);
}

TEST_P(NrbfFixture, EncodesByteForByteLikeTheFormatter) {
    const Bytes bytes = test::readBytes(test::dataPath(std::string("nrbf/") + GetParam() + ".bytes"));
    DecodeResult r = decodeSave(bytes);
    ASSERT_TRUE(r.ok());
    // Equal bytes also pin the object ids, the order of the records and the padding, which
    // comparing decoded records cannot show.
    EXPECT_EQ(encodeSave(*r.save), bytes);
}

// Each name runs through both tests above, so it needs a .bytes file and a .bytes.json file beside
// it.
INSTANTIATE_TEST_SUITE_P(RealFiles, NrbfFixture, ::testing::Values("empty", "typical", "short-codes", "missing-codes"));

TEST(Nrbf, TypicalFileHoldsTheExpectedRecord) {
    DecodeResult r = decodeSave(test::readBytes(test::dataPath("nrbf/typical.bytes")));
    ASSERT_TRUE(r.ok());
    // The expected record is built in code, apart from the JSON reader that the fixture relies on.
    EXPECT_EQ(*r.save, test::typicalRecord());
}

// ---- Round trips ----

Save withPieces(std::size_t n, std::string (*name)(std::size_t)) {
    Save s;
    s.level = static_cast<std::int32_t>(n);
    // The values repeat in small cycles. The codes run N, Y, 5; x goes from -60 in steps of 20 up
    // to 60 and starts over at the eighth piece; the heights are 3.95, 11.87 and 19.79.
    for (std::size_t i = 0; i < n; ++i) {
        s.fijo->push_back(i % 3 == 0 ? "N" : (i % 3 == 1 ? "Y" : "5"));
        s.pieza.push_back(name(i));
        s.positionx.push_back(20.0f * static_cast<float>(i % 7) - 60.0f);
        s.positiony.push_back(3.95f + 7.92f * static_cast<float>(i % 3));
        s.positionz.push_back(-0.0f + static_cast<float>(i) * 0.1f);
    }
    return s;
}

// A different name for each piece, so no string can be shared within the stream.
std::string distinctName(std::size_t i) { return "Bloque7_Recta" + std::to_string(i) + "(Clone)"; }
// Two names in turn, so a stream of forty pieces refers back to strings it has already written.
std::string repeatedName(std::size_t i) { return i % 2 ? "BloqueCurva1(Clone)" : "CuFuenteGCol3(Clone)"; }

TEST(Nrbf, RoundTripsRecords) {
    struct Case {
        const char* what;
        Save save;
    };
    Save noCodes = withPieces(3, distinctName);
    // This makes the list null, which is not the same record as one with an empty list.
    noCodes.fijo.reset();
    Save shortCodes = withPieces(9, distinctName);
    // Nine pieces with two codes: unlike the position lists, the code list may be shorter than the
    // pieces.
    shortCodes.fijo->resize(2);
    Save unicode = withPieces(2, distinctName);
    // The literal is split before the "a" because a hex escape would take that letter as one more
    // digit. Together the names hold characters of two, three and four bytes.
    unicode.pieza = {"Piedra\xC3\xB1" "a", "\xE6\xB0\xB4\xF0\x9F\x92\xA7"};
    Save extremes = withPieces(3, distinctName);
    // The largest float, the smallest one above zero and a negative zero: values that a detour
    // through text or a plain comparison could lose.
    extremes.positionx = {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), -0.0f};
    extremes.level = std::numeric_limits<std::int32_t>::min();
    Save emptyName = withPieces(1, distinctName);
    emptyName.pieza = {""};
    // The sizes are picked around the items array, whose capacity doubles: 7 pieces leave one null
    // in 8 slots and 8 leave none. 300 pieces in 512 slots leave 212 nulls, a run whose count fits
    // in one byte, while 600 in 1024 leave 424, which needs the record with a four-byte count.
    const Case cases[] = {
        {"empty record", Save{}},
        {"no code list", noCodes},
        {"code list shorter than the pieces", shortCodes},
        {"one null of padding", withPieces(7, distinctName)},
        {"full capacity", withPieces(8, distinctName)},
        {"null run under 256", withPieces(300, distinctName)},
        {"null run over 255", withPieces(600, distinctName)},
        {"repeated names", withPieces(40, repeatedName)},
        {"non-ASCII names", unicode},
        {"extreme values", extremes},
        {"empty name", emptyName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that breaks the record's own rules stops here and is not mistaken for a fault in
        // the encoder or decoder.
        ASSERT_EQ(validate(c.save), std::nullopt);
        DecodeResult r = decodeSave(encodeSave(c.save));
        ASSERT_TRUE(r.ok()) << "byte " << r.error.offset << ": " << r.error.reason;
        EXPECT_EQ(*r.save, c.save);
        // Bit for bit, including the sign of zero.
        EXPECT_EQ(encodeSave(*r.save), encodeSave(c.save));
    }
}

TEST(Nrbf, ReadsAnyLibraryAndTypeNames) {
    const Save s = test::typicalRecord();
    // The second argument replaces the library name in the stream; the decoded record must not
    // depend on it.
    DecodeResult r = decodeSave(encodeSave(s, "Assembly-CSharp, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null"));
    ASSERT_TRUE(r.ok()) << r.error.reason;
    EXPECT_EQ(*r.save, s);

    // A hand-made stream: other class and library names, other member order, no `fijo`, an
    // inline list holding its array inline, lists met before they are defined, and two lists
    // sharing one array.
    Stream st;
    st.header().library(3);
    // Record type 5 opens a class with its members and their types: object id 1, then five members
    // in an order of their own, beginning with `level`.
    st.u8(5).i32(1).str("Game.Levels.SaveV2").i32(5).str("level").str("pieza").str("positionx").str("positiony")
        .str("positionz");
    // First one type tag for each member, then the extra facts in the same order. Tag 0 is a
    // primitive, followed by 8 for a 32-bit integer; tag 4 is a class with its name and library;
    // tag 3 is a system class with just its name.
    st.u8(0).u8(4).u8(4).u8(3).u8(3).u8(8).str("MyList").i32(3).str("MyList").i32(3).str("FloatList").str("FloatList");
    st.i32(3);
    st.i32(5);  // level
    // The value of `pieza` stands inline as a whole object, not as a reference. Here `_size` comes
    // before `_items`, so members have to be found by name and not by place.
    st.u8(5).i32(10).str("MyList").i32(2).str("_size").str("_items").u8(0).u8(6).u8(8).i32(3).i32(1);
    // The array has two slots, one string and one null, while the list's size is 1, so the null is
    // spare room.
    st.u8(17).i32(11).i32(2).u8(6).i32(12).str("Hierba1").u8(10);
    // Record type 9 is a reference; objects 20, 21 and 22 are met here and defined further down.
    st.u8(9).i32(20).u8(9).i32(21).u8(9).i32(22);
    st.u8(4).i32(20).str("FloatList").i32(2).str("_items").str("_size").u8(7).u8(0).u8(11).u8(8).u8(9).i32(30).i32(1);
    // Record type 1 reuses the class layout of object 20. This list and the next both point at
    // array 31, so y and z must each read 3.95.
    st.u8(1).i32(21).i32(20).u8(9).i32(31).i32(1);
    st.u8(1).i32(22).i32(20).u8(9).i32(31).i32(1);
    st.u8(15).i32(30).i32(1).u8(11).i32(static_cast<std::int32_t>(floatBits(20.0f)));
    // Two floats are stored but the lists have size 1, so the trailing zero must not become an
    // entry.
    st.u8(15).i32(31).i32(2).u8(11).i32(static_cast<std::int32_t>(floatBits(3.95f))).i32(0);
    st.u8(11);
    DecodeResult h = decodeSave(st.b);
    ASSERT_TRUE(h.ok()) << "byte " << h.error.offset << ": " << h.error.reason;
    Save expected;
    expected.level = 5;
    // A stream without the member gives a null list, not the empty one that a new record starts
    // with.
    expected.fijo.reset();
    expected.pieza = {"Hierba1"};
    expected.positionx = {20.0f};
    expected.positiony = {3.95f};
    expected.positionz = {3.95f};
    EXPECT_EQ(*h.save, expected);
}

TEST(Nrbf, EmptyListsShareOneArrayAndNullListsRead) {
    // Old files without codes decode with fijo null; codes beyond the pieces are kept.
    Save s = withPieces(2, distinctName);
    // Three codes for two pieces: the extra one has to survive the round trip.
    s.fijo = std::vector<std::string>{"Y", "2", "3"};
    DecodeResult r = decodeSave(encodeSave(s));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.save->fijo->size(), 3u);
    EXPECT_EQ(r.save->codeAt(1), "2");
    // An index past the end of the codes reads as "N", the code of a piece with nothing set.
    EXPECT_EQ(r.save->codeAt(5), "N");
}

// ---- Malformed streams ----

TEST(Nrbf, TruncationAtEveryByteIsAnError) {
    for (const char* name : {"typical", "missing-codes", "empty"}) {
        const Bytes bytes = test::readBytes(test::dataPath(std::string("nrbf/") + name + ".bytes"));
        // Stops one short of the full size, because the uncut file is valid.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            DecodeResult r = decodeSave(std::span(bytes.data(), n));
            // An ASSERT ends the test at the first bad cut; an EXPECT could report the same fault
            // at every later byte.
            ASSERT_FALSE(r.ok()) << name << " cut at " << n;
            ASSERT_LE(r.error.offset, n) << name << " cut at " << n;
            ASSERT_FALSE(r.error.reason.empty());
        }
    }
}

TEST(Nrbf, CorruptedFieldsAreErrors) {
    const Bytes typical = test::readBytes(test::dataPath("nrbf/typical.bytes"));
    // Offsets found from the stream's own structure.
    const std::size_t firstStringArray = findBytes(typical, {17, 8, 0, 0, 0});
    // Record type 15 with object id 10. The length follows at +5 and the element type at +9.
    const std::size_t firstFloatArray = findBytes(typical, {15, 10, 0, 0, 0});
    // Type 1, object id 4, class layout from object 3. From this offset the layout id is at +5,
    // the reference to the items at +9 with its id at +10, and the list's size at +14.
    const std::size_t piezaList = findBytes(typical, {1, 4, 0, 0, 0, 3, 0, 0, 0});
    // Right behind the class name comes the member count.
    const std::size_t saveMembers = findBytes(typical, {'S', 'a', 'v', 'e'}) + 4;
    // A string record: its id is at +1, its length byte at +5 and the letter itself at +6.
    const std::size_t firstN = findBytes(typical, {6, 13, 0, 0, 0, 1, 'N'});
    // A run of four nulls, the rest of 16 slots that hold 12 pieces. Two bytes are a weak pattern,
    // so the search starts at the string array.
    const std::size_t nullRun = findBytes(typical, {13, 4}, firstStringArray);

    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the offsets are handed
        // in as an array.
        void (*mutate)(Bytes&, const std::size_t* at);
        int anchor;
        const char* reason;
    };
    // The lambdas below address this array by number, from a[0] for the string array to a[5] for
    // the null run, so its order must not change.
    const std::size_t anchors[] = {firstStringArray, firstFloatArray, piezaList, saveMembers, firstN, nullRun};
    // The damage is as small as the fault allows. A size of 17 is one more than the 16 items, a
    // null run of 5 is one more than the room left, and pointing the list's items at object 4
    // makes the list refer to itself.
    const Case cases[] = {
        {"not a stream header", [](Bytes& b, const std::size_t*) { b[0] = 1; }, 0, "does not start"},
        {"format version 2.0", [](Bytes& b, const std::size_t*) { put32(b, 9, 2); }, 0, "version 2.0"},
        {"string array far too long", [](Bytes& b, const std::size_t* a) { put32(b, a[0] + 5, 0x7FFFFFFF); }, 0, ""},
        {"negative array length", [](Bytes& b, const std::size_t* a) { put32(b, a[0] + 5, -1); }, 0, "negative"},
        {"float array longer than the stream", [](Bytes& b, const std::size_t* a) { put32(b, a[1] + 5, 0x40000000); }, 1,
         "longer than the rest"},
        {"unsupported primitive array type", [](Bytes& b, const std::size_t* a) { b[a[1] + 9] = 3; }, 1,
         "primitive array type"},
        {"member count beyond the stream", [](Bytes& b, const std::size_t* a) { put32(b, a[3], 0x10000000); }, 3,
         "do not fit"},
        {"negative member count", [](Bytes& b, const std::size_t* a) { put32(b, a[3], -6); }, 3, "negative"},
        {"metadata id not defined", [](Bytes& b, const std::size_t* a) { put32(b, a[2] + 5, 77); }, 2,
         "metadata id 77"},
        {"list size beyond its items", [](Bytes& b, const std::size_t* a) { put32(b, a[2] + 14, 17); }, 2,
         "exceeds its 16 items"},
        {"negative list size", [](Bytes& b, const std::size_t* a) { put32(b, a[2] + 14, -1); }, 2, "negative"},
        {"dangling reference", [](Bytes& b, const std::size_t* a) { put32(b, a[2] + 10, 999); }, 2,
         "object id 999, which the stream does not define"},
        {"reference cycle", [](Bytes& b, const std::size_t* a) { put32(b, a[2] + 10, 4); }, 2, "cycle"},
        {"duplicate id", [](Bytes& b, const std::size_t* a) { put32(b, a[4] + 1, 9); }, 4, "defined twice"},
        {"string not UTF-8", [](Bytes& b, const std::size_t* a) { b[a[4] + 6] = 0xC3; }, 4, "UTF-8"},
        {"string length out of range",
         [](Bytes& b, const std::size_t* a) {
             // The top bit says that the length goes on in the next byte. That byte is the letter
             // N, 0x4E, so the length reads as 127 + 78 * 128 = 10111.
             b[a[4] + 5] = 0xFF;
         },
         4, ""},
        {"null run longer than the array", [](Bytes& b, const std::size_t* a) { b[a[5] + 1] = 5; }, 5,
         "does not fit"},
        {"empty null run", [](Bytes& b, const std::size_t* a) { b[a[5] + 1] = 0; }, 5, "does not fit"},
        {"unknown record type", [](Bytes& b, const std::size_t* a) { b[a[5]] = 0x30; }, 5, "unknown record type 48"},
        {"BinaryArray record", [](Bytes& b, const std::size_t* a) { b[a[5]] = 7; }, 5, "BinaryArray"},
        {"MethodCall record", [](Bytes& b, const std::size_t* a) { b[a[5]] = 21; }, 5, "MethodCall"},
        {"ObjectArray record", [](Bytes& b, const std::size_t* a) { b[a[0]] = 16; }, 0, "ArraySingleObject"},
        {"second header", [](Bytes& b, const std::size_t* a) { b[a[5]] = 0; }, 5, "second"},
        {"message end inside an array", [](Bytes& b, const std::size_t* a) { b[a[5]] = 11; }, 5, "ends inside an object"},
        {"root id not defined", [](Bytes& b, const std::size_t*) { put32(b, 1, 55); }, 0, "root object id 55"},
        {"root is a string", [](Bytes& b, const std::size_t*) { put32(b, 1, 13); }, 0, "root object is not a class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so damage does not add up and the offsets hold.
        Bytes b = typical;
        c.mutate(b, anchors);
        expectError(b, c.reason);
    }
}

TEST(Nrbf, RecordShapesAreChecked) {
    // Records the encoder writes from lists that do not belong together.
    Save shorter = test::typicalRecord();
    // The encoder writes the lists as they are; it is the decoder that refuses them. The lengths
    // in the message stand in the order pieza, x, y, z.
    shorter.positiony.pop_back();
    expectError(encodeSave(shorter), "differ in length (12, 12, 11, 12)");

    Save nan = test::typicalRecord();
    // Entries are counted from 0 in the message, so index 3 is reported as entry 3.
    nan.positionz[3] = std::numeric_limits<float>::quiet_NaN();
    expectError(encodeSave(nan), "entry 3 of \"positionz\" is not a finite number");

    // A list size that reaches into the padding nulls.
    Bytes b = encodeSave(withPieces(1, distinctName));
    const std::size_t piezaList = findBytes(b, {1, 4, 0, 0, 0, 3, 0, 0, 0});
    // The array has spare slots behind the single name, so a size of 2 stays within the items but
    // takes in a null where a name belongs.
    put32(b, piezaList + 14, 2);
    expectError(b, "entry 1 of \"pieza\" is null");

    // `level` stored as a float.
    Bytes f = encodeSave(withPieces(1, distinctName));
    // The last list type's name ends in two brackets, and the next byte is the type of `level`: 8
    // for a 32-bit integer. Writing 11 there declares a float.
    const std::size_t typeInfo = findBytes(f, {']', ']', 8});
    f[typeInfo + 2] = 11;
    expectError(f, "member \"level\" is not a 32-bit integer");

    // A list whose items are floats where strings belong.
    Bytes g = encodeSave(withPieces(1, distinctName));
    // The list now points at object 10, a float array, so the reference itself is sound and only
    // the kind of items is wrong.
    put32(g, findBytes(g, {1, 4, 0, 0, 0, 3, 0, 0, 0}) + 10, 10);
    expectError(g, "member \"pieza\" is not a list of strings");
}

TEST(Nrbf, HugeCountsCostNothing) {
    // An array of 2^31 - 1 elements held by one null run, used as a list of that size.
    Stream s;
    s.header().library().u8(5).i32(1).str("Save").i32(1).str("pieza").u8(3).str("L").i32(2);
    s.u8(9).i32(3);
    s.u8(4).i32(3).str("L").i32(2).str("_items").str("_size").u8(6).u8(0).u8(8).u8(9).i32(4).i32(0x7FFFFFFF);
    // Record type 14 is a null run with a four-byte count, so five bytes stand for all the
    // elements. A reader that set aside room for each of them would run out of memory before it
    // reached the fault.
    s.u8(17).i32(4).i32(0x7FFFFFFF).u8(14).i32(0x7FFFFFFF);
    s.u8(11);
    expectError(s.b, "entry 0 of \"pieza\" is null");
}

TEST(Nrbf, SharedStringsCannotBlowUpTheRecord) {
    // Two thousand pieces all named by one 4 KiB string: legal, but a hundred times the stream.
    Save s;
    // One string, so the encoder can write it once and refer to it for the other pieces.
    const std::string big(4096, 'x');
    for (int i = 0; i < 2000; ++i) {
        s.pieza.push_back(big);
        s.positionx.push_back(0);
        s.positiony.push_back(0);
        s.positionz.push_back(0);
    }
    const Bytes b = encodeSave(s);
    // The names come to 2000 * 4096 = 8,192,000 bytes once decoded. A stream under 80,000 shows
    // that the string really was shared; otherwise the limit would be tested on a stream that is
    // merely large.
    EXPECT_LT(b.size(), 80'000u);
    expectError(b, "size limit");
}

TEST(Nrbf, DeepNestingDoesNotRecurse) {
    // Each object holds the next one inline, two hundred thousand deep.
    Stream s;
    // The single member has type tag 2, a plain object, so another object may stand as its value.
    s.header().library().u8(5).i32(1).str("Save").i32(1).str("next").u8(2).i32(2);
    constexpr int kDepth = 200000;
    // Each record of nine bytes reuses the layout of object 1 and has the next record as its
    // member, so none is finished until the null after the loop. A reader that called itself for
    // each level would exhaust the stack.
    for (int i = 0; i < kDepth; ++i) s.u8(1).i32(100 + i).i32(1);
    s.u8(10);
    s.u8(11);
    // This reason can come up only once the nesting has been read to its end, since it concerns
    // the members of the finished root.
    expectError(s.b, "member \"pieza\" is missing");
}

TEST(Nrbf, ClassRecordFaults) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Many of these streams break off or end right behind the fault, so the expected reason also
    // shows that the fault was noticed before the missing rest.
    const Case cases[] = {
        {"class library not defined", Stream().header().u8(5).i32(1).str("Save").i32(0).i32(9).u8(11).b,
         "library id 9"},
        {"member type library not defined",
         Stream().header().library().u8(5).i32(1).str("Save").i32(1).str("a").u8(4).str("T").i32(8).i32(2).u8(10).u8(11).b,
         "library id 8"},
        {"unknown member type", Stream().header().library().u8(5).i32(1).str("Save").i32(1).str("a").u8(9).b,
         "unknown member type 9"},
        {"invalid primitive type",
         Stream().header().library().u8(5).i32(1).str("Save").i32(1).str("a").u8(0).u8(18).b,
         "invalid primitive type 18"},
        {"member named twice",
         Stream().header().library().u8(5).i32(1).str("Save").i32(2).str("a").str("a").b, "appears twice"},
        {"null run as a member",
         Stream().header().library().u8(5).i32(1).str("Save").i32(1).str("a").u8(2).i32(2).u8(13).u8(2).u8(11).b,
         "outside an array"},
        {"library id used twice", Stream().header().library().library().b, "defined twice"},
        {"reference outside an object", Stream().header().u8(9).i32(1).u8(11).b,
         "cannot stand outside an object"},
        {"no message end", Stream().header().library().b, "ends inside a record"},
        {"ClassWithMembers without types", Stream().header().u8(3).b, "not used by level records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectError(c.bytes, c.reason);
    }
}

TEST(Nrbf, ErrorOffsetPointsAtTheFault) {
    Bytes b = test::readBytes(test::dataPath("nrbf/typical.bytes"));
    const std::size_t piezaList = findBytes(b, {1, 4, 0, 0, 0, 3, 0, 0, 0});
    // The id lies one byte inside the reference record; the error has to point at the record's
    // first byte instead.
    put32(b, piezaList + 10, 999);
    DecodeResult r = decodeSave(b);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error.offset, piezaList + 9);  // the MemberReference record
}

TEST(Nrbf, TrailingBytesAfterTheEndAreIgnored) {
    Bytes b = test::readBytes(test::dataPath("nrbf/typical.bytes"));
    // The message end record closes the stream, so a byte after it is never part of a record.
    b.push_back(0x42);
    EXPECT_TRUE(decodeSave(b).ok());
}

TEST(Nrbf, Utf8Check) {
    struct Case {
        std::string_view text;
        bool valid;
    };
    // The refused texts are a sequence cut after its first byte, a two-byte form of zero, a
    // surrogate, a value above U+10FFFF, a continuation byte on its own, a three-byte character
    // with two bytes, and a byte that UTF-8 never uses.
    const Case cases[] = {
        {"", true},           {"Hierba1", true},       {"\xC3\xB1", true},     {"\xF0\x9F\x92\xA7", true},
        {"\xC3", false},      {"\xC0\x80", false},     {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\x80", false},      {"\xE6\xB0", false},     {"\xFF", false},
    };
    // The printer escapes the bytes, so a failure message stays readable for texts that are not
    // valid.
    for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.text), c.valid) << ::testing::PrintToString(std::string(c.text));
}

}  // namespace
}  // namespace levels
