/*
 * Checks the NRBF reader and writer record by record. Trees built in code are compared with bytes
 * laid out by hand, in both directions, and the wider range of primitive types is covered by a
 * round trip. Further tests feed Read with malformed, cut or oversized streams and expect
 * FormatError, and give Write trees that it has to refuse with std::invalid_argument. The tests
 * keep no shared state, but the two statistics builders, one for the tree and one for its bytes,
 * have to be changed together.
 */
#include "platform/nrbf/Nrbf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/nrbf/Collections.h"
#include "platform/nrbf/tests/NrbfBytes.h"

namespace platform::nrbf {
namespace {

using testing::ByteBuilder;

const std::string kGameLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// A library class with three Int32 members and a string member that may be null.
Value Statistics(std::optional<std::string> version) {
    ClassObject c("Rating.StatisticPersistence", kGameLibrary);
    c.Add("AppLaunches", Primitive::Int32(3));
    c.Add("TotalNumberOfGames", Primitive::Int32(0));
    c.Add("NbSamplePackLoaded", Primitive::Int32(-2));
    // The type is given explicitly because a null value has none to derive it from; the
    // two-argument Add refuses a null, as the last test shows.
    c.Add("LastLaunchAppVersion", MemberType::String(), Value::OptionalString(version));
    return Value(std::move(c));
}

Bytes StatisticsBytes(bool withVersion) {
    ByteBuilder b;
    b.header();
    // The library record has to come before the class record that names id 2.
    b.u8({0x0C}).i32(2).str(kGameLibrary);                   // BinaryLibrary 2
    b.u8({0x05}).i32(1).str("Rating.StatisticPersistence");  // ClassWithMembersAndTypes 1
    b.i32(4)
        .str("AppLaunches")
        .str("TotalNumberOfGames")
        .str("NbSamplePackLoaded")
        .str("LastLaunchAppVersion");
    b.u8({0x00, 0x00, 0x00, 0x01});  // Primitive x3, String
    // Only the primitive members have an entry here; String needs no extra type information, so
    // three bytes follow four type bytes.
    b.u8({0x08, 0x08, 0x08});        // Int32 x3
    b.i32(2);                        // library id
    // Primitive values are written bare, without record headers or ids, in the order of the names.
    b.i32(3).i32(0).i32(-2);
    if (withVersion) {
        b.u8({0x06}).i32(3).str("1.0.0");  // BinaryObjectString 3
    } else {
        // A null is one byte and uses up no object id.
        b.u8({0x0A});  // ObjectNull
    }
    return b.end().bytes;
}

TEST(NrbfTest, StringRootIsByteExactBothWays) {
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // Written out without ByteBuilder, so this test also holds if the builder is changed. The
    // length fits in one byte because 36 is below 0x80.
    Bytes expected = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // header
                      0x06, 0x01, 0x00, 0x00, 0x00, 0x24};             // BinaryObjectString 1, 36 bytes
    expected.insert(expected.end(), id.begin(), id.end());
    expected.push_back(0x0B);  // MessageEnd

    EXPECT_EQ(WriteStringRoot(id), expected);
    EXPECT_EQ(ReadStringRoot(expected), id);
}

TEST(NrbfTest, ClassRecordWithLibraryIsByteExactBothWays) {
    // The null case matters for more than the value: the member must still be read back with its
    // String type for the trees to be equal.
    for (bool withVersion : {true, false}) {
        SCOPED_TRACE(withVersion);
        Value tree = Statistics(withVersion ? std::optional<std::string>("1.0.0") : std::nullopt);
        Bytes bytes = StatisticsBytes(withVersion);
        EXPECT_EQ(Write(tree), bytes);
        Value read = Read(bytes);
        EXPECT_EQ(read, tree);
        EXPECT_EQ(read.AsClass().Get("NbSamplePackLoaded").AsPrimitive().AsInt32(), -2);
        EXPECT_EQ(read.AsClass().Get("LastLaunchAppVersion").AsOptionalString(),
                  withVersion ? std::optional<std::string>("1.0.0") : std::nullopt);
    }
}

TEST(NrbfTest, LongStringUsesMultiByteLength) {
    std::string text(200, 'x');
    text += "\xC3\xA9";  // 'é': the length counts bytes, not characters
    Bytes bytes = WriteStringRoot(text);
    // Guards the fixed offsets below. The length starts at 22, after 17 header bytes, one record
    // type byte and a four-byte id.
    ASSERT_GT(bytes.size(), 25u);
    // 200 + 2 bytes make 202. Its low seven bits are 0x4A, the high bit says that more follows,
    // and 202 >> 7 leaves 1 for the second byte.
    EXPECT_EQ(bytes[22], 0xCA);  // 202 = 0x4A | 0x80, then 0x01
    EXPECT_EQ(bytes[23], 0x01);
    EXPECT_EQ(ReadStringRoot(bytes), text);
}

TEST(NrbfTest, PrimitivesAreEncodedAsTheFormatSays) {
    // A class without a library is written as record 0x04, which has no library id after the type
    // information.
    ClassObject c("P");
    c.Add("b", Primitive::Boolean(true));
    c.Add("c", Primitive::Char(U'\u00E9'));
    c.Add("d", Primitive::Double(1.5));
    c.Add("f", Primitive::Single(-2.0f));
    c.Add("s", Primitive::Int16(-1));
    c.Add("m", Primitive::Decimal("12.5"));
    c.Add("t", Primitive::TimeSpan(-10));
    c.Add("u", Primitive::UInt64(0x0102030405060708ull));
    ByteBuilder b;
    b.header()
        .u8({0x04})
        .i32(1)
        .str("P")
        .i32(8)
        .str("b")
        .str("c")
        .str("d")
        .str("f")
        .str("s")
        .str("m")
        .str("t")
        .str("u");
    // Type bytes for all eight members come first, then their primitive type codes, then the
    // values. The three groups have to keep the order of the Add calls.
    b.u8({0, 0, 0, 0, 0, 0, 0, 0});
    b.u8({0x01, 0x03, 0x06, 0x0B, 0x07, 0x05, 0x0C, 0x10});
    b.u8({0x01});                          // true
    b.u8({0xC3, 0xA9});                    // 'é' in UTF-8
    b.u8({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});  // 1.5
    b.u8({0, 0, 0x00, 0xC0});              // -2.0f
    b.u8({0xFF, 0xFF});                    // -1
    // A decimal is stored as text with a length prefix, not as a number of fixed size.
    b.str("12.5");
    // Two's complement in little-endian order: -10 is 0xFFFFFFFFFFFFFFF6, so F6 comes first.
    b.u8({0xF6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // -10
    b.u8({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01});
    b.end();
    Value tree(std::move(c));
    EXPECT_EQ(Write(tree), b.bytes);
    Value read = Read(b.bytes);
    EXPECT_EQ(read, tree);
    const ClassObject& r = read.AsClass();
    EXPECT_EQ(r.Get("c").AsPrimitive().AsChar(), U'\u00E9');
    EXPECT_EQ(r.Get("f").AsPrimitive().AsSingle(), -2.0f);
    EXPECT_EQ(r.Get("s").AsPrimitive().AsInt16(), -1);
    // Accessors ask for the exact type. An Int16 is not widened to Int32, even though its value
    // would fit.
    EXPECT_THROW(r.Get("s").AsPrimitive().AsInt32(), FormatError);
}

TEST(NrbfTest, EveryPrimitiveTypeRoundTripsInArraysAndObjects) {
    // Many of these sit at the edge of their range, where a wrong width or sign would show. The
    // emoji needs four bytes in UTF-8, and Int32's minimum is written as a difference because
    // 2147483648 does not fit an int.
    std::vector<Primitive> all = {Primitive::Boolean(false),
                                  Primitive::Byte(255),
                                  Primitive::Char(U'\U0001F600'),
                                  Primitive::Decimal("-0.001"),
                                  Primitive::Double(-1e300),
                                  Primitive::Int16(-32768),
                                  Primitive::Int32(-2147483647 - 1),
                                  Primitive::Int64(-1),
                                  Primitive::SByte(-128),
                                  Primitive::Single(3.25f),
                                  Primitive::TimeSpan(1),
                                  Primitive::DateTime(0x4000000000000000),
                                  Primitive::UInt16(65535),
                                  Primitive::UInt32(4000000000u),
                                  Primitive::UInt64(~0ull)};
    Array objects{MemberType::Object(), {}};  // boxed primitives: MemberPrimitiveTyped
    ClassObject holder("Holder");
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Each value is stored in two ways: boxed in the object array, where it carries its own
        // type code, and twice in a typed array, where the type is stated once for all elements.
        objects.elements.emplace_back(all[i]);
        holder.Add("p" + std::to_string(i), Array{MemberType::PrimitiveOf(all[i].type()), {all[i], all[i]}});
    }
    holder.Add("objects", objects);
    Value tree(std::move(holder));
    EXPECT_EQ(Read(Write(tree)), tree);
}

TEST(NrbfTest, ArraysOfStringsCompressNullRuns) {
    // The length adds up to 1 + 1 + 1 + 3 + 1 + 300 = 307, nulls included. Elements added by
    // resize are default-constructed Values, which are null.
    Array a{MemberType::String(), {}};
    a.elements.push_back(Value::String("a"));
    a.elements.emplace_back();  // single null
    a.elements.push_back(Value::String("b"));
    a.elements.resize(a.elements.size() + 3);  // run of 3
    a.elements.push_back(Value::String("c"));
    a.elements.resize(a.elements.size() + 300);  // run of 300
    ByteBuilder b;
    b.header().u8({0x11}).i32(1).i32(307);  // ArraySingleString 1
    b.u8({0x06}).i32(2).str("a");
    // One null gets the short ObjectNull record. A run of 3 fits the one-byte count of 0x0D, while
    // 300 is above 255 and needs the four-byte count of 0x0E.
    b.u8({0x0A});
    b.u8({0x06}).i32(3).str("b");
    b.u8({0x0D, 0x03});  // ObjectNullMultiple256
    b.u8({0x06}).i32(4).str("c");
    b.u8({0x0E}).i32(300);  // ObjectNullMultiple
    b.end();
    Value tree(std::move(a));
    EXPECT_EQ(Write(tree), b.bytes);
    EXPECT_EQ(Read(b.bytes), tree);
}

// Shapes the writer never makes but the format allows: inline class records, a string shared
// through MemberReference, a library declared between members, a later record referenced first.
TEST(NrbfTest, ReaderResolvesInlineRecordsAndReferences) {
    ByteBuilder b;
    b.header();
    b.u8({0x04}).i32(1).str("Outer").i32(3).str("first").str("second").str("inner");
    b.u8({0x01, 0x01, 0x02});           // String, String, Object
    b.u8({0x06}).i32(2).str("shared");  // first: inline string 2
    b.u8({0x09}).i32(2);                // second: the same string again
    // A library record fills no member slot, so the next record still belongs to "inner".
    b.u8({0x0C}).i32(5).str("Lib");     // library declared mid-record
    b.u8({0x09}).i32(7);                // inner: a record that follows
    // Record 7 follows at top level, after "inner" has already referred to it, so the reference
    // can be resolved only later.
    b.u8({0x05}).i32(7).str("Inner").i32(1).str("v").u8({0x00, 0x08}).i32(5).i32(42);
    b.end();
    Value root = Read(b.bytes);
    const ClassObject& outer = root.AsClass();
    EXPECT_EQ(outer.Get("first").AsString(), "shared");
    EXPECT_EQ(outer.Get("second").AsString(), "shared");
    const ClassObject& inner = outer.Get("inner").AsClass();
    EXPECT_EQ(inner.library, std::optional<std::string>("Lib"));
    EXPECT_EQ(inner.Get("v").AsPrimitive().AsInt32(), 42);
    // The member keeps its declared type Object, although the value found for it is a class.
    EXPECT_EQ(outer.members[2].type, MemberType::Object());
}

struct MalformedCase {
    const char* name;
    Bytes bytes;
};

// Adds neither a header nor an end, so a case lays out its whole stream and may leave either one
// out.
Bytes Bad(const std::function<void(ByteBuilder&)>& f) {
    ByteBuilder b;
    f(b);
    return b.bytes;
}

TEST(NrbfTest, MalformedStreamsRaiseFormatError) {
    const std::vector<MalformedCase> cases = {
        {"empty", {}},
        {"header only", Bad([](ByteBuilder& b) { b.header(); })},
        {"not a header", Bad([](ByteBuilder& b) { b.u8({0x06}).i32(1).str("x").end(); })},
        {"version 2.0", Bad([](ByteBuilder& b) {
             // Well formed apart from the major version, which is 2 instead of 1.
             b.u8({0x00}).i32(1).i32(-1).i32(2).i32(0).u8({0x06}).i32(1).str("x").end();
         })},
        {"no message end", Bad([](ByteBuilder& b) { b.header().u8({0x06}).i32(1).str("x"); })},
        {"bytes after the end",
         Bad([](ByteBuilder& b) { b.header().u8({0x06}).i32(1).str("x").end().u8({0x00}); })},
        {"missing root", Bad([](ByteBuilder& b) { b.header(5).u8({0x06}).i32(1).str("x").end(); })},
        {"unknown record", Bad([](ByteBuilder& b) { b.header().u8({0x1F}).end(); })},
        {"method call record", Bad([](ByteBuilder& b) { b.header().u8({0x15}).i32(0).end(); })},
        {"members without types",
         Bad([](ByteBuilder& b) { b.header().u8({0x02}).i32(1).str("C").i32(0).end(); })},
        {"reference at top level", Bad([](ByteBuilder& b) { b.header().u8({0x09}).i32(1).end(); })},
        {"string length past the end", Bad([](ByteBuilder& b) {
             // The length says 127 bytes and one follows.
             b.header().u8({0x06}).i32(1).u8({0x7F, 'a'});
         })},
        {"string length over 31 bits", Bad([](ByteBuilder& b) {
             // Four groups of seven one-bits and a last group of 0x0F give 0xFFFFFFFF, which needs
             // 32 bits.
             b.header().u8({0x06}).i32(1).u8({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}).end();
         })},
        {"invalid UTF-8", Bad([](ByteBuilder& b) {
             // C3 opens a two-byte sequence, but 28 is not a continuation byte.
             b.header().u8({0x06}).i32(1).u8({0x02, 0xC3, 0x28}).end();
         })},
        {"UTF-8 surrogate", Bad([](ByteBuilder& b) {
             // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does not allow.
             b.header().u8({0x06}).i32(1).u8({0x03, 0xED, 0xA0, 0x80}).end();
         })},
        {"object id 0", Bad([](ByteBuilder& b) { b.header(0).u8({0x06}).i32(0).str("x").end(); })},
        {"duplicate object id",
         Bad([](ByteBuilder& b) { b.header().u8({0x06}).i32(1).str("x").u8({0x06}).i32(1).str("y").end(); })},
        {"duplicate library id", Bad([](ByteBuilder& b) {
             b.header()
                 .u8({0x0C})
                 .i32(2)
                 .str("L")
                 .u8({0x0C})
                 .i32(2)
                 .str("M")
                 .u8({0x06})
                 .i32(1)
                 .str("x")
                 .end();
         })},
        {"unknown library",
         Bad([](ByteBuilder& b) { b.header().u8({0x05}).i32(1).str("C").i32(0).i32(9).end(); })},
        {"negative member count",
         Bad([](ByteBuilder& b) { b.header().u8({0x04}).i32(1).str("C").i32(-1).end(); })},
        {"member count past the end",
         Bad([](ByteBuilder& b) { b.header().u8({0x04}).i32(1).str("C").i32(0x7FFFFFFF).end(); })},
        {"invalid binary type",
         Bad([](ByteBuilder& b) { b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x08}).end(); })},
        {"invalid primitive type", Bad([](ByteBuilder& b) {
             // Four bytes follow as a possible value, so the type code has to be refused for
             // itself and not because the data runs out.
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x00, 0x04}).i32(0).end();
         })},
        {"primitive type String", Bad([](ByteBuilder& b) {
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x00, 0x12}).end();
         })},
        {"boolean 2", Bad([](ByteBuilder& b) {
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x00, 0x01, 0x02}).end();
         })},
        {"invalid char", Bad([](ByteBuilder& b) {
             // FF can't start a UTF-8 sequence, so no character length can be derived from it.
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x00, 0x03, 0xFF}).end();
         })},
        {"dangling reference", Bad([](ByteBuilder& b) {
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x02}).u8({0x09}).i32(7).end();
         })},
        {"cycle", Bad([](ByteBuilder& b) {
             // The member refers to the object that contains it. A tree can't hold itself, so
             // following the reference would not end.
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x02}).u8({0x09}).i32(1).end();
         })},
        {"class in a string member", Bad([](ByteBuilder& b) {
             // The member is declared as String, but the record that follows is a complete and
             // otherwise valid class.
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x01});
             b.u8({0x04}).i32(2).str("D").i32(0).end();
         })},
        {"string in a primitive array member", Bad([](ByteBuilder& b) {
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x07, 0x08});
             b.u8({0x06}).i32(2).str("x").end();
         })},
        {"null run in a class", Bad([](ByteBuilder& b) {
             // Null runs stand for array elements. In a class, even one with enough members, they
             // are no valid member value.
             b.header().u8({0x04}).i32(1).str("C").i32(1).str("m").u8({0x02}).u8({0x0D, 0x02}).end();
         })},
        {"ClassWithId of unknown metadata",
         Bad([](ByteBuilder& b) { b.header().u8({0x01}).i32(1).i32(4).end(); })},
        {"negative array length", Bad([](ByteBuilder& b) { b.header().u8({0x11}).i32(1).i32(-1).end(); })},
        {"primitive array past the end",
         Bad([](ByteBuilder& b) { b.header().u8({0x0F}).i32(1).i32(1000000).u8({0x08}).i32(1).end(); })},
        {"null run past the array", Bad([](ByteBuilder& b) {
             // The run covers three elements of an array that has two.
             b.header().u8({0x11}).i32(1).i32(2).u8({0x0D, 0x03}).end();
         })},
        {"empty null run", Bad([](ByteBuilder& b) {
             b.header().u8({0x11}).i32(1).i32(1).u8({0x0D, 0x00}).end();
         })},
        {"boxed primitive in a string array", Bad([](ByteBuilder& b) {
             b.header().u8({0x11}).i32(1).i32(1).u8({0x08, 0x08}).i32(1).end();
         })},
        {"rectangular array", Bad([](ByteBuilder& b) {
             b.header().u8({0x07}).i32(1).u8({0x02}).i32(2).i32(1).i32(1).u8({0x01}).u8({0x0A, 0x0A}).end();
         })},
        {"too many nulls", Bad([](ByteBuilder& b) {
             // A null run lets 32 bytes ask for 2^31 - 1 elements, so comparing the length with
             // the bytes left is not enough to stop it.
             b.header().u8({0x10}).i32(1).i32(0x7FFFFFFF).u8({0x0E}).i32(0x7FFFFFFF).end();
         })},
        {"nested too deeply", Bad([](ByteBuilder& b) {
             b.header();
             // Each array has one element, which is the next array inline, so reading the records
             // themselves goes 100 levels deep.
             for (int i = 1; i <= 100; ++i) b.u8({0x10}).i32(i).i32(1);
             b.u8({0x0A});
             b.end();
         })},
        {"references nested too deeply", Bad([](ByteBuilder& b) {
             b.header();
             // Here the arrays stand side by side at top level, and the depth appears only when
             // the references are followed. The limit therefore has to hold while resolving as
             // well as while parsing.
             for (int i = 1; i <= 100; ++i) b.u8({0x10}).i32(i).i32(1).u8({0x09}).i32(i + 1);
             b.u8({0x06}).i32(101).str("leaf");
             b.end();
         })},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Any other exception type also fails the case, so errors from the standard library must
        // not escape from Read.
        EXPECT_THROW(Read(c.bytes), FormatError);
    }
}

TEST(NrbfTest, EveryTruncationOfValidStreamsIsRefused) {
    std::vector<Bytes> streams = {StatisticsBytes(true), WriteStringRoot("abc")};
    streams.push_back(Write(MakeStringList({"x", "y", "z", "w", "v"})));
    for (const Bytes& full : streams) {
        // Makes sure that the whole stream is valid; otherwise the refusals below would prove
        // nothing.
        ASSERT_NO_THROW(Read(full));
        // Runs from the empty stream to one byte short. The last cut removes just MessageEnd, so a
        // reader that stopped once the root was complete would fail here.
        for (std::size_t n = 0; n < full.size(); ++n) {
            Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_THROW(Read(cut), FormatError) << "length " << n;
        }
    }
}

TEST(NrbfTest, SharedObjectsCannotMultiplyPastTheValueLimit) {
    // Each array holds its successor twice: 2^40 values once resolved, from a few hundred bytes.
    ByteBuilder b;
    b.header();
    for (int i = 1; i <= 40; ++i) b.u8({0x10}).i32(i).i32(2).u8({0x09}).i32(i + 1).u8({0x09}).i32(i + 1);
    b.u8({0x06}).i32(41).str("leaf").end();
    ReadOptions options;
    // 40 nested arrays stay below this depth, which leaves the value limit to stop the read. The
    // top 14 levels alone expand to 2^14 - 1 = 16383 values, more than the 10000 allowed.
    options.maxDepth = 100;
    options.maxValues = 10000;
    EXPECT_THROW(Read(b.bytes, options), FormatError);

    // One long string shared by many slots counts once per slot.
    ByteBuilder text;
    text.header().u8({0x11}).i32(1).i32(50).u8({0x06}).i32(2).str(std::string(1000, 'x'));
    // Starts at 1 because the first slot holds the string itself; 49 references fill the rest.
    for (int i = 1; i < 50; ++i) text.u8({0x09}).i32(2);
    text.end();
    ReadOptions small;
    small.maxTextBytes = 20000;
    EXPECT_THROW(Read(text.bytes, small), FormatError);
    // 50 slots of 1000 bytes make exactly 50000, so a total equal to the limit is still accepted.
    small.maxTextBytes = 50000;
    EXPECT_EQ(Read(text.bytes, small).AsArray().elements.size(), 50u);
}

TEST(NrbfTest, WriterRefusesTreesItCannotWriteAsDeclared) {
    ClassObject wrongPrimitive("C");
    // Add takes the declared type and the value as given, even when they disagree. The mismatch is
    // found by Write, which is why these trees can be built outside the EXPECT_THROW lines.
    wrongPrimitive.Add("m", MemberType::PrimitiveOf(PrimitiveType::Int32), Primitive::Int64(1));
    ClassObject stringAsClass("C");
    stringAsClass.Add("m", MemberType::SystemClass("D"), Value::String("x"));
    Array nullPrimitive{MemberType::PrimitiveOf(PrimitiveType::Int32), {Value()}};
    EXPECT_THROW(Write(Value()), std::invalid_argument);
    // A primitive is fine as a member or an element but not as the root.
    EXPECT_THROW(Write(Value(Primitive::Int32(1))), std::invalid_argument);
    EXPECT_THROW(Write(Value(wrongPrimitive)), std::invalid_argument);
    EXPECT_THROW(Write(Value(stringAsClass)), std::invalid_argument);
    // A primitive array stores bare values, so it has no way to express a null element.
    EXPECT_THROW(Write(Value(nullPrimitive)), std::invalid_argument);
    // The same text rule as in reading applies here, but bad UTF-8 from the caller is an argument
    // error and not a FormatError.
    EXPECT_THROW(WriteStringRoot("\xFF"), std::invalid_argument);
    EXPECT_THROW(ClassObject("C").Add("m", Value()), std::invalid_argument);
}

}  // namespace
}  // namespace platform::nrbf
