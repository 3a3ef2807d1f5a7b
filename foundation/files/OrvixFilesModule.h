#pragma once
#include <memory>
#include <string>

#include "foundation/files/OrvixFilesManager.h"
#include "foundation/files/OrvixFilesPathManager.h"

namespace Orvix::Kit::OrvixFiles {

// Builds and keeps the files kit for the process.
class OrvixFilesModule {
public:
    static void Initialise(BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                           const std::string& remoteUrlBase, const std::string& xAppKeyBackend,
                           const std::string& xAppKey, const std::string& xDeviceType,
                           const std::string& xAppVersion, const std::string& xOsVersion,
                           OrvixFilesRootDataPath rootDataPath);
    // Null before Initialise.
    static IOrvixFilesManager* GetOrvixFilesManager();
    static IOrvixFilesStorage* GetOrvixFilesStorage();
    // Drops what Initialise built (tests, and the end of the process).
    static void Reset();
};

}  // namespace Orvix::Kit::OrvixFiles
