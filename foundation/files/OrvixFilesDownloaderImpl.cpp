/*
 * Fetches one file over HTTP and hands either its bytes or an error to the caller's callbacks.
 * DownloadFile packs the identification headers and starts the Download coroutine as a job; the
 * coroutine drives a retry wrapper, which gets its requests from a factory lambda. The header
 * values are checked once, in the constructor, and reused for each download.
 */
#include <memory>

#include "foundation/base/NetworkUtils.h"
#include "foundation/base/Precondition.h"
#include "foundation/base/WebRequestRetryWrapper.h"
#include "foundation/files/OrvixFilesDownloader.h"
#include "platform/http/WebRequest.h"

namespace Orvix::Kit::OrvixFiles {

using BaseKit::Async::AsyncJob;
using BaseKit::Network::NetworkUtils;
using BaseKit::Network::RequestError;
using BaseKit::Network::RequestErrorStatus;
using BaseKit::Network::WebRequestRetryWrapper;
using BaseKit::Utils::Precondition;

// The key comes before the version here but after it in the member list. All five values are
// strings, so swapped arguments would compile unnoticed.
OrvixFilesDownloaderImpl::OrvixFilesDownloaderImpl(BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                                                   std::string xAppKeyBackend, std::string xDeviceType,
                                                   std::string xAppKey, std::string xAppVersion,
                                                   std::string xOsVersion)
    : _asyncJobExecutor(asyncJobExecutor),
      _xAppKeyBackend(std::move(xAppKeyBackend)),
      _xDeviceType(std::move(xDeviceType)),
      _xAppVersion(std::move(xAppVersion)),
      _xAppKey(std::move(xAppKey)),
      _xOsVersion(std::move(xOsVersion)) {
    Precondition::CheckNotNull(_asyncJobExecutor);
    // The checks read the members because the string parameters have already been moved from.
    Precondition::CheckNeitherNullOrEmpty(_xAppKeyBackend, "appKeyBackend is null or empty");
    Precondition::CheckNeitherNullOrEmpty(_xDeviceType, "xDeviceType is null or empty");
    Precondition::CheckNeitherNullOrEmpty(_xAppKey, "xappKey is null or empty");
    Precondition::CheckNeitherNullOrEmpty(_xAppVersion, "xAppVersion is null or empty");
    Precondition::CheckNeitherNullOrEmpty(_xOsVersion, "xOsVersion is null or empty");
}

namespace {

// Parameters are taken by value so that the coroutine frame owns them: references could dangle
// once DownloadFile has returned and the transfer is still suspended.
engine::Routine Download(std::string url, std::vector<std::pair<std::string, std::string>> headers,
                         std::function<void(const engine::io::Bytes&)> onSuccess,
                         std::function<void(const RequestError&)> onFail) {
    // The wrapper takes a factory instead of a finished request, so each call yields a fresh one
    // with its own buffer, limits and headers.
    WebRequestRetryWrapper wrapper(
        [url, headers] {
            auto request = std::make_unique<platform::http::WebRequest>(url, "GET");
            request->AttachResponseBuffer();
            request->SetStallTimeout(OrvixFilesDownloaderImpl::StallTimeoutSeconds);
            request->SetLowSpeedLimit(OrvixFilesDownloaderImpl::LowSpeedBytesPerSecond,
                                      OrvixFilesDownloaderImpl::LowSpeedSeconds);
            for (const auto& [name, value] : headers) request->SetRequestHeader(name, value);
            return request;
        },
        nullptr, OrvixFilesDownloaderImpl::TotalTimeoutSeconds, OrvixFilesDownloaderImpl::TotalTimeoutSeconds,
        0);
    co_await wrapper.SendWebRequest();
    if (wrapper.requestStatus() != RequestErrorStatus::None) {
        onFail(NetworkUtils::GetErrorFromFailedRequest(wrapper));
    } else {
        auto data = wrapper.Request()->data();
        // The bytes are copied out before the request is disposed of below. A missing body becomes
        // an empty buffer and still goes to onSuccess.
        engine::io::Bytes bytes = data ? engine::io::Bytes(data->begin(), data->end()) : engine::io::Bytes();
        onSuccess(bytes);
    }
    wrapper.Request()->Dispose();
}

}  // namespace

void OrvixFilesDownloaderImpl::DownloadFile(const std::string& url,
                                            std::function<void(const engine::io::Bytes&)> onSuccess,
                                            std::function<void(const RequestError&)> onFail) {
    // Both callbacks are checked before a job exists, while the caller is still on the stack.
    Precondition::CheckNotNull(onSuccess);
    Precondition::CheckNotNull(onFail);
    std::vector<std::pair<std::string, std::string>> headers{{"X-App-Key-Backend", _xAppKeyBackend},
                                                             {"X-Device-Type", _xDeviceType},
                                                             {"X-App-Version", _xAppVersion},
                                                             {"X-OS-Version", _xOsVersion},
                                                             {"X-App-Key", _xAppKey}};
    // The job's own completion callback does nothing, since Download reports the outcome through
    // onSuccess or onFail.
    _asyncJobExecutor->Execute(std::make_shared<AsyncJob>(
        Download(url, std::move(headers), std::move(onSuccess), std::move(onFail)), [](bool) {}));
}

}  // namespace Orvix::Kit::OrvixFiles
