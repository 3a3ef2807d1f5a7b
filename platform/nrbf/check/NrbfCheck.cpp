// Our side of scripts/nrbf-check.sh: writes each table entry with our writer ("write DIR"), reads
// the files in DIR with our readers and compares them with the table ("read DIR"), or prints a
// file as a C++ byte array for a test fixture ("hex FILE"). The table matches
// scripts/nrbf-check/Check.cs entry by entry.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/nrbf/Collections.h"
#include "platform/nrbf/tests/AbTestSample.h"

namespace {

using namespace platform::nrbf;
using testing::AbTestValue;
using testing::kAbClass;
using testing::kAbLibrary;

const std::string kGameLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

Value AbTests() {
    return MakeStringDictionary(DictionaryValueType::Class(kAbClass, kAbLibrary),
                                {{"pad_color", AbTestValue("pad_color", "A", false)},
                                 {"tutorial", AbTestValue("tutorial", "B", true)}});
}

// MakeStringList takes strings and has no way to pass a null, so the list is built with a
// placeholder at index 1 that is then overwritten. The result holds a, null, b and still has three
// elements.
Value ListWithNull() {
    Value list = MakeStringList({"a", "", "b"});
    // Relies on the items array being the first member of the list class; AsArray throws
    // FormatError if another kind of value sits there.
    list.AsClass().members[0].value.AsArray().elements[1] = Value();
    return list;
}

// The counters get their member types from their values, while the string member declares its
// type. The -2 exercises the sign: Primitive keeps it widened to 64 bits as 0xFFFFFFFFFFFFFFFE.
Value Statistics() {
    ClassObject c("Rating.StatisticPersistence", kGameLibrary);
    c.Add("AppLaunches", Primitive::Int32(3));
    c.Add("TotalNumberOfGames", Primitive::Int32(7));
    c.Add("NbSamplePackLoaded", Primitive::Int32(-2));
    c.Add("LastLaunchAppVersion", MemberType::String(), Value::String("1.4.0"));
    return Value(std::move(c));
}

// The name is the file stem used by both WriteAll and ReadAll, so renaming an entry also changes
// which file is looked for. The function builds a fresh tree on each call, so no entry can alter
// another's data.
struct Entry {
    const char* name;
    std::function<Value()> make;
};

// Our writer cannot share one string object between a key and its value, so the shared-key file
// of the platform is written here with separate strings; it reads back the same.
const std::vector<Entry> kTable = {
    {"string-root", [] { return Value::String("0f8fad5b-d9cb-469f-a165-70867728950e"); }},
    {"string-list-empty", [] { return MakeStringList({}); }},
    {"string-list", [] { return MakeStringList({"Devevuz"}); }},
    {"string-list-five",
     [] {
         return MakeStringList({"p1", "p2", "p3", "p4", "p5"});
     }},
    {"string-list-null-item", ListWithNull},
    {"float-dictionary",
     [] {
         // These three fractions are exact in binary, so they print as 0.5, 0.75 and 1.
         return MakeStringDictionary(DictionaryValueType::Primitive(PrimitiveType::Single),
                                     {{"lesson1", Primitive::Single(0.5f)},
                                      {"lesson2", Primitive::Single(0.75f)},
                                      {"lesson3", Primitive::Single(1.0f)}});
     }},
    {"int-dictionary",
     [] {
         return MakeStringDictionary(DictionaryValueType::Primitive(PrimitiveType::Int32),
                                     {{"l1", Primitive::Int32(3)}, {"l2", Primitive::Int32(-1)}});
     }},
    {"abtest-dictionary-empty",
     [] { return MakeStringDictionary(DictionaryValueType::Class(kAbClass, kAbLibrary), {}); }},
    {"abtest-dictionary", AbTests},
    {"abtest-dictionary-shared-keys", AbTests},
    {"statistics", Statistics},
};

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Declared ahead because DescribeClass and DescribeValue call each other: members and dictionary
// values can themselves be classes.
std::string DescribeValue(const Value& v);

// Turns a class into the text that ReadAll compares, picking the layout by class name; the table's
// statistics become Statistics(3,7,-2,"1.4.0"). Members are fetched by name, so their order
// doesn't matter, and a missing one throws FormatError. Libraries and declared member types are
// left out of the text, so a difference there doesn't show up here.
std::string DescribeClass(const ClassObject& c) {
    auto member = [&c](const char* name) { return DescribeValue(c.Get(name)); };
    if (c.name == kAbClass)
        return "AbTestValue(" + member("key") + "," + member("variation") + "," + member("local") + ")";
    if (c.name == "Rating.StatisticPersistence") {
        return "Statistics(" + member("AppLaunches") + "," + member("TotalNumberOfGames") + "," +
               member("NbSamplePackLoaded") + "," + member("LastLaunchAppVersion") + ")";
    }
    // Matched by prefix because the full name of a generic class goes on with its type arguments.
    if (c.name.starts_with("System.Collections.Generic.List`1")) {
        std::string out = "[";
        // The opening bracket already makes the text one character long, so a comma is added only
        // from the second item on: [ then ["a" then ["a","b".
        for (const std::string& item : ReadStringList(Value(c)))
            out += (out.size() > 1 ? "," : "") + Quoted(item);
        return out + "]";
    }
    if (c.name.starts_with("System.Collections.Generic.Dictionary`2")) {
        std::string out = "{";
        // Pairs are printed in the order the reader returns them, with no sorting here, so the
        // order of entries is part of the comparison.
        for (const auto& [key, value] : ReadStringDictionary(Value(c))) {
            out += (out.size() > 1 ? "," : "") + Quoted(key) + ":" + DescribeValue(value);
        }
        return out + "}";
    }
    // Only the name is shown, so a table entry with a new class needs its own branch above before
    // its contents count in the comparison.
    return "?" + c.name;
}

std::string DescribePrimitive(const Primitive& p) {
    char buffer[32];
    switch (p.type()) {
        case PrimitiveType::Boolean:
            return p.AsBoolean() ? "true" : "false";
        case PrimitiveType::Int32:
            return std::to_string(p.AsInt32());
        case PrimitiveType::Single: {
            // Without a format or precision, to_chars gives the shortest text that reads back to
            // the same float, whatever the locale. It writes no terminating zero, hence the string
            // built up to the end pointer.
            auto end = std::to_chars(buffer, buffer + sizeof buffer, p.AsSingle()).ptr;
            return std::string(buffer, end);
        }
        default:
            // The value is not shown, so other primitive types need a case here before a table
            // entry can rely on them.
            return "?primitive";
    }
}

std::string DescribeValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::String:
            return Quoted(v.AsString());
        case Value::Kind::Primitive:
            return DescribePrimitive(v.AsPrimitive());
        case Value::Kind::Class:
            return DescribeClass(v.AsClass());
        case Value::Kind::Array:
            return "?array";
    }
    return "?";
}

// An empty optional means the file could not be opened; a file of zero bytes gives an empty
// vector, which Read then rejects as truncated.
std::optional<Bytes> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Stream buffer iterators take the bytes raw, whereas formatted extraction would skip
    // whitespace bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Stops at the first file that fails, leaving those already written in place. The folder has to
// exist, since ofstream does not create it.
int WriteAll(const std::string& dir) {
    for (const Entry& e : kTable) {
        Bytes bytes = Write(e.make());
        std::ofstream out(dir + "/" + e.name + ".bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open also leaves the stream in a failed state and makes the write a no-op, so
        // one test covers both.
        if (!out) {
            std::cerr << "cannot write " << dir << "/" << e.name << ".bin\n";
            return 1;
        }
    }
    return 0;
}

// Carries on after a mismatch so that one run reports the whole table, then returns 1 if any entry
// failed.
int ReadAll(const std::string& dir) {
    int failures = 0;
    for (const Entry& e : kTable) {
        // The expected text comes from the in-memory tree through the same describe code as the
        // file's, so both sides share one notation. It is built outside the try block, which
        // covers loading, parsing and describing the file.
        std::string want = DescribeValue(e.make());
        std::string got;
        try {
            auto bytes = Load(dir + "/" + e.name + ".bin");
            got = bytes ? DescribeValue(Read(*bytes)) : "error: missing file";
        } catch (const std::exception& ex) {
            // A read error becomes the result text, which matches no expected text, so the entry
            // is reported as failed and the loop goes on.
            got = std::string("error: ") + ex.what();
        }
        bool ok = got == want;
        failures += ok ? 0 : 1;
        std::cout << e.name << ": " << (ok ? "ok " + got : "FAIL got " + got + ", want " + want) << "\n";
    }
    return failures == 0 ? 0 : 1;
}

int Hex(const std::string& path) {
    auto bytes = Load(path);
    if (!bytes) {
        std::cerr << "cannot read " << path << "\n";
        return 1;
    }
    std::printf("const Bytes kBytes = {");
    for (std::size_t i = 0; i < bytes->size(); ++i)
        std::printf("%s0x%02X", i % 16 == 0 ? "\n    " : " ", (*bytes)[i]);
    std::printf("};\n");
    return 0;
}

}  // namespace

// Exit status 0 means success, 1 that a file could not be handled or did not match, and 2 wrong
// usage, so a calling script can tell them apart.
int main(int argc, char** argv) {
    std::string command = argc == 3 ? argv[1] : "";
    if (command == "write") return WriteAll(argv[2]);
    if (command == "read") return ReadAll(argv[2]);
    if (command == "hex") return Hex(argv[2]);
    std::cerr << "usage: nrbf-check write DIR | read DIR | hex FILE\n";
    return 2;
}
