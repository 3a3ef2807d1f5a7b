/*
 * Builds and reads the object graphs that .NET's binary serialization uses for a list of strings,
 * a list of enum values and a dictionary keyed by string. The Make functions turn plain vectors
 * into a Value root, imitating the capacity, version and bucket counts of a collection filled by
 * single adds. The Read functions go the other way: they check the type name first, then sizes and
 * elements, and report a mismatch through Shape. Only the string root helpers touch bytes; the
 * rest work on Values.
 */
#include "platform/nrbf/Collections.h"

#include <limits>
#include <set>
#include <stdexcept>

namespace platform::nrbf {

namespace {

const std::string kStringName = "System.String, " + std::string(kSystemLibrary);

// Each argument must already carry its library, since it is bracketed as given. One argument "A,
// L" for type "List" yields "List`1[[A, L]]"; two are parted by a comma, as in "D`2[[A, L],[B,
// L]]".
std::string GenericName(std::string_view type, const std::vector<std::string>& arguments) {
    std::string name(type);
    name += '`';
    name += std::to_string(arguments.size());
    name += '[';
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0) name += ',';
        name += '[' + arguments[i] + ']';
    }
    name += ']';
    return name;
}

// The capacity of the platform's list after adding `count` items one by one.
std::size_t ListCapacity(std::size_t count) {
    // Starts at 4 and doubles: 5 items go 0, 4, 8, and no items leave it at 0.
    std::size_t capacity = 0;
    while (capacity < count) capacity = capacity == 0 ? 4 : capacity * 2;
    return capacity;
}

std::string ListName() {
    return GenericName("System.Collections.Generic.List", {kStringName});
}

std::string SystemQualified(PrimitiveType type) {
    // Indexed by the enum's numeric value, so the nullptr entries hold the places of 0 and 4 and
    // keep later names aligned. Those two, and values past the end, throw below.
    static const char* const kNames[] = {
        nullptr, "Boolean", "Byte",   "Char",     nullptr,    "Decimal", "Double", "Int16",  "Int32",
        "Int64", "SByte",   "Single", "TimeSpan", "DateTime", "UInt16",  "UInt32", "UInt64",
    };
    auto i = static_cast<std::size_t>(type);
    if (i >= std::size(kNames) || kNames[i] == nullptr)
        throw std::invalid_argument("MS-NRBF: no such primitive type");
    return "System." + std::string(kNames[i]) + ", " + std::string(kSystemLibrary);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Reports bad data as FormatError, while wrong arguments from a caller raise std::invalid_argument
// instead.
[[noreturn]] void Shape(const std::string& what) {
    throw FormatError("MS-NRBF: " + what);
}

// The bucket counts the platform's dictionary grows through (its prime table, then primes that
// keep clear of its hash multiplier).
std::int32_t NextPrime(std::int64_t min) {
    static constexpr std::int32_t kPrimes[] = {
        3,       7,       11,      17,      23,      29,     37,      47,      59,      71,      89,
        107,     131,     163,     197,     239,     293,    353,     431,     521,     631,     761,
        919,     1103,    1327,    1597,    1931,    2333,   2801,    3371,    4049,    4861,    5839,
        7013,    8419,    10103,   12143,   14591,   17519,  21023,   25229,   30293,   36353,   43627,
        52361,   62851,   75431,   90523,   108631,  130363, 156437,  187751,  225307,  270371,  324449,
        389357,  467237,  560689,  672827,  807403,  968897, 1162687, 1395263, 1674319, 2009191, 2411033,
        2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
    // The table ascends, so the first entry not below min is the closest: 6 gives 7, 14 gives 17.
    for (std::int32_t p : kPrimes) {
        if (p >= min) return p;
    }
    auto isPrime = [](std::int64_t n) {
        if (n % 2 == 0) return n == 2;
        for (std::int64_t d = 3; d * d <= n; d += 2) {
            if (n % d == 0) return false;
        }
        return true;
    };
    // Past the table, min | 1 makes the start odd and the step of 2 keeps it so. A prime n is
    // passed over when n - 1 is a multiple of 101.
    for (std::int64_t n = min | 1; n < std::numeric_limits<std::int32_t>::max(); n += 2) {
        if (isPrime(n) && (n - 1) % 101 != 0) return static_cast<std::int32_t>(n);
    }
    return static_cast<std::int32_t>(min);
}

// Bucket count after adding `count` entries one by one to a new dictionary.
std::int32_t HashSizeAfter(std::size_t count) {
    std::int64_t buckets = 0;
    // Growth happens only when an entry arrives and the table is full: the first entry takes 3
    // buckets, the fourth finds n == 3 and moves to NextPrime(6) = 7, the eighth to NextPrime(14)
    // = 17. No entries leave 0.
    for (std::size_t n = 0; n < count; ++n) {
        if (buckets == 0)
            buckets = NextPrime(0);
        else if (static_cast<std::int64_t>(n) == buckets)
            buckets = NextPrime(2 * static_cast<std::int64_t>(n));
    }
    return static_cast<std::int32_t>(buckets);
}

}  // namespace

Bytes WriteStringRoot(std::string_view text) {
    return Write(Value::String(std::string(text)));
}

std::string ReadStringRoot(std::span<const std::uint8_t> bytes, const ReadOptions& options) {
    Value root = Read(bytes, options);
    if (root.kind() != Value::Kind::String) Shape("the root object is not a string");
    return root.AsString();
}

Value MakeStringList(const std::vector<std::string>& items) {
    const std::size_t capacity = ListCapacity(items.size());
    Array slots{MemberType::String(), {}};
    slots.elements.reserve(capacity);
    for (const std::string& item : items) slots.elements.push_back(Value::String(item));
    // Pads with default Values to the full capacity, so 5 items are stored in 8 slots; _size below
    // tells how many are in use.
    slots.elements.resize(capacity);
    ClassObject list(ListName());
    list.Add("_items", std::move(slots));
    list.Add("_size", Primitive::Int32(static_cast<std::int32_t>(items.size())));
    list.Add("_version", Primitive::Int32(static_cast<std::int32_t>(items.size())));
    return Value(std::move(list));
}

std::vector<std::string> ReadStringList(const Value& root) {
    const ClassObject& list = root.AsClass();
    // The comma ends the type name, so a longer name that begins with System.String does not
    // match; the library after it is not compared.
    if (!StartsWith(list.name, "System.Collections.Generic.List`1[[System.String,"))
        Shape("not a list of strings: " + list.name);
    const Array& slots = list.Get("_items").AsArray();
    std::int32_t size = list.Get("_size").AsPrimitive().AsInt32();
    // Bounds the loop below: size may be smaller than the slot count, as spare capacity is normal,
    // but not larger or negative.
    if (size < 0 || static_cast<std::size_t>(size) > slots.elements.size()) Shape("list size out of range");
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) {
        const Value& e = slots.elements[static_cast<std::size_t>(i)];
        // Null items are dropped, so the result can be shorter than _size.
        if (!e.IsNull()) items.push_back(e.AsString());
    }
    return items;
}

namespace {

std::string EnumListName(const std::string& enumName, const std::string& library) {
    return GenericName("System.Collections.Generic.List", {enumName + ", " + library});
}

}  // namespace

Value MakeEnumList(const std::string& enumName, const std::string& library,
                   const std::vector<std::int32_t>& values) {
    Array slots{MemberType::Class(enumName, library), {}};
    const std::size_t capacity = ListCapacity(values.size());
    slots.elements.reserve(capacity);
    // An enum is a value type, so spare slots are not left empty: each gets its own object holding
    // 0. Three values give 4 slots, the last being 0.
    for (std::size_t i = 0; i < capacity; ++i) {
        ClassObject element(enumName, library);
        element.valueType = true;
        element.Add("value__", Primitive::Int32(i < values.size() ? values[i] : 0));
        slots.elements.emplace_back(std::move(element));
    }
    ClassObject list(EnumListName(enumName, library));
    list.Add("_items", MemberType::Class(enumName + "[]", library), std::move(slots));
    list.Add("_size", Primitive::Int32(static_cast<std::int32_t>(values.size())));
    list.Add("_version", Primitive::Int32(static_cast<std::int32_t>(values.size())));
    return Value(std::move(list));
}

std::vector<std::int32_t> ReadEnumList(const Value& root, const std::string& enumName) {
    const ClassObject& list = root.AsClass();
    if (!StartsWith(list.name, "System.Collections.Generic.List`1[[" + enumName + ","))
        Shape("not a list of " + enumName + ": " + list.name);
    const Array& slots = list.Get("_items").AsArray();
    const std::int32_t size = list.Get("_size").AsPrimitive().AsInt32();
    if (size < 0 || static_cast<std::size_t>(size) > slots.elements.size()) Shape("list size out of range");
    std::vector<std::int32_t> values;
    values.reserve(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) {
        const ClassObject& element = slots.elements[static_cast<std::size_t>(i)].AsClass();
        // The list's name covers only the declared type, so each used element is checked too;
        // nulls are not skipped as they are for strings.
        if (element.name != enumName) Shape("not a " + enumName + ": " + element.name);
        values.push_back(element.Get("value__").AsPrimitive().AsInt32());
    }
    return values;
}

DictionaryValueType DictionaryValueType::Primitive(PrimitiveType type) {
    return {MemberType::PrimitiveOf(type), SystemQualified(type)};
}

DictionaryValueType DictionaryValueType::Class(std::string className, std::string library) {
    // Must be built before the return statement, which moves both strings away.
    std::string qualified = className + ", " + library;
    return {MemberType::Class(std::move(className), std::move(library)), std::move(qualified)};
}

Value MakeStringDictionary(const DictionaryValueType& valueType, const StringDictionaryEntries& entries) {
    const std::vector<std::string> arguments{kStringName, valueType.qualifiedName};
    ClassObject comparer(GenericName("System.Collections.Generic.GenericEqualityComparer", {kStringName}));
    ClassObject dictionary(GenericName("System.Collections.Generic.Dictionary", arguments));
    dictionary.Add("Version", Primitive::Int32(static_cast<std::int32_t>(entries.size())));
    dictionary.Add("Comparer", std::move(comparer));
    dictionary.Add("HashSize", Primitive::Int32(HashSizeAfter(entries.size())));
    // An empty dictionary ends here with a HashSize of 0 and no KeyValuePairs member, a form that
    // ReadStringDictionary accepts.
    if (entries.empty()) return Value(std::move(dictionary));

    std::string pairName = GenericName("System.Collections.Generic.KeyValuePair", arguments);
    Array pairs{MemberType::SystemClass(pairName), {}};
    std::set<std::string> keys;
    for (const auto& [key, value] : entries) {
        // The set serves this check alone; the pairs themselves keep the order of entries.
        if (!keys.insert(key).second)
            throw std::invalid_argument("MS-NRBF: repeated dictionary key \"" + key + "\"");
        ClassObject pair(pairName);
        pair.valueType = true;
        pair.Add("key", Value::String(key));
        pair.Add("value", valueType.memberType, value);
        pairs.elements.emplace_back(std::move(pair));
    }
    dictionary.Add("KeyValuePairs", MemberType::SystemClass(pairName + "[]"), Value(std::move(pairs)));
    return Value(std::move(dictionary));
}

StringDictionaryEntries ReadStringDictionary(const Value& root) {
    const ClassObject& dictionary = root.AsClass();
    if (!StartsWith(dictionary.name, "System.Collections.Generic.Dictionary`2[[System.String,")) {
        Shape("not a dictionary keyed by string: " + dictionary.name);
    }
    dictionary.Get("Version").AsPrimitive().AsInt32();
    dictionary.Get("HashSize").AsPrimitive().AsInt32();
    StringDictionaryEntries entries;
    const Member* pairs = dictionary.Find("KeyValuePairs");
    // A missing member and a null one both mean an empty dictionary.
    if (pairs == nullptr || pairs->value.IsNull()) return entries;
    std::set<std::string> keys;
    for (const Value& element : pairs->value.AsArray().elements) {
        if (element.IsNull()) Shape("null entry in a dictionary");
        const ClassObject& pair = element.AsClass();
        const Value& key = pair.Get("key");
        if (key.IsNull()) Shape("null dictionary key");
        if (!keys.insert(key.AsString()).second) Shape("repeated dictionary key \"" + key.AsString() + "\"");
        // The value is handed on as a Value of whatever kind it has, in stored order; interpreting
        // it is left to the caller.
        entries.emplace_back(key.AsString(), pair.Get("value"));
    }
    return entries;
}

}  // namespace platform::nrbf
