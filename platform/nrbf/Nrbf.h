#pragma once
// MS-NRBF (.NET Remoting Binary Format, the stream BinaryFormatter writes) as a small object model.
//
// A stream is read into a tree of Values: null, primitive, string, class object (named, typed
// members, with the library it comes from or none for a system class) and single-dimension arrays.
// References between records are resolved while reading, so readers of the tree never see object
// ids. The writer lays a tree out the way BinaryFormatter does: header, root object, then every
// referenced class or array in the order it was first referenced, value types inline where they
// are used, libraries just before their first use, later instances of a class layout as
// ClassWithId, runs of nulls compressed, MessageEnd.
//
// The reader is strict: anything outside the format, a truncated stream, bytes after MessageEnd,
// dangling or cyclic references, invalid UTF-8 and members whose value does not fit their declared
// type all raise FormatError. It never reads out of bounds and caps nesting and the number of
// values, so a hostile file costs bounded time and memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::nrbf {

using Bytes = std::vector<std::uint8_t>;

// A stream that is not valid MS-NRBF, or a tree that does not have the shape a caller expects.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// One primitive value. Integers, floats (as their IEEE bits), booleans, characters (as the code
// point), TimeSpan and DateTime (their raw 64-bit fields) live in `bits`; Decimal keeps its text.
class Primitive {
public:
    static Primitive Boolean(bool v) { return {PrimitiveType::Boolean, v ? 1u : 0u}; }
    static Primitive Byte(std::uint8_t v) { return {PrimitiveType::Byte, v}; }
    static Primitive Char(char32_t v) { return {PrimitiveType::Char, v}; }
    static Primitive Decimal(std::string text);
    static Primitive Double(double v);
    static Primitive Int16(std::int16_t v) { return {PrimitiveType::Int16, Signed(v)}; }
    static Primitive Int32(std::int32_t v) { return {PrimitiveType::Int32, Signed(v)}; }
    static Primitive Int64(std::int64_t v) { return {PrimitiveType::Int64, Signed(v)}; }
    static Primitive SByte(std::int8_t v) { return {PrimitiveType::SByte, Signed(v)}; }
    static Primitive Single(float v);
    static Primitive TimeSpan(std::int64_t ticks) { return {PrimitiveType::TimeSpan, Signed(ticks)}; }
    static Primitive DateTime(std::int64_t raw) { return {PrimitiveType::DateTime, Signed(raw)}; }
    static Primitive UInt16(std::uint16_t v) { return {PrimitiveType::UInt16, v}; }
    static Primitive UInt32(std::uint32_t v) { return {PrimitiveType::UInt32, v}; }
    static Primitive UInt64(std::uint64_t v) { return {PrimitiveType::UInt64, v}; }

    Primitive() = default;
    Primitive(PrimitiveType type, std::uint64_t bits, std::string text = {})
        : type_(type), bits_(bits), text_(std::move(text)) {}

    PrimitiveType type() const { return type_; }
    std::uint64_t bits() const { return bits_; }
    const std::string& decimalText() const { return text_; }

    // Each throws FormatError when the value is of another type.
    bool AsBoolean() const;
    std::uint8_t AsByte() const;
    char32_t AsChar() const;
    double AsDouble() const;
    std::int16_t AsInt16() const;
    std::int32_t AsInt32() const;
    std::int64_t AsInt64() const;
    std::int8_t AsSByte() const;
    float AsSingle() const;
    std::uint16_t AsUInt16() const;
    std::uint32_t AsUInt32() const;
    std::uint64_t AsUInt64() const;

    friend bool operator==(const Primitive&, const Primitive&) = default;

private:
    template <class T>
    static std::uint64_t Signed(T v) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    }
    void Expect(PrimitiveType t) const;

    PrimitiveType type_ = PrimitiveType::Int32;
    std::uint64_t bits_ = 0;
    std::string text_;
};

// The declared type of a member or of the elements of an array.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitiveType = PrimitiveType::Int32;  // Primitive and PrimitiveArray only
    std::string className;                               // SystemClass and Class only
    std::string library;                                 // Class only: the library's name

    static MemberType PrimitiveOf(PrimitiveType t) { return {BinaryType::Primitive, t, {}, {}}; }
    static MemberType String() { return {BinaryType::String, PrimitiveType::Int32, {}, {}}; }
    static MemberType Object() { return {BinaryType::Object, PrimitiveType::Int32, {}, {}}; }
    static MemberType SystemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::Int32, std::move(name), {}};
    }
    static MemberType Class(std::string name, std::string library) {
        return {BinaryType::Class, PrimitiveType::Int32, std::move(name), std::move(library)};
    }
    static MemberType ObjectArray() { return {BinaryType::ObjectArray, PrimitiveType::Int32, {}, {}}; }
    static MemberType StringArray() { return {BinaryType::StringArray, PrimitiveType::Int32, {}, {}}; }
    static MemberType PrimitiveArrayOf(PrimitiveType t) { return {BinaryType::PrimitiveArray, t, {}, {}}; }

    friend bool operator==(const MemberType&, const MemberType&) = default;
};

struct ClassObject;
struct Array;

// Deep-copying owner, so that Values behave as plain values.
template <class T>
class Box {
public:
    Box() = default;
    explicit Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    friend bool operator==(const Box& a, const Box& b) {
        if (!a.p_ || !b.p_) return a.p_ == b.p_;
        return *a.p_ == *b.p_;
    }

private:
    std::unique_ptr<T> p_;
};

class Value {
public:
    enum class Kind : std::uint8_t { Null, Primitive, String, Class, Array };

    Value();               // null
    Value(Primitive p);    // NOLINT(google-explicit-constructor)
    Value(ClassObject c);  // NOLINT(google-explicit-constructor)
    Value(Array a);        // NOLINT(google-explicit-constructor)
    static Value String(std::string text);
    static Value OptionalString(const std::optional<std::string>& text);
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    Kind kind() const;
    bool IsNull() const { return kind() == Kind::Null; }

    // Each throws FormatError when the value is of another kind.
    const Primitive& AsPrimitive() const;
    const std::string& AsString() const;
    std::optional<std::string> AsOptionalString() const;  // a string or null
    const ClassObject& AsClass() const;
    ClassObject& AsClass();
    const Array& AsArray() const;
    Array& AsArray();

    friend bool operator==(const Value&, const Value&);

private:
    std::variant<std::monostate, Primitive, std::string, Box<ClassObject>, Box<Array>> v_;
};

struct Member {
    std::string name;
    MemberType type;
    Value value;
    friend bool operator==(const Member&, const Member&) = default;
};

struct ClassObject {
    std::string name;
    std::optional<std::string> library;  // empty: a system class (SystemClassWithMembersAndTypes)
    std::vector<Member> members;
    // A value type (a struct such as KeyValuePair): written inline where it is used, under a
    // negative object id, as the platform does; read back so when its record has such an id.
    bool valueType = false;

    ClassObject() = default;
    explicit ClassObject(std::string className, std::optional<std::string> libraryName = std::nullopt)
        : name(std::move(className)), library(std::move(libraryName)) {}

    // Adds a member whose type follows from its value (a null needs the explicit form).
    ClassObject& Add(std::string memberName, Value value);
    ClassObject& Add(std::string memberName, MemberType type, Value value);

    const Member* Find(std::string_view memberName) const;
    // Throws FormatError when the member is missing.
    const Value& Get(std::string_view memberName) const;

    friend bool operator==(const ClassObject&, const ClassObject&) = default;
};

// A single-dimension, zero-based array. The element type chooses the record written:
// primitives ArraySinglePrimitive, strings ArraySingleString, objects ArraySingleObject, anything
// else (classes, arrays) a BinaryArray.
struct Array {
    MemberType elementType;
    std::vector<Value> elements;
    friend bool operator==(const Array&, const Array&) = default;
};

// The member type a value is declared with when none is given: primitives by their type, strings
// String, classes SystemClass or Class, arrays by their element type. Throws std::invalid_argument
// for null, whose type cannot be inferred.
MemberType TypeOf(const Value& value);

struct ReadOptions {
    std::size_t maxDepth = 64;         // nesting of records and of resolved references
    std::size_t maxValues = 1u << 20;  // members, elements and objects, counted across the stream
    std::size_t maxTextBytes =
        64u << 20;  // string bytes in the resolved tree (shared strings count each time)
};

// Reads one whole stream (header to MessageEnd, nothing after). Throws FormatError.
Value Read(std::span<const std::uint8_t> bytes, const ReadOptions& options = {});

// Writes a stream whose root is `root` (a string, class object or array). Throws
// std::invalid_argument when the tree cannot be written as declared (a member whose value does
// not fit its type, text that is not UTF-8, a null root).
Bytes Write(const Value& root);

}  // namespace platform::nrbf
