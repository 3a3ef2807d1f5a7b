#include "platform/nrbf/Collections.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/nrbf/tests/NrbfBytes.h"

namespace platform::nrbf {
namespace {

using testing::ByteBuilder;

const std::string kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string kStringArg = "[System.String, " + kMscorlib + "]";
const std::string kAbLibrary = "com.orvix.kits.abtest-kit, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kAbClass = "Orvix.Kit.AbtestKit.AbTestValue";

Value AbTestValue(const std::string& key, const std::string& variation, bool local) {
    ClassObject c(kAbClass, kAbLibrary);
    c.Add("key", Value::String(key));
    c.Add("variation", Value::String(variation));
    c.Add("local", Primitive::Boolean(local));
    return Value(std::move(c));
}

TEST(CollectionsTest, StringListIsByteExactBothWays) {
    const std::string listName = "System.Collections.Generic.List`1[" + kStringArg + "]";
    ByteBuilder b;
    b.header();
    b.u8({0x04}).i32(1).str(listName).i32(3).str("_items").str("_size").str("_version");
    b.u8({0x06, 0x00, 0x00}).u8({0x08, 0x08});                  // StringArray, Int32, Int32
    b.u8({0x09}).i32(2).i32(1).i32(1);                          // _items -> 2, _size 1, _version 1
    b.u8({0x11}).i32(2).i32(4);                                 // capacity 4
    b.u8({0x06}).i32(3).str("Devevuz").u8({0x0D, 0x03});        // one item, three empty slots
    b.end();

    Value list = MakeStringList({"Devevuz"});
    EXPECT_EQ(Write(list), b.bytes);
    EXPECT_EQ(ReadStringList(Read(b.bytes)), std::vector<std::string>{"Devevuz"});

    for (std::size_t n : {0u, 4u, 5u, 9u}) {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < n; ++i) items.push_back("id" + std::to_string(i));
        EXPECT_EQ(ReadStringList(Read(Write(MakeStringList(items)))), items) << n;
    }
}

// The A/B-test store: a Dictionary<string, AbTestValue> of two entries as the platform lays it
// out: the dictionary and its comparer as system classes, the pairs as a BinaryArray of the
// KeyValuePair struct, the second pair and the second value reusing their class layouts.
TEST(CollectionsTest, ClassDictionaryIsByteExactBothWays) {
    const std::string valueArg = "[" + kAbClass + ", " + kAbLibrary + "]";
    const std::string dictName = "System.Collections.Generic.Dictionary`2[" + kStringArg + "," + valueArg + "]";
    const std::string comparerName = "System.Collections.Generic.GenericEqualityComparer`1[" + kStringArg + "]";
    const std::string pairName = "System.Collections.Generic.KeyValuePair`2[" + kStringArg + "," + valueArg + "]";

    ByteBuilder b;
    b.header();
    b.u8({0x04}).i32(1).str(dictName).i32(4).str("Version").str("Comparer").str("HashSize").str("KeyValuePairs");
    b.u8({0x00, 0x03, 0x00, 0x03});                             // Primitive, SystemClass, Primitive, SystemClass
    b.u8({0x08}).str(comparerName).u8({0x08}).str(pairName + "[]");
    b.i32(2).u8({0x09}).i32(2).i32(3).u8({0x09}).i32(3);        // Version 2, ->2, HashSize 3, ->3
    b.u8({0x04}).i32(2).str(comparerName).i32(0);               // comparer: no members
    b.u8({0x07}).i32(3).u8({0x00}).i32(1).i32(2);               // BinaryArray 3: single, rank 1, length 2
    b.u8({0x03}).str(pairName);                                 // of SystemClass pair
    b.u8({0x09}).i32(4).u8({0x09}).i32(5);
    b.u8({0x0C}).i32(6).str(kAbLibrary);                        // library before its first use
    b.u8({0x04}).i32(4).str(pairName).i32(2).str("key").str("value");
    b.u8({0x01, 0x04}).str(kAbClass).i32(6);                    // String, Class AbTestValue of library 6
    b.u8({0x06}).i32(7).str("pad_color").u8({0x09}).i32(8);
    b.u8({0x01}).i32(5).i32(4);                                 // ClassWithId: second pair
    b.u8({0x06}).i32(9).str("tutorial").u8({0x09}).i32(10);
    b.u8({0x05}).i32(8).str(kAbClass).i32(3).str("key").str("variation").str("local");
    b.u8({0x01, 0x01, 0x00}).u8({0x01}).i32(6);                 // String, String, Boolean; library 6
    b.u8({0x06}).i32(11).str("pad_color").u8({0x06}).i32(12).str("A").u8({0x00});
    b.u8({0x01}).i32(10).i32(8);                                // ClassWithId: second value
    b.u8({0x06}).i32(13).str("tutorial").u8({0x06}).i32(14).str("B").u8({0x01});
    b.end();

    StringDictionaryEntries entries = {{"pad_color", AbTestValue("pad_color", "A", false)},
                                       {"tutorial", AbTestValue("tutorial", "B", true)}};
    Value dictionary = MakeStringDictionary(DictionaryValueType::Class(kAbClass, kAbLibrary), entries);
    EXPECT_EQ(Write(dictionary), b.bytes);
    Value read = Read(b.bytes);
    EXPECT_EQ(read, dictionary);
    StringDictionaryEntries back = ReadStringDictionary(read);
    EXPECT_EQ(back, entries);
    EXPECT_TRUE(back[1].second.AsClass().Get("local").AsPrimitive().AsBoolean());
}

TEST(CollectionsTest, PrimitiveDictionaryRoundTripsAndEmptyHasNoPairs) {
    auto type = DictionaryValueType::Primitive(PrimitiveType::Single);
    EXPECT_EQ(type.qualifiedName, "System.Single, " + kMscorlib);
    StringDictionaryEntries scores;
    for (int i = 0; i < 8; ++i) scores.emplace_back("lesson" + std::to_string(i), Primitive::Single(0.125f * i));
    Value dictionary = MakeStringDictionary(type, scores);
    // Buckets grow 3 -> 7 -> 17 as entries are added one by one.
    EXPECT_EQ(dictionary.AsClass().Get("HashSize").AsPrimitive().AsInt32(), 17);
    EXPECT_EQ(ReadStringDictionary(Read(Write(dictionary))), scores);

    Value empty = MakeStringDictionary(type, {});
    EXPECT_EQ(empty.AsClass().members.size(), 3u);  // no "KeyValuePairs" when never filled
    EXPECT_EQ(empty.AsClass().Get("HashSize").AsPrimitive().AsInt32(), 0);
    EXPECT_TRUE(ReadStringDictionary(Read(Write(empty))).empty());

    EXPECT_THROW(MakeStringDictionary(type, {{"a", Primitive::Single(1)}, {"a", Primitive::Single(2)}}), std::invalid_argument);
}

TEST(CollectionsTest, ShapeErrorsAreFormatErrors) {
    auto type = DictionaryValueType::Primitive(PrimitiveType::Single);
    Value good = MakeStringDictionary(type, {{"a", Primitive::Single(1)}, {"b", Primitive::Single(2)}});
    auto pairs = [](Value& d) -> std::vector<Value>& { return d.AsClass().members[3].value.AsArray().elements; };

    Value repeated = good;
    pairs(repeated)[1].AsClass().members[0].value = Value::String("a");
    Value nullKey = good;
    pairs(nullKey)[0].AsClass().members[0].value = Value();
    Value nullPair = good;
    pairs(nullPair)[0] = Value();
    ClassObject other("System.Collections.Generic.Dictionary`2[[System.Int32, mscorlib]]");

    EXPECT_THROW(ReadStringDictionary(repeated), FormatError);
    EXPECT_THROW(ReadStringDictionary(nullKey), FormatError);
    EXPECT_THROW(ReadStringDictionary(nullPair), FormatError);
    EXPECT_THROW(ReadStringDictionary(Value(other)), FormatError);
    EXPECT_THROW(ReadStringDictionary(Value::String("x")), FormatError);
    EXPECT_THROW(ReadStringDictionary(MakeStringList({"a"})), FormatError);
    EXPECT_THROW(ReadStringRoot(Write(good)), FormatError);

    Value oversize = MakeStringList({"a"});
    oversize.AsClass().members[1].value = Primitive::Int32(5);
    Value nullItem = MakeStringList({"a", "b"});
    nullItem.AsClass().members[0].value.AsArray().elements[1] = Value();
    EXPECT_THROW(ReadStringList(oversize), FormatError);
    EXPECT_THROW(ReadStringList(nullItem), FormatError);
    EXPECT_THROW(ReadStringList(good), FormatError);
}

}  // namespace
}  // namespace platform::nrbf
