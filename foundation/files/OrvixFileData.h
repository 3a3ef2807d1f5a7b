#pragma once
#include <functional>
#include <optional>
#include <string>

namespace Orvix::Kit::OrvixFiles {

// What callers receive for a stored file.
struct OrvixFileData {
    std::string fileId;
    std::string filePath;  // absolute path of the stored file
    std::optional<std::string> mimetype;
};

// One entry of the stored-files index.
struct OrvixFileDataRaw {
    std::string fileId;
    std::optional<std::string> mimeType;
    std::string filePath;
};

using FileDownloaded = std::function<void(const OrvixFileData&)>;

// The names are the other way round from the folders they select, as the stored layout has
// always had it: TemporaryCachePath selects the persistent data folder.
enum class OrvixFilesRootDataPath { TemporaryCachePath = 0, PersistentDataPath = 1 };

}  // namespace Orvix::Kit::OrvixFiles
