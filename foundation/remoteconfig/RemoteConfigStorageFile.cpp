/*
 * Gives the generic value storage its file format and location for remote-config values. The
 * constructor hands the reader and the writer to the base class, which calls them with the whole
 * content of the file.
 */
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "foundation/remoteconfig/RemoteConfigStorage.h"

namespace Orvix::Kit::RemoteConfigKit {

namespace {
const engine::Logger kLog("RemoteConfigStorage");

// Throws on bad JSON, on a top level that is not an object, and on an entry with a missing member
// or one of the wrong type, so one bad entry fails the whole read. The key is taken from inside
// the entry; the outer name is not used.
std::vector<RemoteConfigValue> ReadValues(const engine::io::Bytes& bytes) {
    auto doc = nlohmann::json::parse(bytes.begin(), bytes.end());
    if (!doc.is_object()) throw std::runtime_error("not an object");
    std::vector<RemoteConfigValue> values;
    for (auto& [name, entry] : doc.items()) {
        values.push_back(
            RemoteConfigValue{entry.at("key").get<std::string>(), entry.at("value").get<std::string>(),
                              entry.at("updateDate").get<std::string>(), entry.at("local").get<bool>()});
    }
    return values;
}

// Members keep the order of the given values. No values give {}, which ReadValues accepts as an
// empty store.
engine::io::Bytes WriteValues(const std::vector<RemoteConfigValue>& values) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& v : values) {
        nlohmann::ordered_json entry;
        entry["key"] = v.key;
        entry["value"] = v.value;
        entry["updateDate"] = v.updateDate;
        entry["local"] = v.local;
        doc[v.key] = std::move(entry);
    }
    const std::string text = doc.dump();
    return engine::io::Bytes(text.begin(), text.end());
}
}  // namespace

std::string RemoteConfigStorageFile::RemoteConfigStorageDataPath() {
    return engine::io::Paths::persistentDataPath() + "/remote-config-storage-file";
}

// The version is appended with no separator: "v1" gives a file name ending in
// "remote-config-storage-filev1". Another version therefore means another file, and values saved
// under the old one are not seen.
RemoteConfigStorageFile::RemoteConfigStorageFile(const std::string& storageVersion)
    : ValueStorageFile(RemoteConfigStorageDataPath() + storageVersion, kLog,
                       {ReadValues, WriteValues, true}) {}

}  // namespace Orvix::Kit::RemoteConfigKit
