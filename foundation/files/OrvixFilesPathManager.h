/*
 * Gives the file store its folder and index paths through an interface, so the storage does not
 * depend on how the root is chosen.
 */
#pragma once
#include <string>

#include "foundation/files/OrvixFileData.h"

namespace Orvix::Kit::OrvixFiles {

class IOrvixFilesPathManager {
public:
    virtual ~IOrvixFilesPathManager() = default;
    // Ends with a slash, because the storage appends file names directly.
    virtual const std::string& SaveFolderPath() const = 0;
    virtual const std::string& ConfigFolderPath() const = 0;
    virtual const std::string& ConfigPath() const = 0;
};

class OrvixFilesPathManager final : public IOrvixFilesPathManager {
public:
    // Throws ArgumentOutOfRangeException ("rootPath") for a value outside the enumeration.
    explicit OrvixFilesPathManager(OrvixFilesRootDataPath rootPath);

    const std::string& RootFolder() const { return _rootFolder; }
    // The getters return references to members, valid as long as this object lives.
    const std::string& SaveFolderPath() const override { return _saveFolderPath; }
    const std::string& ConfigFolderPath() const override { return _configFolderPath; }
    const std::string& ConfigPath() const override { return _configPath; }

private:
    // Declaration order matters: members are initialised in this order, and _configPath needs both
    // the config folder and the file name.
    std::string _rootFolder;
    std::string _saveFolderPath;
    std::string _configFolderPath;
    const std::string _configFilename = "config.json";
    std::string _configPath;
};

}  // namespace Orvix::Kit::OrvixFiles
