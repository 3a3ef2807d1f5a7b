#pragma once
#include <functional>
#include <string>

#include "engine/io/File.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/RequestError.h"

namespace Orvix::Kit::OrvixFiles {

class IOrvixFilesDownloader {
public:
    virtual ~IOrvixFilesDownloader() = default;
    virtual void DownloadFile(const std::string& url, std::function<void(const engine::io::Bytes&)> onSuccess,
                              std::function<void(const BaseKit::Network::RequestError&)> onFail) = 0;
};

// One GET per file, run as a one-routine job. The time-out of a try counts time without any
// byte arriving (15 s), not the whole transfer, so a large pack on a slow but moving link
// still arrives; a peer that only drips (under 1 KiB/s for 20 s) ends it, so that the user
// waiting behind the loading screen hears of the failure soon; the whole transfer is bounded
// by a generous limit.
class OrvixFilesDownloaderImpl final : public IOrvixFilesDownloader {
public:
    static constexpr int StallTimeoutSeconds = 15;
    static constexpr int LowSpeedBytesPerSecond = 1024;
    static constexpr int LowSpeedSeconds = 20;
    static constexpr int TotalTimeoutSeconds = 3600;

    OrvixFilesDownloaderImpl(BaseKit::Async::AsyncJobExecutor* asyncJobExecutor, std::string xAppKeyBackend,
                             std::string xDeviceType, std::string xAppKey, std::string xAppVersion,
                             std::string xOsVersion);

    void DownloadFile(const std::string& url, std::function<void(const engine::io::Bytes&)> onSuccess,
                      std::function<void(const BaseKit::Network::RequestError&)> onFail) override;

private:
    BaseKit::Async::AsyncJobExecutor* _asyncJobExecutor;
    std::string _xAppKeyBackend;
    std::string _xDeviceType;
    std::string _xAppVersion;
    std::string _xAppKey;
    std::string _xOsVersion;
};

}  // namespace Orvix::Kit::OrvixFiles
