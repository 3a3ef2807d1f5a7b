/*
 * Pins the messages of the guard helpers, the conversion between enum members and their text
 * names, and lookup in serialized dictionaries. ThrownMessage turns the outcome of a call into a
 * text, so one comparison covers whether it threw, which kind of exception and with what message.
 * The overloads of CheckNotNull are checked at compile time, the rest at run time. The enum and
 * dictionary tests share the small Colour enum and its name table.
 */
#include "foundation/base/Precondition.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/base/EnumUtils.h"
#include "foundation/base/SerializedDictionary.h"

using Orvix::Kit::BaseKit::SerializedDictionary;
using Orvix::Kit::BaseKit::SerializedEnumDictionary;
using Orvix::Kit::BaseKit::Utils::EnumUtils;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {

// ArgumentException is caught first because it is also an engine::Exception; the other order would
// lose the "argument: " prefix that tells them apart. Exceptions of other types pass through.
template <class F>
std::string ThrownMessage(F&& f) {
    try {
        f();
    } catch (const engine::ArgumentException& e) {
        return "argument: " + std::string(e.what());
    } catch (const engine::Exception& e) {
        return e.what();
    }
    return "<no throw>";
}

// Which overload each call shape binds to is fixed at compile time: a text is never an object.
template <class... A>
concept Callable = requires(A... a) {
    // Asks only whether the call compiles; nothing is run. The arguments are named parameters, so
    // they are passed as lvalues.
    Precondition::CheckNotNull(a...);
};
static_assert(Callable<int*>);
static_assert(Callable<int*, const char*>);          // object, message
static_assert(Callable<const char*, int*, int*>);    // origin, objects
static_assert(Callable<const char*>);                // origin alone
static_assert(Callable<std::string>);                // a text alone is an origin with no objects
static_assert(!Callable<const char*, const char*>);  // nor is a message an object
static_assert(!Callable<int*, int*>);                // an object is not an origin

TEST(Precondition, GuardsAndTheirMessages) {
    int value = 1;
    int* present = &value;
    int* absent = nullptr;
    std::shared_ptr<int> noShared;
    std::function<void()> noFunction;
    std::optional<int> noOptional;

    struct Case {
        const char* name;
        std::function<void()> call;
        std::string expected;
    };
    // No expected text starts with "argument: ", so these guards must throw an engine::Exception
    // that is not an ArgumentException. Null also covers an empty shared pointer, function or
    // optional. The reported index counts the objects after the origin from 0, so present, absent,
    // present gives 1. Only length matters for texts: two blanks pass.
    const Case cases[] = {
        {"null object", [&] { Precondition::CheckNotNull(absent); }, "Object is null"},
        {"object", [&] { Precondition::CheckNotNull(present); }, "<no throw>"},
        {"null shared", [&] { Precondition::CheckNotNull(noShared); }, "Object is null"},
        {"null function", [&] { Precondition::CheckNotNull(noFunction); }, "Object is null"},
        {"empty optional", [&] { Precondition::CheckNotNull(noOptional); }, "Object is null"},
        {"null with message", [&] { Precondition::CheckNotNull(absent, "no pack"); }, "no pack"},
        {"origin, index 1", [&] { Precondition::CheckNotNull("Graph", present, absent, present); },
         "object is null, index = 1, origin = Graph"},
        {"origin, first null wins", [&] { Precondition::CheckNotNull("G", absent, absent); },
         "object is null, index = 0, origin = G"},
        {"origin alone checks nothing", [&] { Precondition::CheckNotNull("Graph"); }, "<no throw>"},
        {"null text", [&] { Precondition::CheckNeitherNullOrEmpty(static_cast<const char*>(nullptr), "m"); },
         "m"},
        {"empty text", [&] { Precondition::CheckNeitherNullOrEmpty(std::string(), "m"); }, "m"},
        {"blank text passes", [&] { Precondition::CheckNeitherNullOrEmpty("  ", "m"); }, "<no throw>"},
        {"empty optional text",
         [&] { Precondition::CheckNeitherNullOrEmpty(std::optional<std::string>(), "m"); }, "m"},
        {"false", [&] { Precondition::CheckIsTrue(false); }, "operation should be true"},
        {"false with message", [&] { Precondition::CheckIsTrue(false, "bad"); }, "bad"},
        {"true", [&] { Precondition::CheckIsTrue(true, "bad"); }, "<no throw>"},
    };
    for (const auto& c : cases) EXPECT_EQ(ThrownMessage(c.call), c.expected) << c.name;
}

// Unnamed has no entry in the name table below, which the failing conversion needs.
enum class Colour { Red = 0, Green = 1, Blue = 2, Unnamed = 3 };

}  // namespace

// Stands between the two unnamed namespaces because a specialization must be declared in a
// namespace that encloses its template. It also has to come before the first use with Colour.
template <>
struct Orvix::Kit::BaseKit::Utils::EnumCustomStringName<Colour> {
    static constexpr std::string_view fullName = "Test.Colour";
    // Listed out of numeric order on purpose: Blue and Green share a name.
    static constexpr std::pair<Colour, std::string_view> names[] = {
        {Colour::Blue, "cool"}, {Colour::Red, "red"}, {Colour::Green, "cool"}};
};

namespace {

// "cool" belongs to Blue (2), listed first, and to Green (1); Green is expected, so the search
// must go by value and not by position in the table.
TEST(EnumUtils, ConvertsBothWays) {
    EXPECT_EQ(EnumUtils::GetEnumCustomStringName(Colour::Red), "red");
    EXPECT_EQ(EnumUtils::GetEnumFromCustomStringName<Colour>("red"), Colour::Red);
    // Two members with one wire name: the lower numeric value wins.
    EXPECT_EQ(EnumUtils::GetEnumFromCustomStringName<Colour>("cool"), Colour::Green);
    // Names are matched with their case. This form answers an unknown name with nullopt, while the
    // form without Try throws and puts the table's `fullName` and the rejected text into its
    // message.
    EXPECT_EQ(EnumUtils::TryGetEnumFromCustomStringName<Colour>("Red"), std::nullopt);

    EXPECT_EQ(ThrownMessage([] { (void)EnumUtils::GetEnumCustomStringName(Colour::Unnamed); }),
              "argument: EnumerationValue as no EnumCustomStringName attribute");
    EXPECT_EQ(ThrownMessage([] { (void)EnumUtils::GetEnumFromCustomStringName<Colour>("RED"); }),
              "argument: EnumCustomStringName not find in Test.Colour for value RED");
}

TEST(SerializedDictionary, LookupAndDuplicateKeys) {
    // The key "a" appears twice. GetItem takes the first entry, 1 and not 3, so single lookups
    // still work, but GetDictionary refuses the whole list.
    SerializedDictionary<int> dict{{{"a", 1}, {"b", 2}, {"a", 3}}};
    EXPECT_EQ(dict.GetItem("a"), 1);
    EXPECT_EQ(dict.GetItem("A"), std::nullopt);
    EXPECT_THROW((void)dict.GetDictionary(), engine::ArgumentException);

    // Enum keys work the same way; without duplicates the dictionary is built with both entries.
    SerializedEnumDictionary<Colour, std::string> byColour{{{Colour::Red, "r"}, {Colour::Blue, "b"}}};
    EXPECT_EQ(byColour.GetItem(Colour::Blue), "b");
    EXPECT_EQ(byColour.GetDictionary().size(), 2u);
}

}  // namespace
