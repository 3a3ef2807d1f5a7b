#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/RequestError.h"
#include "foundation/files/OrvixFilesDownloader.h"
#include "foundation/files/OrvixFilesStorage.h"

namespace Orvix::Kit::OrvixFiles {

class IOrvixFilesManager {
public:
    virtual ~IOrvixFilesManager() = default;
    // Exactly one of the callbacks is called: at once for a stored file, else after the
    // download. An id that is not a plain name fails without any request.
    virtual void RequestFilePath(const std::string& fileId, FileDownloaded fileDownloaded,
                                 std::function<void(const BaseKit::Network::RequestError&)> onFail) = 0;
    virtual void RemoveFileLocally(const std::string& fileId) = 0;
    virtual bool IsFileStoredLocally(const std::string& fileId) const = 0;
};

class OrvixFilesManager final : public IOrvixFilesManager {
public:
    // The downloader and the storage must outlive the manager.
    OrvixFilesManager(IOrvixFilesDownloader* fileDownloader, IOrvixFilesStorage* filesStorage,
                      std::string remoteUrlBase);

    void RequestFilePath(const std::string& fileId, FileDownloaded fileDownloaded,
                         std::function<void(const BaseKit::Network::RequestError&)> onFail) override;
    void RemoveFileLocally(const std::string& fileId) override;
    bool IsFileStoredLocally(const std::string& fileId) const override;

    std::string FileUrl(const std::string& fileId) const;

private:
    struct Waiter {
        FileDownloaded fileDownloaded;
        std::function<void(const BaseKit::Network::RequestError&)> onFail;
    };

    IOrvixFilesDownloader* _fileDownloader;
    IOrvixFilesStorage* _filesStorage;
    std::string _remoteUrlBase;
    std::string _getFileUrl;
    // One download per id: later requests for an id being downloaded wait for it.
    std::map<std::string, std::vector<Waiter>> _inFlight;
};

}  // namespace Orvix::Kit::OrvixFiles
