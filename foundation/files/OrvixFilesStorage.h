#pragma once
// The store of downloaded files: one file per id in the files folder and a JSON index, which
// agree after every change. Ids become file names only when they are plain names.
#include <map>
#include <optional>
#include <string>

#include "engine/io/File.h"
#include "foundation/files/OrvixFilesPathManager.h"

namespace Orvix::Kit::OrvixFiles {

class IOrvixFilesStorage {
public:
    virtual ~IOrvixFilesStorage() = default;
    // Empty when the id is not stored.
    virtual std::optional<OrvixFileData> GetFile(const std::string& fileId) const = 0;
    virtual bool IsFileStoredLocally(const std::string& fileId) const = 0;
    // False (and logged) when the id is not a plain name or the disk refused the write; the
    // file stored before, if any, is then kept.
    virtual bool StoreNewFile(const std::string& fileId, const engine::io::Bytes& rawData,
                              const std::optional<std::string>& mimeType) = 0;
    virtual void RemoveStoredFile(const std::string& fileId) = 0;
};

class OrvixFilesStorage final : public IOrvixFilesStorage {
public:
    // Loads and verifies the index at once. The path manager must outlive the storage.
    explicit OrvixFilesStorage(const IOrvixFilesPathManager* pathManager);

    std::optional<OrvixFileData> GetFile(const std::string& fileId) const override;
    bool IsFileStoredLocally(const std::string& fileId) const override;
    bool StoreNewFile(const std::string& fileId, const engine::io::Bytes& rawData,
                      const std::optional<std::string>& mimeType) override;
    void RemoveStoredFile(const std::string& fileId) override;

private:
    void Load();
    void Verify();
    bool SaveIndex() const;

    std::map<std::string, OrvixFileDataRaw> _cache;
    const IOrvixFilesPathManager* _pathManager;
};

}  // namespace Orvix::Kit::OrvixFiles
