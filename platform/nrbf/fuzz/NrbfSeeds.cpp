// Writes seed streams for fuzz_nrbf into the folder given as the only argument: each shape the
// app stores, written by our own writer.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/nrbf/Collections.h"

// Builds small trees in memory, serialises each one and saves it under a fixed name in the target
// folder, so a second run overwrites the same files. The seeds range from a bare string root to
// lists, classes, dictionaries and a mixed object array.
int main(int argc, char** argv) {
    using namespace platform::nrbf;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    // Creates missing parent folders too and accepts a folder that already exists.
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed by the end of the statement.
    auto save = [&](const char* name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    save("string-root", WriteStringRoot("0f8fad5b-d9cb-469f-a165-70867728950e"));
    save("list", Write(MakeStringList({"a", "bb", "ccc", "dddd", "eeeee"})));

    ClassObject stats("Rating.StatisticPersistence",
                      "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // The null needs an explicit String type, because TypeOf throws for a null value.
    stats.Add("AppLaunches", Primitive::Int32(3)).Add("LastLaunchAppVersion", MemberType::String(), Value());
    save("class", Write(Value(stats)));

    const std::string lib =
        "com.orvix.kits.abtest-kit, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    StringDictionaryEntries entries;
    // Two entries of the same class make the writer emit the full layout once and a ClassWithId
    // record for the second.
    for (const char* key : {"k1", "k2"}) {
        ClassObject v("Orvix.Kit.AbtestKit.AbTestValue", lib);
        v.Add("key", Value::String(key))
            .Add("variation", Value::String("A"))
            .Add("local", Primitive::Boolean(true));
        entries.emplace_back(key, Value(v));
    }
    save("dictionary", Write(MakeStringDictionary(
                           DictionaryValueType::Class("Orvix.Kit.AbtestKit.AbTestValue", lib), entries)));
    save("float-dictionary", Write(MakeStringDictionary(DictionaryValueType::Primitive(PrimitiveType::Single),
                                                        {{"lesson", Primitive::Single(0.5f)}})));

    // Object elements let primitives, a string and nulls mix in one array. The two adjacent nulls
    // form a run for the writer to compress, and U+00E9 takes two bytes in UTF-8.
    Array objects{MemberType::Object(),
                  {Primitive::Char(U'\u00E9'), Primitive::Decimal("1.5"), Value(), Value(),
                   Value::String("s"), Primitive::Double(2.0)}};
    save("objects", Write(Value(objects)));
    return 0;
}
