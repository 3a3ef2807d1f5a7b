#include <algorithm>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "foundation/abtest/AbTestStorage.h"
#include "platform/nrbf/Collections.h"

namespace Orvix::Kit::AbtestKit {

namespace nrbf = platform::nrbf;

namespace {
const engine::Logger kLog("AbTestStorage");
constexpr const char* kValueClass = "Orvix.Kit.AbtestKit.AbTestValue";
constexpr const char* kLibrary =
    "com.orvix.kits.abtest-kit, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
}  // namespace

std::string AbTestStorageFile::AbTestStorageDataPath() {
    return engine::io::Paths::persistentDataPath() + "/ab-test-storage-file";
}

AbTestStorageFile::AbTestStorageFile(const std::string& storageVersion)
    : _filePath(AbTestStorageDataPath() + storageVersion) {
    std::string error;
    auto bytes = engine::io::File::ReadAllBytes(_filePath, error);
    if (!error.empty()) {
        // Says nothing of its contents: the file stays, and this run keeps its values in memory.
        _keepStoredFile = true;
        kLog.Error("cannot read the state file " + _filePath + " (" + error +
                   "); starting empty and leaving the file as it is");
        return;
    }
    if (!bytes) return;
    try {
        for (const auto& [key, value] : nrbf::ReadStringDictionary(nrbf::Read(*bytes))) {
            const nrbf::ClassObject& c = value.AsClass();
            if (c.name != kValueClass) throw nrbf::FormatError("unexpected class " + c.name);
            AbTestValue v{c.Get("key").AsString(), c.Get("variation").AsString(),
                          c.Get("local").AsPrimitive().AsBoolean()};
            _abTestValues.push_back(std::move(v));
        }
    } catch (const std::exception& e) {
        // Set aside (or overwritten with the empty store), so the damage is reported once.
        _abTestValues.clear();
        bool setAside = false;
        const std::string aside = engine::io::File::SetAsideForLog(_filePath, setAside);
        kLog.Error("damaged state file " + _filePath + " (" + e.what() + "), starting empty; " + aside);
        if (!setAside) Write();
    }
}

std::optional<AbTestValue> AbTestStorageFile::GetSavedValue(const std::string& key) const {
    auto it =
        std::find_if(_abTestValues.begin(), _abTestValues.end(), [&](const auto& v) { return v.key == key; });
    if (it == _abTestValues.end()) return std::nullopt;
    return *it;
}

std::vector<AbTestValue> AbTestStorageFile::GetAllSavedValues() const {
    return _abTestValues;
}

void AbTestStorageFile::SaveValue(const AbTestValue& value) {
    auto it = std::find_if(_abTestValues.begin(), _abTestValues.end(),
                           [&](const auto& v) { return v.key == value.key; });
    if (it != _abTestValues.end()) {
        *it = value;
    } else {
        _abTestValues.push_back(value);
    }
    Write();
}

bool AbTestStorageFile::DeleteValue(const std::string& key) {
    auto before = _abTestValues.size();
    std::erase_if(_abTestValues, [&](const auto& v) { return v.key == key; });
    Write();
    return _abTestValues.size() != before;
}

void AbTestStorageFile::Write() const {
    if (_keepStoredFile) return;
    nrbf::StringDictionaryEntries entries;
    for (const auto& v : _abTestValues) {
        nrbf::ClassObject c(kValueClass, kLibrary);
        c.Add("key", nrbf::Value::String(v.key));
        c.Add("variation", nrbf::Value::String(v.variation));
        c.Add("local", nrbf::Primitive::Boolean(v.local));
        entries.emplace_back(v.key, nrbf::Value(std::move(c)));
    }
    try {
        auto root =
            nrbf::MakeStringDictionary(nrbf::DictionaryValueType::Class(kValueClass, kLibrary), entries);
        engine::io::File::WriteAtomic(_filePath, nrbf::Write(root));
    } catch (const std::exception& e) {
        kLog.Error("could not write " + _filePath + ": " + e.what());
    }
}

}  // namespace Orvix::Kit::AbtestKit
