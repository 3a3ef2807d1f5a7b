#pragma once
// The stored shapes the app uses on top of the object model: a string root, the platform's
// generic list of strings and its generic dictionary keyed by string. The writers follow the
// layout of the platform's own serialisation of these types; the readers check the shape and
// throw FormatError for anything else, so a caller treats any throw as a damaged file.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/nrbf/Nrbf.h"

namespace platform::nrbf {

// Assembly-qualified names of the system library, as they appear inside generic type names.
inline constexpr std::string_view kSystemLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// A stream whose root object is one string.
Bytes WriteStringRoot(std::string_view text);
std::string ReadStringRoot(std::span<const std::uint8_t> bytes, const ReadOptions& options = {});

// System.Collections.Generic.List<string>: "_items" (capacity slots, nulls past the count),
// "_size", "_version". The capacity grows as the platform's list does when items are added one by
// one (0, 4, 8, 16, ...); `version` is the list's change counter.
Value MakeStringList(const std::vector<std::string>& items);
// The items in order. A null item, which the platform's list may hold, is left out.
std::vector<std::string> ReadStringList(const Value& root);

// System.Collections.Generic.List<E> of an enumeration E of a library (its full name and the
// library's name): "_items" is an array of E whose slots past the count hold the value 0, each
// element written inline as a value-type record with the one member "value__" (Int32).
Value MakeEnumList(const std::string& enumName, const std::string& library,
                   const std::vector<std::int32_t>& values);
// The values in order; a root that is not a list of that enumeration throws FormatError.
std::vector<std::int32_t> ReadEnumList(const Value& root, const std::string& enumName);

// The type of a dictionary's values: how members of that type are declared and the value type's
// assembly-qualified name used inside the generic type names.
struct DictionaryValueType {
    MemberType memberType;
    std::string qualifiedName;

    static DictionaryValueType Primitive(PrimitiveType type);  // e.g. Single for float values
    // A class of a library ("Orvix.Kit.AbtestKit.AbTestValue", "com.orvix.kits.abtest-kit, ...").
    static DictionaryValueType Class(std::string className, std::string library);
};

using StringDictionaryEntries = std::vector<std::pair<std::string, Value>>;

// System.Collections.Generic.Dictionary<string, V> as the platform serialises it: "Version",
// "Comparer" (the default string equality comparer), "HashSize", and, when not empty,
// "KeyValuePairs", an array of KeyValuePair value-type records with "key" and "value", each
// written inline in the array under a negative object id. A class value is referenced from its
// pair and written after the array, where the platform's reader resolves it into the pair.
// Entries keep their order. Throws std::invalid_argument for a repeated key.
Value MakeStringDictionary(const DictionaryValueType& valueType, const StringDictionaryEntries& entries);
// Entries in stored order; a null or repeated key, or a root of another type, throws FormatError.
// Also reads the pairs written as separate records referenced from the array (earlier builds of
// this app wrote them so).
StringDictionaryEntries ReadStringDictionary(const Value& root);

}  // namespace platform::nrbf
