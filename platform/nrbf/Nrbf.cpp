/*
 * Converts between MS-NRBF byte streams and Value trees. Reading runs in two phases: Parser first
 * scans the records into flat tables of libraries, class layouts and raw objects keyed by id, then
 * builds the tree from the root id by following references, which may point forwards in the
 * stream. Writing walks the tree once: Emitter puts strings, primitives and value types in place
 * and queues other classes and arrays to follow as records of their own. Both sides use Fits to
 * hold values to their declared types. Bad input is reported as FormatError, and a tree that
 * cannot be written as std::invalid_argument.
 */
#include "platform/nrbf/Nrbf.h"

#include "engine/core/Utf8.h"

#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <unordered_map>

namespace platform::nrbf {

namespace {

// The numbers are the record type bytes of the stream, compared directly with what U8 returns, so
// they must not be renumbered. The two class records without member types are listed so that
// ReadReferenceable can refuse them with a message of their own.
enum Record : std::uint8_t {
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
};

// The two array shapes ReadArray accepts. It treats them alike, as long as the rank is 1.
constexpr std::uint8_t kArraySingle = 0;
constexpr std::uint8_t kArrayJagged = 1;

std::string_view KindName(Value::Kind k) {
    switch (k) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Primitive:
            return "a primitive";
        case Value::Kind::String:
            return "a string";
        case Value::Kind::Class:
            return "a class object";
        case Value::Kind::Array:
            return "an array";
    }
    return "?";
}

bool ValidPrimitive(std::uint8_t t) {
    // Guards the cast in ReadPrimitiveType: a byte outside this set must not become a
    // PrimitiveType, because the switches that follow rely on the value being a known one.
    return t >= 1 && t <= 16 && t != 4;
}

// Size of a fixed-width primitive; 0 for the variable-width Char and Decimal.
std::size_t FixedSize(PrimitiveType t) {
    // A result of 0 must not reach code that shifts or divides by the size. ReadPrimitive handles
    // Char and Decimal before asking, and ReadArray raises the size to at least 1.
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        case PrimitiveType::Char:
        case PrimitiveType::Decimal:
            return 0;
    }
    return 0;
}

bool IsSignedType(PrimitiveType t) {
    // TimeSpan and DateTime count as signed here, but they are eight bytes wide, so the sign
    // extension in ReadPrimitive leaves them alone.
    return t == PrimitiveType::SByte || t == PrimitiveType::Int16 || t == PrimitiveType::Int32 ||
           t == PrimitiveType::Int64 || t == PrimitiveType::TimeSpan || t == PrimitiveType::DateTime;
}

// Length of the UTF-8 sequence starting at s[0] if it is valid, else 0.
std::size_t Utf8SequenceLength(std::string_view s) {
    // The cast to unsigned matters because plain char may be signed, and bytes from 0x80 up would
    // then turn negative and spoil the mask tests.
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return 0;
    unsigned char c = b(0);
    std::size_t n;
    char32_t cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else
        return 0;
    // A sequence cut off by the end of the view is invalid, and this test keeps the loop below
    // from reading past it.
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n; entries 0 and 1 are fillers. It
    // rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so the answer is 0. The
    // same test refuses surrogates, such as ED A0 80 for 0xD800, and values above 0x10FFFF.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool ValidUtf8(std::string_view s) {
    while (!s.empty()) {
        std::size_t n = Utf8SequenceLength(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

// Expects exactly one sequence already accepted by Utf8SequenceLength and checks nothing itself;
// an empty view would read out of bounds. The view's size selects the mask for the lead byte. For
// E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
char32_t DecodeUtf8(std::string_view s) {
    auto c = static_cast<unsigned char>(s[0]);
    if (s.size() == 1) return c;
    char32_t cp = c & (s.size() == 2 ? 0x1F : s.size() == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < s.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

std::string EncodeUtf8(char32_t cp) {
    std::string out;
    engine::AppendUtf8(out, cp);
    return out;
}

// Whether a value may stand in a member or element of the declared type.
bool Fits(const MemberType& t, const Value& v) {
    using K = Value::Kind;
    // Only the broad kind is compared: class and library names are not, so a member declared as
    // one class may hold another, as a base type or interface requires. Null fits every type but
    // Primitive.
    switch (t.binaryType) {
        case BinaryType::Primitive:
            return v.kind() == K::Primitive && v.AsPrimitive().type() == t.primitiveType;
        case BinaryType::String:
            return v.kind() == K::Null || v.kind() == K::String;
        case BinaryType::Object:
            return true;
        case BinaryType::SystemClass:
        case BinaryType::Class:
            // An array is allowed because arrays of a class are themselves declared as a class
            // type, with "[]" after the name, as TypeOf does.
            return v.kind() == K::Null || v.kind() == K::Class || v.kind() == K::Array;
        case BinaryType::ObjectArray:
            return v.kind() == K::Null ||
                   (v.kind() == K::Array && v.AsArray().elementType.binaryType == BinaryType::Object);
        case BinaryType::StringArray:
            return v.kind() == K::Null ||
                   (v.kind() == K::Array && v.AsArray().elementType.binaryType == BinaryType::String);
        case BinaryType::PrimitiveArray:
            return v.kind() == K::Null ||
                   (v.kind() == K::Array &&
                    v.AsArray().elementType == MemberType::PrimitiveOf(t.primitiveType));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading

class Parser {
public:
    // The bytes are viewed, not copied, so they must outlive the Parser. A Parser serves one Parse
    // call, since its position, counters and tables are not reset.
    Parser(std::span<const std::uint8_t> data, const ReadOptions& options) : data_(data), options_(options) {}

    Value Parse() {
        if (U8() != kHeader) Fail("the stream does not start with a serialisation header");
        std::int32_t rootId = I32();
        I32();  // header id: not used by this format's readers
        std::int32_t major = I32();
        std::int32_t minor = I32();
        if (major != 1 || minor != 0)
            Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            // The start of the record is kept so that a refusal can report the byte where the
            // record begins instead of the one after its type.
            std::size_t at = pos_;
            std::uint8_t type = U8();
            if (type == kMessageEnd) break;
            if (type == kBinaryLibrary) {
                ReadLibrary();
                continue;
            }
            // The returned reference is dropped: a top-level record matters through its entry in
            // objects_, where the root id or another record's reference finds it.
            ReadReferenceable(type, at);
        }
        if (pos_ != data_.size()) Fail("bytes after the end of the message");
        auto it = objects_.find(rootId);
        if (it == objects_.end()) Fail("the root object " + std::to_string(rootId) + " is missing");
        // Building waits until the whole stream has been scanned, because a reference may name an
        // object whose record comes later.
        return Materialize(rootId, 0);
    }

private:
    // A value as scanned, before references are followed. A NullRun stands for `count` consecutive
    // null elements in one entry, so an array's entry list can be shorter than the array.
    struct RawValue {
        enum class Kind : std::uint8_t { Null, Primitive, Ref, NullRun } kind = Kind::Null;
        Primitive primitive;
        std::int32_t ref = 0;
        std::uint32_t count = 0;  // NullRun
    };
    // A class layout, stored under the id of the object whose record first spelled it out. `names`
    // and `types` run in parallel, and `library` is empty for classes of the system library.
    struct Meta {
        std::string name;
        std::optional<std::string> library;
        std::vector<std::string> names;
        std::vector<MemberType> types;
    };
    // An object as scanned. `text` is used by strings, `metaId` by classes and `elementType` by
    // arrays. For a class, `values` has one entry per member in layout order.
    struct RawObject {
        Value::Kind kind = Value::Kind::String;
        std::string text;
        std::int32_t metaId = 0;
        MemberType elementType;
        std::vector<RawValue> values;
        // True while Materialize is working on this object or something below it; meeting it again
        // in that state means a cycle.
        bool building = false;
    };
    // Where a value record stands, which decides what may appear there: null runs are refused for
    // a Member, and boxed primitives are refused in StringElement and TypedElement slots.
    enum class Slot : std::uint8_t { Member, StringElement, ObjectElement, TypedElement };

    [[noreturn]] void Fail(const std::string& what) const {
        throw FormatError("MS-NRBF: " + what + " (at byte " + std::to_string(pos_) + ")");
    }

    void Need(std::size_t n) const {
        // Written as a subtraction because pos_ does not pass the end, whereas pos_ + n could wrap
        // for a huge n.
        if (data_.size() - pos_ < n) {
            throw FormatError("MS-NRBF: truncated stream (needs " + std::to_string(n) +
                              " more bytes at byte " + std::to_string(pos_) + ")");
        }
    }
    std::uint8_t U8() {
        Need(1);
        return data_[pos_++];
    }
    std::uint64_t LittleEndian(std::size_t n) {
        Need(n);
        std::uint64_t v = 0;
        // Assembling the value by shifts makes the result independent of the host's byte order and
        // of alignment.
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{data_[pos_ + i]} << (8 * i);
        pos_ += n;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndian(4))); }

    std::string LengthPrefixedString() {
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b = U8();
            // Each byte gives seven bits, low group first, so the fifth may add only bits 28 to
            // 30. The mask also covers its continuation bit, so a sixth byte is impossible and the
            // length stays within 2^31 - 1. AC 02 gives 44 + 2 * 128 = 300.
            if (i == 4 && (b & 0xF8) != 0) Fail("string length out of range");
            length |= std::uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // The length is checked against the remaining bytes before the string is built, so a false
        // length cannot cause a large allocation.
        Need(length);
        std::string s(reinterpret_cast<const char*>(data_.data() + pos_), length);
        if (!ValidUtf8(s)) Fail("string is not UTF-8");
        pos_ += length;
        return s;
    }

    // Charges against maxValues while scanning. Declared members, member values, array slots and
    // stored objects all count: a class record that introduces three members costs 3 + 3 + 1 = 7,
    // and a later ClassWithId of the same layout costs 4.
    void Count(std::size_t n = 1) {
        values_ += n;
        if (values_ > options_.maxValues) Fail("too many values");
    }

    // Bounds the native recursion from ReadClass or ReadArray through ReadValueRecord and back.
    // Both call Leave on success; after a throw the depth no longer matters, because the parse is
    // abandoned.
    void Enter() {
        if (++depth_ > options_.maxDepth) Fail("records nested too deeply");
    }
    void Leave() { --depth_; }

    PrimitiveType ReadPrimitiveType() {
        std::uint8_t t = U8();
        if (!ValidPrimitive(t)) Fail("invalid primitive type " + std::to_string(t));
        return static_cast<PrimitiveType>(t);
    }

    Primitive ReadPrimitive(PrimitiveType t) {
        switch (t) {
            case PrimitiveType::Boolean: {
                std::uint8_t b = U8();
                if (b > 1) Fail("invalid boolean");
                return Primitive::Boolean(b != 0);
            }
            case PrimitiveType::Char: {
                // At the end of the data this gives the truncation message; without it the empty
                // view would be reported as an invalid character.
                Need(1);
                // A character takes one to four bytes and its length is known only from its first
                // byte, so up to four are looked at and only the n that belong to it are consumed.
                std::size_t avail = std::min<std::size_t>(4, data_.size() - pos_);
                std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_), avail);
                std::size_t n = Utf8SequenceLength(s);
                if (n == 0) Fail("invalid character");
                pos_ += n;
                return Primitive::Char(DecodeUtf8(s.substr(0, n)));
            }
            case PrimitiveType::Decimal:
                return Primitive::Decimal(LengthPrefixedString());
            default:
                break;
        }
        std::size_t size = FixedSize(t);
        std::uint64_t bits = LittleEndian(size);
        if (IsSignedType(t) && size < 8) {
            std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
            // For an SByte stored as FF the sign bit is 128: 255 ^ 128 is 127, and 127 - 128 wraps
            // to all ones, the 64-bit form of -1. For 05 the two steps cancel and 5 remains. The
            // narrowing getters return the same number either way, and the writer emits the low
            // bytes.
            bits = (bits ^ sign) - sign;  // sign-extend
        }
        return Primitive(t, bits);
    }

    void ReadLibrary() {
        std::int32_t id = I32();
        std::string name = LengthPrefixedString();
        // emplace leaves an existing entry untouched and reports it, so a repeated id is refused
        // instead of replacing the earlier name.
        if (!libraries_.emplace(id, std::move(name)).second)
            Fail("library id " + std::to_string(id) + " used twice");
    }

    // A library has to be declared before the record that names it, since lookups happen during
    // the scan and not afterwards.
    const std::string& Library(std::int32_t id) {
        auto it = libraries_.find(id);
        if (it == libraries_.end()) Fail("unknown library id " + std::to_string(id));
        return it->second;
    }

    std::int32_t NewObjectId() {
        std::int32_t id = I32();
        // Id 0 is refused here, as it is for references in ReadValueRecord. Negative ids are
        // allowed; they mark value types.
        if (id == 0) Fail("object id 0");
        if (objects_.count(id) != 0) Fail("object id " + std::to_string(id) + " used twice");
        return id;
    }

    RawObject& Store(std::int32_t id, RawObject o) {
        Count();
        return objects_.emplace(id, std::move(o)).first->second;
    }

    std::uint32_t Length() {
        std::int32_t n = I32();
        // Lengths are signed in the stream. After this check the unsigned result is at most 2^31 -
        // 1.
        if (n < 0) Fail("negative length");
        return static_cast<std::uint32_t>(n);
    }

    MemberType ReadTypeInfo(BinaryType bt) {
        MemberType t;
        t.binaryType = bt;
        // Reads the extra data that belongs to a binary type. Types in the default branch have
        // none, so nothing is consumed for them; reading a byte there would shift everything that
        // follows.
        switch (bt) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                t.primitiveType = ReadPrimitiveType();
                break;
            case BinaryType::SystemClass:
                t.className = LengthPrefixedString();
                break;
            case BinaryType::Class:
                t.className = LengthPrefixedString();
                t.library = Library(I32());
                break;
            default:
                break;
        }
        return t;
    }

    BinaryType ReadBinaryType() {
        std::uint8_t b = U8();
        if (b > 7) Fail("invalid binary type " + std::to_string(b));
        return static_cast<BinaryType>(b);
    }

    // A record standing where a value is expected. BinaryLibrary records may come first.
    RawValue ReadValueRecord(Slot slot) {
        for (;;) {
            std::size_t at = pos_;
            std::uint8_t type = U8();
            switch (type) {
                case kBinaryLibrary:
                    ReadLibrary();
                    // A library declaration is not a value, so the loop goes on to the record
                    // after it. This matches Emitter, which declares a library directly before the
                    // record that first needs it.
                    continue;
                case kObjectNull:
                    return {};
                case kMemberReference: {
                    RawValue v;
                    v.kind = RawValue::Kind::Ref;
                    v.ref = I32();
                    if (v.ref == 0) Fail("reference to object id 0");
                    return v;
                }
                case kObjectNullMultiple256:
                case kObjectNullMultiple: {
                    // A class member needs exactly one entry. A run here would break the pairing
                    // of values[i] with types[i] that Materialize depends on.
                    if (slot == Slot::Member) Fail("null run outside an array");
                    RawValue v;
                    v.kind = RawValue::Kind::NullRun;
                    v.count = type == kObjectNullMultiple256 ? U8() : Length();
                    // A run of zero would add an entry to the array without filling a slot.
                    if (v.count == 0) Fail("empty null run");
                    return v;
                }
                case kMemberPrimitiveTyped: {
                    if (slot == Slot::StringElement) Fail("primitive in a string array");
                    PrimitiveType t = ReadPrimitiveType();
                    RawValue v;
                    v.kind = RawValue::Kind::Primitive;
                    v.primitive = ReadPrimitive(t);
                    return v;
                }
                default:
                    return ReadReferenceable(type, at);
            }
        }
    }

    // Strings, class records and arrays: stored by id, answered as a reference.
    RawValue ReadReferenceable(std::uint8_t type, std::size_t at) {
        RawValue ref;
        ref.kind = RawValue::Kind::Ref;
        switch (type) {
            case kBinaryObjectString: {
                // The id is taken before the text because that is the order in the stream; the
                // object enters the table once it is complete.
                std::int32_t id = NewObjectId();
                RawObject o;
                o.kind = Value::Kind::String;
                o.text = LengthPrefixedString();
                Store(id, std::move(o));
                ref.ref = id;
                return ref;
            }
            case kClassWithId:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
                ref.ref = ReadClass(type);
                return ref;
            case kBinaryArray:
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString:
                ref.ref = ReadArray(type);
                return ref;
            case kSystemClassWithMembers:
            case kClassWithMembers:
                // Moves back to the record's type byte so that the message gives the position of
                // the record itself. Nothing resumes from here, as Fail throws.
                pos_ = at;
                Fail("class records without member types are not supported");
            default:
                pos_ = at;
                Fail("unexpected record type " + std::to_string(type));
        }
    }

    std::int32_t ReadClass(std::uint8_t type) {
        Enter();
        std::int32_t id = NewObjectId();
        std::int32_t metaId = id;
        if (type == kClassWithId) {
            // A ClassWithId record has no names or types of its own: it borrows the layout of an
            // earlier object, so that layout must already be known.
            metaId = I32();
            if (metas_.count(metaId) == 0)
                Fail("ClassWithId refers to unknown class metadata " + std::to_string(metaId));
        } else {
            Meta meta;
            meta.name = LengthPrefixedString();
            std::int32_t count = I32();
            if (count < 0) Fail("negative member count");
            // Every member costs at least one byte of names and one of types.
            if (static_cast<std::size_t>(count) > (data_.size() - pos_) / 2)
                Fail("member count beyond the stream");
            Count(static_cast<std::size_t>(count));
            meta.names.reserve(static_cast<std::size_t>(count));
            for (std::int32_t i = 0; i < count; ++i) meta.names.push_back(LengthPrefixedString());
            std::vector<BinaryType> bts;
            bts.reserve(meta.names.size());
            // The stream holds all names, then all binary types, then the extra data of each type,
            // and last the library id. The loops therefore cannot be merged.
            for (std::int32_t i = 0; i < count; ++i) bts.push_back(ReadBinaryType());
            for (BinaryType bt : bts) meta.types.push_back(ReadTypeInfo(bt));
            if (type == kClassWithMembersAndTypes) meta.library = Library(I32());
            // The layout is registered before the member values are read, so a value nested in
            // this record may already refer to it by id.
            metas_.emplace(id, std::move(meta));
        }
        // Nested records may add layouts to metas_ while this reference is in use. That works
        // because std::unordered_map keeps references to its elements valid when it rehashes; a
        // container that moves its elements would leave it dangling.
        const Meta& meta = metas_.at(metaId);
        RawObject o;
        o.kind = Value::Kind::Class;
        o.metaId = metaId;
        Count(meta.types.size());
        o.values.reserve(meta.types.size());
        for (const MemberType& t : meta.types) {
            // A member declared primitive is stored as bare bytes with no record type in front, so
            // it must not go through ReadValueRecord.
            if (t.binaryType == BinaryType::Primitive) {
                RawValue v;
                v.kind = RawValue::Kind::Primitive;
                v.primitive = ReadPrimitive(t.primitiveType);
                o.values.push_back(std::move(v));
            } else {
                o.values.push_back(ReadValueRecord(Slot::Member));
            }
        }
        Store(id, std::move(o));
        Leave();
        return id;
    }

    std::int32_t ReadArray(std::uint8_t type) {
        Enter();
        std::int32_t id = NewObjectId();
        RawObject o;
        o.kind = Value::Kind::Array;
        std::uint32_t length = 0;
        if (type == kBinaryArray) {
            std::uint8_t shape = U8();
            std::int32_t rank = I32();
            if ((shape != kArraySingle && shape != kArrayJagged) || rank != 1)
                Fail("only single-dimension arrays are supported");
            length = Length();
            o.elementType = ReadTypeInfo(ReadBinaryType());
        } else {
            length = Length();
            if (type == kArraySinglePrimitive)
                o.elementType = MemberType::PrimitiveOf(ReadPrimitiveType());
            else if (type == kArraySingleString)
                o.elementType = MemberType::String();
            else
                o.elementType = MemberType::Object();
        }
        bool primitive = o.elementType.binaryType == BinaryType::Primitive;
        if (primitive) {
            // Caps the length by the bytes left, dividing so that nothing can overflow: with 100
            // bytes left an array of Double may have at most 12 elements. Char and Decimal take at
            // least one byte each, hence the minimum of 1.
            std::size_t size = std::max<std::size_t>(1, FixedSize(o.elementType.primitiveType));
            if (length > (data_.size() - pos_) / size) Fail("array length beyond the stream");
        }
        // Every slot is charged up front, including those later covered by a null run. A run of a
        // few bytes can stand for a great many elements, so the stream's size alone does not limit
        // them.
        Count(length);
        // Each entry takes at least one byte of the stream, so more entries than remaining bytes
        // cannot occur, however large the length claims to be.
        o.values.reserve(std::min<std::size_t>(length, data_.size() - pos_));
        Slot slot = type == kArraySingleString                       ? Slot::StringElement
                    : o.elementType.binaryType == BinaryType::Object ? Slot::ObjectElement
                                                                     : Slot::TypedElement;
        std::uint32_t filled = 0;
        while (filled < length) {
            if (primitive) {
                RawValue v;
                v.kind = RawValue::Kind::Primitive;
                v.primitive = ReadPrimitive(o.elementType.primitiveType);
                o.values.push_back(std::move(v));
                ++filled;
                continue;
            }
            RawValue v = ReadValueRecord(slot);
            if (v.kind == RawValue::Kind::Primitive && slot != Slot::ObjectElement)
                Fail("boxed primitive in a typed array");
            if (v.kind == RawValue::Kind::NullRun) {
                // Compared with the free slots so that the addition below cannot overshoot: with 8
                // slots and 5 filled, a run of 3 fits and a run of 4 is refused.
                if (v.count > length - filled) Fail("null run past the end of the array");
                filled += v.count;
                o.values.push_back(v);
            } else {
                o.values.push_back(std::move(v));
                ++filled;
            }
        }
        Store(id, std::move(o));
        Leave();
        return id;
    }

    // Builds the tree below an object, copying shared objects; refuses cycles.
    Value Materialize(std::int32_t id, std::size_t depth) {
        // Reference depth is limited separately from record nesting: a stream of flat records can
        // still form a long chain through its references, and each link is one more level of
        // recursion here.
        if (depth > options_.maxDepth) Fail("references nested too deeply");
        auto it = objects_.find(id);
        if (it == objects_.end()) Fail("reference to missing object " + std::to_string(id));
        RawObject& o = it->second;
        if (o.building) Fail("cyclic reference to object " + std::to_string(id));
        // An object is charged each time it is built, not once. Sharing multiplies: ten references
        // to an array of ten references to one string make a hundred copies of that string from
        // few bytes.
        Built();
        switch (o.kind) {
            case Value::Kind::String:
                // Text has its own limit because a long string counts as one value however often
                // it is copied into the tree.
                textBytes_ += o.text.size();
                if (textBytes_ > options_.maxTextBytes) Fail("too much text once references are resolved");
                return Value::String(o.text);
            case Value::Kind::Class: {
                o.building = true;
                const Meta& meta = metas_.at(o.metaId);
                ClassObject c(meta.name, meta.library);
                // Value types are told apart by the sign of their id alone, the same convention
                // Emitter follows when it writes them.
                c.valueType = id < 0;
                c.members.reserve(meta.types.size());
                for (std::size_t i = 0; i < meta.types.size(); ++i) {
                    Value v = Resolve(o.values[i], depth);
                    // Types are checked here and not during the scan, because the kind of a
                    // referenced object may not be known until its record has been read.
                    if (!Fits(meta.types[i], v)) {
                        Fail("member \"" + meta.names[i] + "\" of " + meta.name + " holds " +
                             std::string(KindName(v.kind())) + ", which its declared type does not allow");
                    }
                    c.members.push_back(Member{meta.names[i], meta.types[i], std::move(v)});
                }
                // Clearing the flag lets a second reference to the same finished object build
                // another copy; left set, plain sharing would be refused as a cycle.
                o.building = false;
                return Value(std::move(c));
            }
            case Value::Kind::Array: {
                o.building = true;
                Array a;
                a.elementType = o.elementType;
                for (const RawValue& rv : o.values) {
                    if (rv.kind == RawValue::Kind::NullRun) {
                        for (std::uint32_t i = 0; i < rv.count; ++i) {
                            // Expands a run back into single nulls, charging each one before it is
                            // appended so that the limit takes effect in the middle of a run.
                            Built();
                            a.elements.emplace_back();
                        }
                        continue;
                    }
                    Value v = Resolve(rv, depth);
                    if (!Fits(a.elementType, v))
                        Fail("array element holds " + std::string(KindName(v.kind())) +
                             ", which the element type does not allow");
                    a.elements.push_back(std::move(v));
                }
                o.building = false;
                return Value(std::move(a));
            }
            default:
                break;
        }
        Fail("internal: unknown object kind");
    }

    void Built() {
        if (++built_ > options_.maxValues) Fail("too many values once references are resolved");
    }

    // Turns one scanned entry into a value. Primitives and nulls are charged here, while a
    // reference is charged by Materialize, so nothing counts twice. Array handles null runs before
    // calling this.
    Value Resolve(const RawValue& rv, std::size_t depth) {
        switch (rv.kind) {
            case RawValue::Kind::Primitive:
                Built();
                return Value(rv.primitive);
            case RawValue::Kind::Ref:
                return Materialize(rv.ref, depth + 1);
            default:
                Built();
                return Value();
        }
    }

    // pos_ and depth_ follow the scan, values_ counts what it stores, and built_ and textBytes_
    // count what the tree costs once references are copied out. The three maps are filled by the
    // scan and looked up while building.
    std::span<const std::uint8_t> data_;
    ReadOptions options_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    std::size_t values_ = 0;
    std::size_t built_ = 0;
    std::size_t textBytes_ = 0;
    std::unordered_map<std::int32_t, std::string> libraries_;
    std::unordered_map<std::int32_t, Meta> metas_;
    std::unordered_map<std::int32_t, RawObject> objects_;
};

// ---------------------------------------------------------------------------------------------
// Writing

[[noreturn]] void Invalid(const std::string& what) {
    throw std::invalid_argument("MS-NRBF writer: " + what);
}

// Writes one tree. Queue entries point into that tree, so it must stay alive and unchanged until
// Run returns.
class Emitter {
public:
    Bytes Run(const Value& root) {
        if (root.kind() != Value::Kind::String && root.kind() != Value::Kind::Class &&
            root.kind() != Value::Kind::Array) {
            Invalid("the root must be a string, a class object or an array");
        }
        // Ids start at 1, so the root is object 1, or -1 for a value type.
        std::int32_t rootId = nextId_++;
        // A value-type root keeps the negative id it was read with, so it reads back as one.
        if (root.kind() == Value::Kind::Class && root.AsClass().valueType) rootId = -rootId;
        U8(kHeader);
        I32(rootId);
        I32(-1);
        I32(1);
        I32(0);
        Object(root, rootId);
        while (!queue_.empty()) {
            // The pair is copied out before pop_front destroys it. Object may append more entries,
            // so the loop ends once no object has left a reference unwritten. Objects come out
            // breadth first, in the order they were referenced.
            auto [value, id] = queue_.front();
            queue_.pop_front();
            Object(*value, id);
        }
        U8(kMessageEnd);
        // A member is not moved implicitly on return; without the move the whole output would be
        // copied. It leaves the Emitter spent.
        return std::move(out_);
    }

private:
    // A class layout as one text: name, library and each member's name and type, each part
    // length-prefixed so that no two layouts share a key.
    static std::string LayoutKey(const ClassObject& c) {
        std::string key;
        auto part = [&key](std::string_view p) {
            key += std::to_string(p.size());
            key += ':';
            key += p;
        };
        part(c.name);
        // The prefix keeps a class without a library apart from one whose library is itself called
        // "S", which gives "LS".
        part(c.library ? "L" + *c.library : "S");
        for (const Member& m : c.members) {
            part(m.name);
            // These are single bytes of fixed width, so they need no length in front to stay
            // unambiguous.
            key += static_cast<char>(m.type.binaryType);
            key += static_cast<char>(m.type.primitiveType);
            part(m.type.className);
            part(m.type.library);
        }
        return key;
    }

    void U8(std::uint8_t v) { out_.push_back(v); }
    void LittleEndian(std::uint64_t v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { LittleEndian(static_cast<std::uint32_t>(v), 4); }
    void Text(std::string_view s) {
        if (!ValidUtf8(s)) Invalid("text is not UTF-8");
        // The same upper limit the reader accepts for a string length.
        if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            Invalid("text too long");
        auto n = static_cast<std::uint32_t>(s.size());
        // Seven bits per byte, low group first, with the top bit set while more follow: 300
        // becomes AC 02. The test at the end makes empty text produce one zero byte.
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n != 0 ? (b | 0x80) : b);
        } while (n != 0);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    void PrimitiveBytes(const Primitive& p) {
        switch (p.type()) {
            case PrimitiveType::Char: {
                char32_t cp = p.AsChar();
                // Refuses what the reader would reject, so a Char that is written can be read
                // back.
                if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Invalid("invalid character");
                std::string s = EncodeUtf8(cp);
                out_.insert(out_.end(), s.begin(), s.end());
                return;
            }
            case PrimitiveType::Decimal:
                Text(p.decimalText());
                return;
            case PrimitiveType::Boolean:
                // Reduced to 0 or 1 because the reader refuses any other byte for a Boolean.
                U8(p.bits() != 0 ? 1 : 0);
                return;
            default:
                // Only the low bytes are written. A 64-bit -1 held as an Int16 becomes FF FF,
                // which the reader sign-extends to the same value.
                LittleEndian(p.bits(), FixedSize(p.type()));
                return;
        }
    }

    // Objects and libraries draw from the same counter. Stopping at the maximum keeps the
    // increment from overflowing.
    std::int32_t NewId() {
        if (nextId_ == std::numeric_limits<std::int32_t>::max()) Invalid("too many objects");
        return nextId_++;
    }

    // On first use this writes a BinaryLibrary record straight into the output, so it may be
    // called only between records. Called in the middle of one, it would split that record in two.
    std::int32_t LibraryId(const std::string& name) {
        auto it = libraries_.find(name);
        if (it != libraries_.end()) return it->second;
        std::int32_t id = NewId();
        libraries_.emplace(name, id);
        U8(kBinaryLibrary);
        I32(id);
        Text(name);
        return id;
    }

    void DeclareLibraries(const MemberType& t) {
        if (t.binaryType == BinaryType::Class) LibraryId(t.library);
    }

    void TypeInfo(const MemberType& t) {
        switch (t.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                U8(static_cast<std::uint8_t>(t.primitiveType));
                break;
            case BinaryType::SystemClass:
                Text(t.className);
                break;
            case BinaryType::Class:
                Text(t.className);
                // Uses at() because the record has already begun and no library can be declared
                // now; DeclareLibraries must have run for this type beforehand.
                I32(libraries_.at(t.library));
                break;
            default:
                break;
        }
    }

    void Object(const Value& v, std::int32_t id) {
        switch (v.kind()) {
            case Value::Kind::String:
                U8(kBinaryObjectString);
                I32(id);
                Text(v.AsString());
                return;
            case Value::Kind::Class:
                ClassRecord(v.AsClass(), id);
                return;
            case Value::Kind::Array:
                ArrayRecord(v.AsArray(), id);
                return;
            default:
                Invalid("only strings, classes and arrays are objects");
        }
    }

    void ClassRecord(const ClassObject& c, std::int32_t id) {
        std::string key = LayoutKey(c);
        // All libraries this record will name are declared before its type byte is written. This
        // happens even when the layout turns out to be known; then they were declared earlier and
        // nothing is emitted.
        if (c.library) LibraryId(*c.library);
        for (const Member& m : c.members) DeclareLibraries(m.type);
        auto known = metas_.find(key);
        if (known != metas_.end()) {
            U8(kClassWithId);
            I32(id);
            I32(known->second);
        } else {
            // Registered before the members are written, so a value type of the same layout nested
            // inside can refer back to this id. The reader registers layouts at the same point.
            metas_.emplace(key, id);
            U8(c.library ? kClassWithMembersAndTypes : kSystemClassWithMembersAndTypes);
            I32(id);
            Text(c.name);
            I32(static_cast<std::int32_t>(c.members.size()));
            // Names, binary types, extra type data and library id go out in separate passes
            // because ReadClass expects them grouped that way.
            for (const Member& m : c.members) Text(m.name);
            for (const Member& m : c.members) U8(static_cast<std::uint8_t>(m.type.binaryType));
            for (const Member& m : c.members) TypeInfo(m.type);
            if (c.library) I32(libraries_.at(*c.library));
        }
        for (const Member& m : c.members) {
            // A check while writing, since Add with an explicit type stores any value without
            // comparing the two.
            if (!Fits(m.type, m.value))
                Invalid("member \"" + m.name + "\" of " + c.name + " does not fit its declared type");
            MemberValue(m.type, m.value);
        }
    }

    void MemberValue(const MemberType& t, const Value& v) {
        switch (v.kind()) {
            case Value::Kind::Null:
                U8(kObjectNull);
                return;
            case Value::Kind::Primitive:
                // A member or element declared as Object does not say which primitive it holds, so
                // the type goes in front of the bytes. A declared primitive is written bare, as
                // ReadClass expects.
                if (t.binaryType != BinaryType::Primitive) {
                    U8(kMemberPrimitiveTyped);
                    U8(static_cast<std::uint8_t>(v.AsPrimitive().type()));
                }
                PrimitiveBytes(v.AsPrimitive());
                return;
            case Value::Kind::String:
                U8(kBinaryObjectString);
                // Each string gets a new id and is written in full where it stands; equal strings
                // are not shared.
                I32(NewId());
                Text(v.AsString());
                return;
            case Value::Kind::Class:
                if (v.AsClass().valueType) {
                    // The platform numbers a value type from the same counter, negated.
                    ClassRecord(v.AsClass(), -NewId());
                    return;
                }
                [[fallthrough]];
            default: {
                // Only the reference is written here; the object follows later from the queue.
                // Deep trees of ordinary objects therefore do not deepen the recursion, while
                // nested value types do.
                std::int32_t id = NewId();
                U8(kMemberReference);
                I32(id);
                // Stores the address of the value inside the caller's tree, which is why the
                // parameter has to be a reference all the way down.
                queue_.emplace_back(&v, id);
                return;
            }
        }
    }

    void ArrayRecord(const Array& a, std::int32_t id) {
        const MemberType& t = a.elementType;
        if (a.elements.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            Invalid("array too long");
        auto length = static_cast<std::int32_t>(a.elements.size());
        switch (t.binaryType) {
            case BinaryType::Primitive:
                U8(kArraySinglePrimitive);
                I32(id);
                I32(length);
                U8(static_cast<std::uint8_t>(t.primitiveType));
                for (const Value& e : a.elements) {
                    // A null is caught here as well: primitive arrays have no records for their
                    // elements and so no way to express one.
                    if (!Fits(t, e)) Invalid("primitive array element of another type");
                    PrimitiveBytes(e.AsPrimitive());
                }
                return;
            case BinaryType::String:
                U8(kArraySingleString);
                I32(id);
                I32(length);
                break;
            case BinaryType::Object:
                U8(kArraySingleObject);
                I32(id);
                I32(length);
                break;
            default:
                // Must come before the type byte of the array, as it may emit library records of
                // its own.
                DeclareLibraries(t);
                U8(kBinaryArray);
                I32(id);
                U8(kArraySingle);
                I32(1);
                I32(length);
                U8(static_cast<std::uint8_t>(t.binaryType));
                TypeInfo(t);
                break;
        }
        std::size_t i = 0;
        while (i < a.elements.size()) {
            const Value& e = a.elements[i];
            // Nulls skip the Fits check below, since each element type that reaches this loop
            // allows them.
            if (e.IsNull()) {
                // Joins neighbouring nulls into the shortest record: one null takes 1 byte, a run
                // of 2 to 255 takes 2, and longer runs take 5. Five strings in eight slots end
                // with a single run of 3.
                std::size_t run = 1;
                while (i + run < a.elements.size() && a.elements[i + run].IsNull()) ++run;
                if (run == 1) {
                    U8(kObjectNull);
                } else if (run < 256) {
                    U8(kObjectNullMultiple256);
                    U8(static_cast<std::uint8_t>(run));
                } else {
                    U8(kObjectNullMultiple);
                    I32(static_cast<std::int32_t>(run));
                }
                i += run;
                continue;
            }
            if (!Fits(t, e)) Invalid("array element does not fit the element type");
            MemberValue(t, e);
            ++i;
        }
    }

    Bytes out_;
    std::int32_t nextId_ = 1;
    // Library name to its id, filled as libraries are declared.
    std::map<std::string, std::int32_t> libraries_;
    // Layout key to the id of the first object written with that layout, which later ClassWithId
    // records name.
    std::map<std::string, std::int32_t> metas_;
    std::deque<std::pair<const Value*, std::int32_t>> queue_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Primitive

Primitive Primitive::Decimal(std::string text) {
    // The text is kept as given, without parsing it, so a scale such as that of "1.50" survives a
    // round trip.
    return {PrimitiveType::Decimal, 0, std::move(text)};
}
Primitive Primitive::Double(double v) {
    // Keeps the exact bit pattern, so negative zero and the payload of a NaN are preserved.
    return {PrimitiveType::Double, std::bit_cast<std::uint64_t>(v)};
}
Primitive Primitive::Single(float v) {
    return {PrimitiveType::Single, std::bit_cast<std::uint32_t>(v)};
}

// The getters demand the exact type and do not convert: AsInt32 on an Int16 throws even though the
// number would fit. FormatError is used because a stored type that differs from the expected one
// points to the data.
void Primitive::Expect(PrimitiveType t) const {
    if (type_ != t) {
        throw FormatError("MS-NRBF: expected primitive type " + std::to_string(static_cast<int>(t)) +
                          ", found " + std::to_string(static_cast<int>(type_)));
    }
}

bool Primitive::AsBoolean() const {
    Expect(PrimitiveType::Boolean);
    return bits_ != 0;
}
std::uint8_t Primitive::AsByte() const {
    Expect(PrimitiveType::Byte);
    return static_cast<std::uint8_t>(bits_);
}
char32_t Primitive::AsChar() const {
    Expect(PrimitiveType::Char);
    return static_cast<char32_t>(bits_);
}
double Primitive::AsDouble() const {
    Expect(PrimitiveType::Double);
    return std::bit_cast<double>(bits_);
}
std::int16_t Primitive::AsInt16() const {
    Expect(PrimitiveType::Int16);
    return static_cast<std::int16_t>(bits_);
}
std::int32_t Primitive::AsInt32() const {
    Expect(PrimitiveType::Int32);
    return static_cast<std::int32_t>(bits_);
}
std::int64_t Primitive::AsInt64() const {
    Expect(PrimitiveType::Int64);
    return static_cast<std::int64_t>(bits_);
}
std::int8_t Primitive::AsSByte() const {
    Expect(PrimitiveType::SByte);
    return static_cast<std::int8_t>(bits_);
}
float Primitive::AsSingle() const {
    Expect(PrimitiveType::Single);
    // Single puts its 32 bits in the low half, so the value is narrowed first; bit_cast needs both
    // sides to have the same size.
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits_));
}
std::uint16_t Primitive::AsUInt16() const {
    Expect(PrimitiveType::UInt16);
    return static_cast<std::uint16_t>(bits_);
}
std::uint32_t Primitive::AsUInt32() const {
    Expect(PrimitiveType::UInt32);
    return static_cast<std::uint32_t>(bits_);
}
std::uint64_t Primitive::AsUInt64() const {
    Expect(PrimitiveType::UInt64);
    return bits_;
}

// ---------------------------------------------------------------------------------------------
// Value

Value::Value() = default;
Value::Value(Primitive p) : v_(std::move(p)) {}
Value::Value(ClassObject c) : v_(Box<ClassObject>(std::move(c))) {}
Value::Value(Array a) : v_(Box<Array>(std::move(a))) {}
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

Value Value::String(std::string text) {
    Value v;
    v.v_ = std::move(text);
    return v;
}

Value Value::OptionalString(const std::optional<std::string>& text) {
    return text ? String(*text) : Value();
}

Value::Kind Value::kind() const {
    // The variant's alternatives must stand in the same order as the enumerators of Kind.
    // Reordering either one alone would make values report the wrong kind.
    return static_cast<Kind>(v_.index());
}

namespace {
// Being noreturn, it can end each of the As functions below without a return statement after it.
[[noreturn]] void WrongKind(Value::Kind want, Value::Kind have) {
    throw FormatError("MS-NRBF: expected " + std::string(KindName(want)) + ", found " +
                      std::string(KindName(have)));
}
}  // namespace

const Primitive& Value::AsPrimitive() const {
    if (auto* p = std::get_if<Primitive>(&v_)) return *p;
    WrongKind(Kind::Primitive, kind());
}
const std::string& Value::AsString() const {
    if (auto* p = std::get_if<std::string>(&v_)) return *p;
    WrongKind(Kind::String, kind());
}
std::optional<std::string> Value::AsOptionalString() const {
    // Only null becomes nullopt; an empty string stays a string, and any other kind throws.
    if (IsNull()) return std::nullopt;
    return AsString();
}
const ClassObject& Value::AsClass() const {
    if (auto* p = std::get_if<Box<ClassObject>>(&v_)) return **p;
    WrongKind(Kind::Class, kind());
}
ClassObject& Value::AsClass() {
    if (auto* p = std::get_if<Box<ClassObject>>(&v_)) return **p;
    WrongKind(Kind::Class, kind());
}
const Array& Value::AsArray() const {
    if (auto* p = std::get_if<Box<Array>>(&v_)) return **p;
    WrongKind(Kind::Array, kind());
}
Array& Value::AsArray() {
    if (auto* p = std::get_if<Box<Array>>(&v_)) return **p;
    WrongKind(Kind::Array, kind());
}

bool operator==(const Value& a, const Value& b) {
    // Values of different kinds are unequal, since std::variant compares which alternative is held
    // before comparing the contents.
    return a.v_ == b.v_;
}

// ---------------------------------------------------------------------------------------------
// ClassObject

ClassObject& ClassObject::Add(std::string memberName, Value value) {
    // The type is taken before the value is moved from. A null value has no type to derive and
    // throws here, leaving the members unchanged; use the overload with an explicit type for it.
    MemberType t = TypeOf(value);
    members.push_back(Member{std::move(memberName), std::move(t), std::move(value)});
    return *this;
}

ClassObject& ClassObject::Add(std::string memberName, MemberType type, Value value) {
    members.push_back(Member{std::move(memberName), std::move(type), std::move(value)});
    return *this;
}

// Searches in order, so the first of several members with the same name is found. The pointer
// leads into the members vector and may dangle after another Add.
const Member* ClassObject::Find(std::string_view memberName) const {
    for (const Member& m : members) {
        if (m.name == memberName) return &m;
    }
    return nullptr;
}

const Value& ClassObject::Get(std::string_view memberName) const {
    if (const Member* m = Find(memberName)) return m->value;
    // A missing member counts as damaged data, so a reader can ask for what it needs without
    // checking first.
    throw FormatError("MS-NRBF: " + name + " has no member \"" + std::string(memberName) + "\"");
}

MemberType TypeOf(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Primitive:
            return MemberType::PrimitiveOf(value.AsPrimitive().type());
        case Value::Kind::String:
            return MemberType::String();
        case Value::Kind::Class: {
            const ClassObject& c = value.AsClass();
            // A class without a library belongs to the system library, which has its own binary
            // type with no library id.
            return c.library ? MemberType::Class(c.name, *c.library) : MemberType::SystemClass(c.name);
        }
        case Value::Kind::Array: {
            const MemberType& e = value.AsArray().elementType;
            switch (e.binaryType) {
                case BinaryType::Primitive:
                    return MemberType::PrimitiveArrayOf(e.primitiveType);
                case BinaryType::String:
                    return MemberType::StringArray();
                case BinaryType::Object:
                    return MemberType::ObjectArray();
                case BinaryType::Class:
                    // An array of a class is declared under the element's name plus "[]" in the
                    // same library, so elements of class "A.B" give "A.B[]".
                    return MemberType::Class(e.className + "[]", e.library);
                case BinaryType::SystemClass:
                    return MemberType::SystemClass(e.className + "[]");
                default:
                    return MemberType::ObjectArray();
            }
        }
        case Value::Kind::Null:
            break;
    }
    throw std::invalid_argument("MS-NRBF: the type of a null member must be given");
}

Value Read(std::span<const std::uint8_t> bytes, const ReadOptions& options) {
    // A new Parser for each call, so no ids, layouts or counters carry over from one stream to the
    // next.
    Parser parser(bytes, options);
    return parser.Parse();
}

Bytes Write(const Value& root) {
    Emitter emitter;
    return emitter.Run(root);
}

}  // namespace platform::nrbf
