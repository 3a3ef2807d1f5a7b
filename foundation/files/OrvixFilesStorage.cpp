/*
 * Keeps downloaded files in one folder, with a JSON index of them mirrored in the _cache map.
 * Construction loads the index and then reconciles it with the folder; after that, lookups read
 * only the map. Storing and removing change the file first, then the map, then the index on disk.
 */
#include "foundation/files/OrvixFilesStorage.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"

namespace Orvix::Kit::OrvixFiles {

using engine::io::File;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
const engine::Logger kLog("OrvixFilesStorage");
using Names = std::vector<std::string>;
}  // namespace

OrvixFilesStorage::OrvixFilesStorage(const IOrvixFilesPathManager* pathManager) : _pathManager(pathManager) {
    Precondition::CheckNotNull(pathManager, "[OrvixFilesStorage] Path Manager is null");
    // Load must come first: Verify deletes files that the map does not know.
    Load();
    Verify();
}

void OrvixFilesStorage::Load() {
    _cache.clear();
    const std::string& path = _pathManager->ConfigPath();
    if (!File::Exists(path)) return;
    auto text = File::ReadAllText(path);
    try {
        // Thrown inside the try so that an unreadable index takes the same rebuild path as a
        // malformed one.
        if (!text) throw std::runtime_error("unreadable");
        auto doc = nlohmann::json::parse(*text);
        if (!doc.is_object()) throw std::runtime_error("not an object");
        for (auto& [id, entry] : doc.items()) {
            // A bad id costs only its own entry, whereas a missing key or wrong type below throws
            // and triggers the full rebuild.
            if (!File::IsPlainName(id)) {
                kLog.Error("dropped index entry with an unsafe id: " + id);
                continue;
            }
            OrvixFileDataRaw raw;
            raw.fileId = entry.at("fileId").get<std::string>();
            const auto& mime = entry.at("mimeType");
            if (!mime.is_null()) raw.mimeType = mime.get<std::string>();
            // Rebuilt below the current folder: the store survives a move of the data folder.
            raw.filePath =
                _pathManager->SaveFolderPath() + File::FileName(entry.at("filePath").get<std::string>());
            _cache[id] = std::move(raw);
        }
    } catch (const std::exception& e) {
        // The files themselves are intact: rebuild the index from them rather than lose them.
        kLog.Error("damaged index " + path + " (" + e.what() + "); rebuilt from the stored files");
        // Entries read before the error are discarded too. The rebuilt ones have no MIME type, as
        // the folder listing cannot supply it.
        _cache.clear();
        for (const std::string& name : File::TryListFiles(_pathManager->SaveFolderPath()).value_or(Names{})) {
            if (!File::IsPlainName(name)) continue;
            _cache[name] = {name, std::nullopt, _pathManager->SaveFolderPath() + name};
        }
    }
}

// Makes index and folder agree. With a and b in the index and b and c in the folder, c is deleted,
// a is dropped and b remains.
void OrvixFilesStorage::Verify() {
    const std::string& folder = _pathManager->SaveFolderPath();
    const auto names = File::TryListFiles(folder);
    if (!names) {
        // An empty answer here would empty the index, and the next start would delete every
        // stored file: the store stays as it is until the folder can be listed again.
        kLog.Error("cannot list the stored files in " + folder + "; the index is kept as it is");
        return;
    }
    for (const std::string& name : *names)
        if (!_cache.contains(name)) File::Delete(folder + name);
    std::erase_if(_cache, [&](const auto& entry) {
        // The binary search relies on the listing being sorted by name.
        return !std::binary_search(names->begin(), names->end(), entry.first);
    });
    SaveIndex();
}

bool OrvixFilesStorage::SaveIndex() const {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [id, raw] : _cache) {
        nlohmann::ordered_json entry;
        entry["fileId"] = raw.fileId;
        // An absent type is written as null, not left out, because Load requires the key to be
        // present.
        entry["mimeType"] =
            raw.mimeType ? nlohmann::ordered_json(*raw.mimeType) : nlohmann::ordered_json(nullptr);
        entry["filePath"] = raw.filePath;
        doc[id] = std::move(entry);
    }
    return File::WriteAtomicIfChanged(_pathManager->ConfigPath(), doc.dump());
}

// Answers from the map without touching the disk, and returns a copy that later changes to the
// store do not affect.
std::optional<OrvixFileData> OrvixFilesStorage::GetFile(const std::string& fileId) const {
    auto it = _cache.find(fileId);
    if (it == _cache.end()) return std::nullopt;
    // The two structs order path and MIME type differently, so the fields are listed by hand.
    return OrvixFileData{it->second.fileId, it->second.filePath, it->second.mimeType};
}

bool OrvixFilesStorage::IsFileStoredLocally(const std::string& fileId) const {
    return _cache.contains(fileId);
}

bool OrvixFilesStorage::StoreNewFile(const std::string& fileId, const engine::io::Bytes& rawData,
                                     const std::optional<std::string>& mimeType) {
    if (!File::IsPlainName(fileId)) {
        kLog.Error("refused to store a file under the unsafe id: " + fileId);
        return false;
    }
    const std::string path = _pathManager->SaveFolderPath() + fileId;
    // The new bytes replace the old file in one rename, so a failed write keeps the old one.
    if (!File::WriteAtomic(path, rawData)) return false;
    _cache[fileId] = {fileId, mimeType, path};
    // The index follows the file: if the process ends in between, a new file has no entry and
    // Verify deletes it at the next start.
    return SaveIndex();
}

// An unknown id is ignored. If the process ends after the deletion but before the index is saved,
// Verify drops the stale entry at the next start.
void OrvixFilesStorage::RemoveStoredFile(const std::string& fileId) {
    auto it = _cache.find(fileId);
    if (it == _cache.end()) return;
    if (File::IsPlainName(fileId)) File::Delete(_pathManager->SaveFolderPath() + fileId);
    _cache.erase(it);
    SaveIndex();
}

}  // namespace Orvix::Kit::OrvixFiles
