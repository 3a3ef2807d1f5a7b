/*
 * Answers requests for a file by id, from the storage if it is there, otherwise by downloading and
 * storing it first. Callers that ask for the same id during a download share it through the
 * _inFlight map, and its end serves them all. Removal and presence checks go straight to the
 * storage.
 */
#include "foundation/files/OrvixFilesManager.h"

#include "engine/core/Log.h"
#include "foundation/base/NetworkUtils.h"
#include "foundation/base/Precondition.h"

namespace Orvix::Kit::OrvixFiles {

using BaseKit::Network::RequestError;
using BaseKit::Network::RequestErrorStatus;
using BaseKit::Utils::Precondition;

namespace {
// Adds a slash only where a lacks one: "base" and "base/" joined with "v1/" both give "base/v1/".
std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}
}  // namespace

OrvixFilesManager::OrvixFilesManager(IOrvixFilesDownloader* fileDownloader, IOrvixFilesStorage* filesStorage,
                                     std::string remoteUrlBase)
    : _fileDownloader(fileDownloader), _filesStorage(filesStorage), _remoteUrlBase(std::move(remoteUrlBase)) {
    Precondition::CheckNotNull(_fileDownloader);
    Precondition::CheckNotNull(_filesStorage);
    Precondition::CheckNeitherNullOrEmpty(_remoteUrlBase, "url shouldn't be empty");
    _getFileUrl = JoinPath(JoinPath(_remoteUrlBase, "v1/"), "file/{0}/redirect");
}

// Replaces the three characters of the placeholder, so id "a1" gives "base/v1/file/a1/redirect".
// The id goes in without any encoding.
std::string OrvixFilesManager::FileUrl(const std::string& fileId) const {
    std::string url = _getFileUrl;
    url.replace(url.find("{0}"), 3, fileId);
    return url;
}

void OrvixFilesManager::RequestFilePath(const std::string& fileId, FileDownloaded fileDownloaded,
                                        std::function<void(const RequestError&)> onFail) {
    if (auto stored = _filesStorage->GetFile(fileId)) {
        fileDownloaded(*stored);
        return;
    }
    // The id becomes part of both the URL and the file name on disk, so it is checked before
    // either is built.
    if (!engine::io::File::IsPlainName(fileId)) {
        RequestError error(RequestErrorStatus::NetworkError, 0, "invalid file id : " + fileId, std::nullopt);
        engine::Log::Error("[OrvixFile] Download error : refused file id " + fileId + "\n" +
                           error.ToString());
        onFail(error);
        return;
    }
    // The waiter is queued before the download starts, so even an immediate answer finds it. Three
    // overlapping requests for one id give three waiters and one download.
    auto [it, first] = _inFlight.try_emplace(fileId);
    it->second.push_back({std::move(fileDownloaded), std::move(onFail)});
    if (!first) return;

    const std::string url = FileUrl(fileId);
    auto finish = [this, fileId](const std::optional<OrvixFileData>& file, const RequestError* error) {
        // The entry leaves the map before any callback runs, so a waiter may request the same id
        // again without changing the list being walked.
        auto node = _inFlight.extract(fileId);
        if (node.empty()) return;
        for (auto& waiter : node.mapped()) {
            if (file) {
                waiter.fileDownloaded(*file);
            } else {
                waiter.onFail(*error);
            }
        }
    };
    _fileDownloader->DownloadFile(
        url,
        [this, fileId, url, finish](const engine::io::Bytes& bytes) {
            // Downloaded files are stored without a MIME type. A failed store is reported to the
            // waiters like a failed download.
            if (!_filesStorage->StoreNewFile(fileId, bytes, std::nullopt)) {
                RequestError error(RequestErrorStatus::NetworkError, 0,
                                   "the downloaded file could not be stored", std::nullopt);
                engine::Log::Error("[OrvixFile] Download error : " + url + "\n" + error.ToString());
                finish(std::nullopt, &error);
                return;
            }
            finish(_filesStorage->GetFile(fileId), nullptr);
        },
        [url, finish](const RequestError& error) {
            engine::Log::Error("[OrvixFile] Download error : " +
                               BaseKit::Network::NetworkUtils::UrlForLog(url) + "\n" + error.ToString());
            finish(std::nullopt, &error);
        });
}

// A running download is not cancelled by this and will store the file again when it succeeds.
void OrvixFilesManager::RemoveFileLocally(const std::string& fileId) {
    Precondition::CheckNeitherNullOrEmpty(fileId, "orvixFile id shouldn't be null or empty");
    _filesStorage->RemoveStoredFile(fileId);
}

bool OrvixFilesManager::IsFileStoredLocally(const std::string& fileId) const {
    Precondition::CheckNeitherNullOrEmpty(fileId, "orvixFile id shouldn't be null or empty");
    return _filesStorage->IsFileStoredLocally(fileId);
}

}  // namespace Orvix::Kit::OrvixFiles
