/*
 * Checks the helpers that turn string lists, enumeration lists and string-keyed dictionaries into
 * NRBF value trees and back. The byte-exact tests compare the written tree with bytes laid out by
 * hand or held in a table, then read those same bytes back, so an error made alike in both
 * directions still shows. The dictionary fixtures share one head and one record builder and differ
 * in where pairs and keys are stored. Bad arguments are expected as std::invalid_argument, trees
 * or streams of the wrong shape as FormatError.
 */
#include "platform/nrbf/Collections.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/nrbf/tests/AbTestSample.h"
#include "platform/nrbf/tests/NrbfBytes.h"

namespace platform::nrbf {
namespace {

using testing::AbTestValue;
using testing::ByteBuilder;
using testing::kAbClass;
using testing::kAbLibrary;

// Constants in one source file are initialised in the order they are defined. This one feeds
// kStringArg, which feeds the longer names further down, so it has to stay above them.
const std::string kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string kStringArg = "[System.String, " + kMscorlib + "]";

TEST(CollectionsTest, StringListIsByteExactBothWays) {
    // The double brackets come from two places: the outer pair belongs to List`1 and the inner
    // pair is part of kStringArg.
    const std::string listName = "System.Collections.Generic.List`1[" + kStringArg + "]";
    ByteBuilder b;
    b.header();
    // Ids follow the order in which objects are first met: the list is 1, its array 2, the string
    // 3. Write has to number them the same way, or the comparison fails although the data is
    // equal.
    b.u8({0x04}).i32(1).str(listName).i32(3).str("_items").str("_size").str("_version");
    b.u8({0x06, 0x00, 0x00}).u8({0x08, 0x08});            // StringArray, Int32, Int32
    b.u8({0x09}).i32(2).i32(1).i32(1);                    // _items -> 2, _size 1, _version 1
    b.u8({0x11}).i32(2).i32(4);                           // capacity 4
    b.u8({0x06}).i32(3).str("Devevuz").u8({0x0D, 0x03});  // one item, three empty slots
    b.end();

    Value list = MakeStringList({"Devevuz"});
    EXPECT_EQ(Write(list), b.bytes);
    EXPECT_EQ(ReadStringList(Read(b.bytes)), std::vector<std::string>{"Devevuz"});

    // 0 is the empty list, 4 fills a four-slot array exactly, 5 is the first size that no longer
    // fits in it, and 9 is more than twice as large. Padding behind the last item must not come
    // back as items.
    for (std::size_t n : {0u, 4u, 5u, 9u}) {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < n; ++i) items.push_back("id" + std::to_string(i));
        EXPECT_EQ(ReadStringList(Read(Write(MakeStringList(items)))), items) << n;
    }
}

// List<Feature> {2, 1} as the platform's serialiser writes it: the enumeration's elements are
// value-type records inline in the array, and the two spare slots hold 0.
const std::uint8_t kPlatformEnumList[] = {
    0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0c, 0x02, 0x00, 0x00, 0x00, 0x46, 0x41, 0x73, 0x73, 0x65, 0x6d, 0x62, 0x6c, 0x79, 0x2d, 0x43, 0x53,
    0x68, 0x61, 0x72, 0x70, 0x2c, 0x20, 0x56, 0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x30, 0x2e, 0x30,
    0x2e, 0x30, 0x2e, 0x30, 0x2c, 0x20, 0x43, 0x75, 0x6c, 0x74, 0x75, 0x72, 0x65, 0x3d, 0x6e, 0x65, 0x75,
    0x74, 0x72, 0x61, 0x6c, 0x2c, 0x20, 0x50, 0x75, 0x62, 0x6c, 0x69, 0x63, 0x4b, 0x65, 0x79, 0x54, 0x6f,
    0x6b, 0x65, 0x6e, 0x3d, 0x6e, 0x75, 0x6c, 0x6c, 0x04, 0x01, 0x00, 0x00, 0x00, 0x8d, 0x01, 0x53, 0x79,
    0x73, 0x74, 0x65, 0x6d, 0x2e, 0x43, 0x6f, 0x6c, 0x6c, 0x65, 0x63, 0x74, 0x69, 0x6f, 0x6e, 0x73, 0x2e,
    0x47, 0x65, 0x6e, 0x65, 0x72, 0x69, 0x63, 0x2e, 0x4c, 0x69, 0x73, 0x74, 0x60, 0x31, 0x5b, 0x5b, 0x53,
    0x74, 0x6f, 0x6d, 0x70, 0x77, 0x65, 0x6c, 0x6c, 0x53, 0x63, 0x72, 0x69, 0x70, 0x74, 0x73, 0x2e, 0x4c,
    0x65, 0x73, 0x73, 0x6f, 0x6e, 0x73, 0x2e, 0x46, 0x65, 0x61, 0x74, 0x75, 0x72, 0x65, 0x2c, 0x20, 0x41,
    0x73, 0x73, 0x65, 0x6d, 0x62, 0x6c, 0x79, 0x2d, 0x43, 0x53, 0x68, 0x61, 0x72, 0x70, 0x2c, 0x20, 0x56,
    0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x30, 0x2e, 0x30, 0x2e, 0x30, 0x2e, 0x30, 0x2c, 0x20, 0x43,
    0x75, 0x6c, 0x74, 0x75, 0x72, 0x65, 0x3d, 0x6e, 0x65, 0x75, 0x74, 0x72, 0x61, 0x6c, 0x2c, 0x20, 0x50,
    0x75, 0x62, 0x6c, 0x69, 0x63, 0x4b, 0x65, 0x79, 0x54, 0x6f, 0x6b, 0x65, 0x6e, 0x3d, 0x6e, 0x75, 0x6c,
    0x6c, 0x5d, 0x5d, 0x03, 0x00, 0x00, 0x00, 0x06, 0x5f, 0x69, 0x74, 0x65, 0x6d, 0x73, 0x05, 0x5f, 0x73,
    0x69, 0x7a, 0x65, 0x08, 0x5f, 0x76, 0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x04, 0x00, 0x00, 0x22, 0x53,
    0x74, 0x6f, 0x6d, 0x70, 0x77, 0x65, 0x6c, 0x6c, 0x53, 0x63, 0x72, 0x69, 0x70, 0x74, 0x73, 0x2e, 0x4c,
    0x65, 0x73, 0x73, 0x6f, 0x6e, 0x73, 0x2e, 0x46, 0x65, 0x61, 0x74, 0x75, 0x72, 0x65, 0x5b, 0x5d, 0x02,
    0x00, 0x00, 0x00, 0x08, 0x08, 0x09, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x07, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x20,
    0x53, 0x74, 0x6f, 0x6d, 0x70, 0x77, 0x65, 0x6c, 0x6c, 0x53, 0x63, 0x72, 0x69, 0x70, 0x74, 0x73, 0x2e,
    0x4c, 0x65, 0x73, 0x73, 0x6f, 0x6e, 0x73, 0x2e, 0x46, 0x65, 0x61, 0x74, 0x75, 0x72, 0x65, 0x02, 0x00,
    0x00, 0x00, 0x05, 0xfc, 0xff, 0xff, 0xff, 0x20, 0x53, 0x74, 0x6f, 0x6d, 0x70, 0x77, 0x65, 0x6c, 0x6c,
    0x53, 0x63, 0x72, 0x69, 0x70, 0x74, 0x73, 0x2e, 0x4c, 0x65, 0x73, 0x73, 0x6f, 0x6e, 0x73, 0x2e, 0x46,
    0x65, 0x61, 0x74, 0x75, 0x72, 0x65, 0x01, 0x00, 0x00, 0x00, 0x07, 0x76, 0x61, 0x6c, 0x75, 0x65, 0x5f,
    0x5f, 0x00, 0x08, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0xfb, 0xff, 0xff, 0xff, 0xfc,
    0xff, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00, 0x01, 0xfa, 0xff, 0xff, 0xff, 0xfc, 0xff, 0xff, 0xff, 0x00,
    0x00, 0x00, 0x00, 0x01, 0xf9, 0xff, 0xff, 0xff, 0xfc, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x0b,
};

TEST(CollectionsTest, EnumListIsByteExactBothWays) {
    const std::string library = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    const std::string feature = "StompwellScripts.Lessons.Feature";
    const Bytes platform(std::begin(kPlatformEnumList), std::end(kPlatformEnumList));
    // The values are not in ascending order, so a helper that sorted them would be caught here.
    EXPECT_EQ(Write(MakeEnumList(feature, library, {2, 1})), platform);
    EXPECT_EQ(ReadEnumList(Read(platform), feature), (std::vector<std::int32_t>{2, 1}));

    for (std::size_t n : {0u, 4u, 5u}) {
        std::vector<std::int32_t> values;
        // The values run 0, 3, 6, 9, 12. The first equals the 0 held by spare slots, so a reader
        // that took 0 for padding would lose it; the end of the list has to come from _size.
        for (std::size_t i = 0; i < n; ++i) values.push_back(static_cast<std::int32_t>(i * 3));
        EXPECT_EQ(ReadEnumList(Read(Write(MakeEnumList(feature, library, values))), feature), values) << n;
    }
    // These bytes were read without error above and just the expected name differs, so it is the
    // element type that is refused.
    EXPECT_THROW(ReadEnumList(Read(platform), "Other.Enum"), FormatError);
    // A list of strings is refused too, here handed over as a tree that has not been through
    // bytes.
    EXPECT_THROW(ReadEnumList(MakeStringList({"a"}), feature), FormatError);
}

// The library name is part of the type argument, so changing kAbLibrary alters the dictionary and
// pair names as well as the BinaryLibrary record.
const std::string kAbValueArg = "[" + kAbClass + ", " + kAbLibrary + "]";
const std::string kAbDictName =
    "System.Collections.Generic.Dictionary`2[" + kStringArg + "," + kAbValueArg + "]";
const std::string kComparerName = "System.Collections.Generic.GenericEqualityComparer`1[" + kStringArg + "]";
const std::string kAbPairName =
    "System.Collections.Generic.KeyValuePair`2[" + kStringArg + "," + kAbValueArg + "]";

// The dictionary, its comparer and the BinaryArray header of a two-entry A/B-test store, the same
// in every layout.
ByteBuilder AbDictionaryHead() {
    // The result stops inside array 3, with both elements still to come and no MessageEnd. The
    // caller has to append the elements next and may not reuse ids 1 to 3, which are taken here.
    ByteBuilder b;
    b.header();
    b.u8({0x04})
        .i32(1)
        .str(kAbDictName)
        .i32(4)
        .str("Version")
        .str("Comparer")
        .str("HashSize")
        .str("KeyValuePairs");
    b.u8({0x00, 0x03, 0x00, 0x03});  // Primitive, SystemClass, Primitive, SystemClass
    // Extra type information follows in member order: 0x08 (Int32) for Version and HashSize, a
    // class name for Comparer and KeyValuePairs.
    b.u8({0x08}).str(kComparerName).u8({0x08}).str(kAbPairName + "[]");
    // Member values interleave plain integers with references. HashSize is 3 for two entries
    // because it counts buckets, not entries.
    b.i32(2).u8({0x09}).i32(2).i32(3).u8({0x09}).i32(3);  // Version 2, ->2, HashSize 3, ->3
    b.u8({0x04}).i32(2).str(kComparerName).i32(0);        // comparer: no members
    b.u8({0x07}).i32(3).u8({0x00}).i32(1).i32(2);         // BinaryArray 3: single, rank 1, length 2
    b.u8({0x03}).str(kAbPairName);                        // of SystemClass pair
    return b;
}

// AbTestValue record `id` (the first one with its layout, the second as ClassWithId) whose key is
// a new string `keyId` or, when `keyId` is negative, a reference to string -keyId.
void AbValueRecord(ByteBuilder& b, std::int32_t id, std::int32_t libraryId, std::int32_t firstId,
                   std::int32_t keyId, const std::string& key, std::int32_t variationId,
                   const std::string& variation, bool local) {
    // The layout goes out once, in the record whose id is firstId. A later record names that id
    // and goes straight on to its values, so the fixtures append the firstId record before the
    // other one.
    if (id == firstId) {
        b.u8({0x05}).i32(id).str(kAbClass).i32(3).str("key").str("variation").str("local");
        b.u8({0x01, 0x01, 0x00}).u8({0x01}).i32(libraryId);  // String, String, Boolean
    } else {
        b.u8({0x01}).i32(id).i32(firstId);
    }
    // For example, 11 writes a new string record with id 11, while -6 writes a reference to string
    // 6, which the pair has defined earlier in the stream.
    if (keyId > 0)
        b.u8({0x06}).i32(keyId).str(key);
    else
        b.u8({0x09}).i32(-keyId);
    // The Boolean is a bare byte with no record header, since the layout already gives its type.
    b.u8({0x06}).i32(variationId).str(variation).u8({static_cast<std::uint8_t>(local ? 1 : 0)});
}

// The A/B-test store as the platform writes it: each KeyValuePair inline in the array under a
// negative id (the second one as ClassWithId of the first's layout), the library declared just
// before the first pair, and the AbTestValue objects the pairs refer to after the array. With
// `sharedKeys` each value's key is the same string object as its pair's key, as the platform
// writes it when the caller stores `value.key` as the key.
Bytes PlatformAbDictionary(bool sharedKeys) {
    // Values 7 and 10 take ids 11 to 14 for their own strings. With shared keys, 11 and 13 stay
    // unused, so the reader also has to accept gaps in the numbering.
    ByteBuilder b = AbDictionaryHead();
    b.u8({0x0C}).i32(5).str(kAbLibrary);
    // Pairs draw from the same counter as other objects and just flip the sign: after array 3 come
    // -4, 5, 6, 7, -8, 9, 10.
    b.u8({0x04}).i32(-4).str(kAbPairName).i32(2).str("key").str("value");
    b.u8({0x01, 0x04}).str(kAbClass).i32(5);  // String, Class AbTestValue of library 5
    b.u8({0x06}).i32(6).str("pad_color").u8({0x09}).i32(7);
    b.u8({0x01}).i32(-8).i32(-4);
    b.u8({0x06}).i32(9).str("tutorial").u8({0x09}).i32(10);
    AbValueRecord(b, 7, 5, 7, sharedKeys ? -6 : 11, "pad_color", 12, "A", false);
    AbValueRecord(b, 10, 5, 7, sharedKeys ? -9 : 13, "tutorial", 14, "B", true);
    return b.end().bytes;
}

// The layout earlier builds of this app wrote: every pair a separate record referenced from the
// array. The platform's reader loses the values of such a file; ours must still read it.
Bytes EarlierAbDictionary() {
    ByteBuilder b = AbDictionaryHead();
    // The two array slots refer to pairs 4 and 5, which come later in the stream, so the reader
    // can fill them only once those records are known. The pairs take positive ids here, and the
    // library becomes 6.
    b.u8({0x09}).i32(4).u8({0x09}).i32(5);
    b.u8({0x0C}).i32(6).str(kAbLibrary);
    b.u8({0x04}).i32(4).str(kAbPairName).i32(2).str("key").str("value");
    b.u8({0x01, 0x04}).str(kAbClass).i32(6);
    b.u8({0x06}).i32(7).str("pad_color").u8({0x09}).i32(8);
    b.u8({0x01}).i32(5).i32(4);
    b.u8({0x06}).i32(9).str("tutorial").u8({0x09}).i32(10);
    // Value 8 carries the layout in this stream, so it is the firstId for both calls.
    AbValueRecord(b, 8, 6, 8, 11, "pad_color", 12, "A", false);
    AbValueRecord(b, 10, 6, 8, 13, "tutorial", 14, "B", true);
    return b.end().bytes;
}

// Serves as input for the writing test and as expected result for the reading test. The order
// counts, since the bytes above have "pad_color" first.
const StringDictionaryEntries kAbEntries = {{"pad_color", AbTestValue("pad_color", "A", false)},
                                            {"tutorial", AbTestValue("tutorial", "B", true)}};

TEST(CollectionsTest, ClassDictionaryIsWrittenAsThePlatformWritesIt) {
    Value dictionary = MakeStringDictionary(DictionaryValueType::Class(kAbClass, kAbLibrary), kAbEntries);
    // The form with separate keys is the one to match: equal text in a pair's key and its value's
    // key is not merged, so "pad_color" is written twice, as strings 6 and 11.
    Bytes platform = PlatformAbDictionary(false);
    EXPECT_EQ(Write(dictionary), platform);
    Value read = Read(platform);
    EXPECT_EQ(read, dictionary);
    // The second pair is the one to look at because it takes its layout from the first by id; the
    // value-type mark has to be set on it as well.
    EXPECT_TRUE(read.AsClass().Get("KeyValuePairs").AsArray().elements[1].AsClass().valueType);
}

TEST(CollectionsTest, ClassDictionaryReadsInEveryLayout) {
    const struct {
        const char* layout;
        Bytes bytes;
    } kCases[] = {
        {"platform", PlatformAbDictionary(false)},
        {"platform, keys shared with the values", PlatformAbDictionary(true)},
        {"earlier builds", EarlierAbDictionary()},
    };
    // The three streams differ in bytes but hold the same data, so they must give equal entries.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.layout);
        StringDictionaryEntries back = ReadStringDictionary(Read(c.bytes));
        EXPECT_EQ(back, kAbEntries);
        // Ends the test on a wrong count, before back[1] could be read out of range.
        ASSERT_EQ(back.size(), 2u);
        EXPECT_TRUE(back[1].second.AsClass().Get("local").AsPrimitive().AsBoolean());
    }
}

// A List<string> of three items whose second is null, as the platform writes it.
TEST(CollectionsTest, StringListLeavesOutNullItems) {
    const std::string listName = "System.Collections.Generic.List`1[" + kStringArg + "]";
    ByteBuilder b;
    b.header();
    b.u8({0x04}).i32(1).str(listName).i32(3).str("_items").str("_size").str("_version");
    b.u8({0x06, 0x00, 0x00}).u8({0x08, 0x08});
    // _size counts the null item, so three of the four slots are in use. The result has two
    // strings: a caller can't expect _size items, nor positions that match the array.
    b.u8({0x09}).i32(2).i32(3).i32(3);  // _items -> 2, _size 3, _version 3
    b.u8({0x11}).i32(2).i32(4);
    b.u8({0x06}).i32(3).str("a").u8({0x0A}).u8({0x06}).i32(4).str("b").u8({0x0A});
    b.end();
    EXPECT_EQ(ReadStringList(Read(b.bytes)), (std::vector<std::string>{"a", "b"}));
}

TEST(CollectionsTest, PrimitiveDictionaryRoundTripsAndEmptyHasNoPairs) {
    auto type = DictionaryValueType::Primitive(PrimitiveType::Single);
    EXPECT_EQ(type.qualifiedName, "System.Single, " + kMscorlib);
    // Steps of 0.125 are exact in binary, so the floats survive the round trip and can be compared
    // for equality.
    StringDictionaryEntries scores;
    for (int i = 0; i < 8; ++i)
        scores.emplace_back("lesson" + std::to_string(i), Primitive::Single(0.125f * i));
    // The fourth entry finds 3 buckets full and leads to 7, the eighth finds 7 full and leads to
    // 17. Picking the smallest prime that holds eight entries would give 11 instead.
    Value dictionary = MakeStringDictionary(type, scores);
    // Buckets grow 3 -> 7 -> 17 as entries are added one by one.
    EXPECT_EQ(dictionary.AsClass().Get("HashSize").AsPrimitive().AsInt32(), 17);
    EXPECT_EQ(ReadStringDictionary(Read(Write(dictionary))), scores);

    Value empty = MakeStringDictionary(type, {});
    EXPECT_EQ(empty.AsClass().members.size(), 3u);  // no "KeyValuePairs" when never filled
    EXPECT_EQ(empty.AsClass().Get("HashSize").AsPrimitive().AsInt32(), 0);
    EXPECT_TRUE(ReadStringDictionary(Read(Write(empty))).empty());

    // A repeated key in the caller's entries is an argument error. The same repetition met while
    // reading is a FormatError, as the next test shows.
    EXPECT_THROW(MakeStringDictionary(type, {{"a", Primitive::Single(1)}, {"a", Primitive::Single(2)}}),
                 std::invalid_argument);
}

TEST(CollectionsTest, ShapeErrorsAreFormatErrors) {
    auto type = DictionaryValueType::Primitive(PrimitiveType::Single);
    Value good = MakeStringDictionary(type, {{"a", Primitive::Single(1)}, {"b", Primitive::Single(2)}});
    // Returns a reference into the tree it is given, so edits made through it change that tree.
    // Index 3 is "KeyValuePairs", which exists because the dictionary has entries.
    auto pairs = [](Value& d) -> std::vector<Value>& {
        return d.AsClass().members[3].value.AsArray().elements;
    };

    Value repeated = good;
    // Renames "b" to "a", giving two pairs with the same key.
    pairs(repeated)[1].AsClass().members[0].value = Value::String("a");
    Value nullKey = good;
    pairs(nullKey)[0].AsClass().members[0].value = Value();
    Value nullPair = good;
    pairs(nullPair)[0] = Value();
    // The key type in this name is Int32 instead of String, and the object has no members.
    ClassObject other("System.Collections.Generic.Dictionary`2[[System.Int32, mscorlib]]");

    EXPECT_THROW(ReadStringDictionary(repeated), FormatError);
    EXPECT_THROW(ReadStringDictionary(nullKey), FormatError);
    EXPECT_THROW(ReadStringDictionary(nullPair), FormatError);
    EXPECT_THROW(ReadStringDictionary(Value(other)), FormatError);
    EXPECT_THROW(ReadStringDictionary(Value::String("x")), FormatError);
    EXPECT_THROW(ReadStringDictionary(MakeStringList({"a"})), FormatError);
    // The dictionary itself can be written; what is refused is a root that is not a string.
    EXPECT_THROW(ReadStringRoot(Write(good)), FormatError);

    Value oversize = MakeStringList({"a"});
    // Member 1 is "_size". A one-item list has an array of four slots, so 5 claims more items than
    // the array can hold.
    oversize.AsClass().members[1].value = Primitive::Int32(5);
    EXPECT_THROW(ReadStringList(oversize), FormatError);
    EXPECT_THROW(ReadStringList(good), FormatError);
}

}  // namespace
}  // namespace platform::nrbf
