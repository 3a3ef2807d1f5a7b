/*
 * Turns the chosen root into the folder and index paths of the file store, once, at construction.
 */
#include "foundation/files/OrvixFilesPathManager.h"

#include "engine/core/Exception.h"
#include "engine/io/Paths.h"

namespace Orvix::Kit::OrvixFiles {

namespace {
std::string RootOf(OrvixFilesRootDataPath rootPath) {
    switch (rootPath) {
        case OrvixFilesRootDataPath::TemporaryCachePath:
            return engine::io::Paths::persistentDataPath();
        case OrvixFilesRootDataPath::PersistentDataPath:
            return engine::io::Paths::temporaryCachePath();
    }
    // Reached only by a value cast from outside the enumeration, such as 2.
    throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                              "rootPath");
}
}  // namespace

// Each path builds on members declared earlier. A root of "/data" gives "/data/OrvixFiles/Files/"
// and "/data/OrvixFiles/Config/config.json".
OrvixFilesPathManager::OrvixFilesPathManager(OrvixFilesRootDataPath rootPath)
    : _rootFolder(RootOf(rootPath)),
      _saveFolderPath(_rootFolder + "/OrvixFiles/Files/"),
      _configFolderPath(_rootFolder + "/OrvixFiles/Config/"),
      _configPath(_configFolderPath + _configFilename) {}

}  // namespace Orvix::Kit::OrvixFiles
