/*
 * Supplies the file format and path for the A/B-test value store, while the base class does the
 * storing. WriteValues turns the list into a dictionary of class objects and ReadValues turns such
 * a stream back, so the two must agree on class and member names.
 */
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "foundation/abtest/AbTestStorage.h"
#include "platform/nrbf/Collections.h"

namespace Orvix::Kit::AbtestKit {

namespace nrbf = platform::nrbf;

namespace {
const engine::Logger kLog("AbTestStorage");
// Written into the stream and compared on reading, so after a change here existing files are
// rejected with a FormatError.
constexpr const char* kValueClass = "Orvix.Kit.AbtestKit.AbTestValue";
constexpr const char* kLibrary =
    "com.orvix.kits.abtest-kit, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The key is taken from the object's own member and not from the dictionary entry; WriteValues
// fills both from the same field.
std::vector<AbTestValue> ReadValues(const engine::io::Bytes& bytes) {
    std::vector<AbTestValue> values;
    for (const auto& [key, value] : nrbf::ReadStringDictionary(nrbf::Read(bytes))) {
        const nrbf::ClassObject& c = value.AsClass();
        if (c.name != kValueClass) throw nrbf::FormatError("unexpected class " + c.name);
        values.push_back(AbTestValue{c.Get("key").AsString(), c.Get("variation").AsString(),
                                     c.Get("local").AsPrimitive().AsBoolean()});
    }
    return values;
}

engine::io::Bytes WriteValues(const std::vector<AbTestValue>& values) {
    nrbf::StringDictionaryEntries entries;
    for (const auto& v : values) {
        nrbf::ClassObject c(kValueClass, kLibrary);
        c.Add("key", nrbf::Value::String(v.key));
        c.Add("variation", nrbf::Value::String(v.variation));
        c.Add("local", nrbf::Primitive::Boolean(v.local));
        entries.emplace_back(v.key, nrbf::Value(std::move(c)));
    }
    return nrbf::Write(
        nrbf::MakeStringDictionary(nrbf::DictionaryValueType::Class(kValueClass, kLibrary), entries));
}
}  // namespace

std::string AbTestStorageFile::AbTestStorageDataPath() {
    return engine::io::Paths::persistentDataPath() + "/ab-test-storage-file";
}

// The version is appended as it stands: "_v2" gives the file "ab-test-storage-file_v2", so another
// version uses another file.
AbTestStorageFile::AbTestStorageFile(const std::string& storageVersion)
    : ValueStorageFile(AbTestStorageDataPath() + storageVersion, kLog, {ReadValues, WriteValues, false}) {}

}  // namespace Orvix::Kit::AbtestKit
