#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "foundation/remoteconfig/RemoteConfigStorage.h"

namespace Orvix::Kit::RemoteConfigKit {

namespace {
const engine::Logger kLog("RemoteConfigStorage");
}

std::string RemoteConfigStorageFile::RemoteConfigStorageDataPath() {
    return engine::io::Paths::persistentDataPath() + "/remote-config-storage-file";
}

RemoteConfigStorageFile::RemoteConfigStorageFile(const std::string& storageVersion)
    : _filePath(RemoteConfigStorageDataPath() + storageVersion) {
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
        auto doc = nlohmann::json::parse(bytes->begin(), bytes->end());
        if (!doc.is_object()) throw std::runtime_error("not an object");
        for (auto& [name, entry] : doc.items()) {
            RemoteConfigValue v{entry.at("key").get<std::string>(), entry.at("value").get<std::string>(),
                                entry.at("updateDate").get<std::string>(), entry.at("local").get<bool>()};
            _remoteConfigValues[name] = std::move(v);
        }
    } catch (const std::exception& e) {
        // Set aside (or overwritten with the empty store), so the damage is reported once.
        _remoteConfigValues.clear();
        bool setAside = false;
        const std::string aside = engine::io::File::SetAsideForLog(_filePath, setAside);
        kLog.Error("damaged state file " + _filePath + " (" + e.what() + "), starting empty; " + aside);
        if (!setAside) Write();
    }
}

std::optional<RemoteConfigValue> RemoteConfigStorageFile::GetSavedValue(const std::string& key) const {
    auto it = _remoteConfigValues.find(key);
    if (it == _remoteConfigValues.end()) return std::nullopt;
    return it->second;
}

std::vector<RemoteConfigValue> RemoteConfigStorageFile::GetAllSavedValues() const {
    std::vector<RemoteConfigValue> out;
    for (const auto& [k, v] : _remoteConfigValues) out.push_back(v);
    return out;
}

void RemoteConfigStorageFile::SaveValue(const RemoteConfigValue& value) {
    _remoteConfigValues[value.key] = value;
    Write();
}

bool RemoteConfigStorageFile::DeleteValue(const std::string& key) {
    bool present = _remoteConfigValues.erase(key) > 0;
    Write();
    return present;
}

void RemoteConfigStorageFile::Write() const {
    if (_keepStoredFile) return;
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [name, v] : _remoteConfigValues) {
        nlohmann::ordered_json entry;
        entry["key"] = v.key;
        entry["value"] = v.value;
        entry["updateDate"] = v.updateDate;
        entry["local"] = v.local;
        doc[name] = std::move(entry);
    }
    engine::io::File::WriteAtomic(_filePath, doc.dump());
}

}  // namespace Orvix::Kit::RemoteConfigKit
