/*
 * Wires the downloader, path manager, storage and manager together and holds them in one
 * function-local static. Initialise has to run before the getters return anything but null, and
 * Reset takes the objects down again.
 */
#include "foundation/files/OrvixFilesModule.h"

namespace Orvix::Kit::OrvixFiles {

namespace {
// Declared in order of dependency: members are destroyed in reverse, so the manager goes before
// the objects it points to.
struct Built {
    std::unique_ptr<OrvixFilesDownloaderImpl> downloader;
    std::unique_ptr<OrvixFilesPathManager> pathManager;
    std::unique_ptr<OrvixFilesStorage> storage;
    std::unique_ptr<OrvixFilesManager> manager;
};
Built& B() {
    static Built built;
    return built;
}
}  // namespace

void OrvixFilesModule::Initialise(BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                                  const std::string& remoteUrlBase, const std::string& xAppKeyBackend,
                                  const std::string& xAppKey, const std::string& xDeviceType,
                                  const std::string& xAppVersion, const std::string& xOsVersion,
                                  OrvixFilesRootDataPath rootDataPath) {
    // Built in a local first, so a constructor that throws leaves the current set untouched.
    // Moving the unique_ptrs keeps the raw pointers between the objects valid.
    Built built;
    built.downloader = std::make_unique<OrvixFilesDownloaderImpl>(
        asyncJobExecutor, xAppKeyBackend, xDeviceType, xAppKey, xAppVersion, xOsVersion);
    built.pathManager = std::make_unique<OrvixFilesPathManager>(rootDataPath);
    built.storage = std::make_unique<OrvixFilesStorage>(built.pathManager.get());
    built.manager =
        std::make_unique<OrvixFilesManager>(built.downloader.get(), built.storage.get(), remoteUrlBase);
    B() = std::move(built);
}

IOrvixFilesManager* OrvixFilesModule::GetOrvixFilesManager() {
    return B().manager.get();
}
IOrvixFilesStorage* OrvixFilesModule::GetOrvixFilesStorage() {
    return B().storage.get();
}

// Users go before what they use, as each holds raw pointers to the later ones.
void OrvixFilesModule::Reset() {
    B().manager.reset();
    B().storage.reset();
    B().pathManager.reset();
    B().downloader.reset();
}

}  // namespace Orvix::Kit::OrvixFiles
