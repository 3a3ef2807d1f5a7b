/*
 * Turns a URL or a file id into a sprite and hands it to a callback or an image. For a URL, the
 * displayer asks the storage first, which looks among the decoded sprites and then on disk; on a
 * miss a coroutine downloads and decodes the bytes, and the result is stored before it is shown.
 * For a file id, the file handler supplies a path and the file is decoded. Cancel marks and
 * per-image request numbers decide, when an answer arrives, whether it still reaches its target.
 * Placeholder sprites come from a separate lookup by placement.
 */
#include "foundation/ui/DistantTexture.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/render/UiRenderer.h"
#include "foundation/base/AsyncJob.h"
#include "foundation/base/NetworkUtils.h"
#include "foundation/base/Precondition.h"
#include "foundation/base/WebRequestRetryWrapper.h"
#include "platform/guid/Guid.h"
#include "platform/http/WebRequest.h"

namespace Orvix::Kit::UIKit {

using BaseKit::Network::RequestError;
using BaseKit::Network::RequestErrorStatus;
using BaseKit::Utils::Precondition;
using engine::io::File;

namespace Utils {

// A null texture gives a null sprite instead of an error.
std::shared_ptr<engine::ui::Sprite> SpriteUtils::GetSpriteFromTexture(
    std::shared_ptr<engine::ui::Texture2D> texture) {
    if (!texture) return nullptr;
    // The size is read here, before the next line moves the texture away. A 200 by 100 texture
    // gives the rectangle 0, 0, 200, 100.
    engine::ui::Rect rect{0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    return engine::ui::Sprite::Create(std::move(texture), rect, {0.5f, 0.5f});
}

std::shared_ptr<engine::ui::Sprite> SpriteUtils::LoadSpriteFromRawFile(const engine::io::Bytes& rawFile) {
    auto texture = std::make_shared<engine::ui::Texture2D>();
    std::string error;
    if (!engine::render::LoadImageInto(*texture, rawFile, &error)) {
        engine::Log::Error("[SpriteUtils] not a picture: " + error);
        return nullptr;
    }
    return GetSpriteFromTexture(std::move(texture));
}

// Null stands for one of two logged failures: the file could not be read, or its bytes did not
// decode.
std::shared_ptr<engine::ui::Sprite> SpriteUtils::LoadSpriteFromFile(const std::string& file) {
    auto bytes = File::ReadAllBytes(file);
    if (!bytes) {
        engine::Log::Error("[SpriteUtils] cannot read " + file);
        return nullptr;
    }
    return LoadSpriteFromRawFile(*bytes);
}

}  // namespace Utils

namespace DistantTexture {

namespace {
// Decoded pictures by file path, for the whole process; emptied when a storage is built.
std::map<std::string, Sprite>& CoversRuntimeCache() {
    // A function-local static is built on first use, so the cache does not depend on the order in
    // which globals are initialised.
    static std::map<std::string, Sprite> cache;
    return cache;
}
const engine::Logger kStorageLog("DistantTextureStorage");
}  // namespace

DownloadedTexture::DownloadedTexture(std::shared_ptr<engine::ui::Texture2D> t, engine::io::Bytes bytes,
                                     std::string u)
    : texture(std::move(t)), texturebytes(std::move(bytes)), url(std::move(u)) {
    // Checks the member, not the parameter: t has been moved from by now and would be null even
    // for a good texture.
    Precondition::CheckNotNull(texture);
}

// ---- storage --------------------------------------------------------------------------------

DistantTextureStorage::DistantTextureStorage(int storageVersion) : _storageVersion(storageVersion) {
    // Loads the index in steps: read, parse, drop dead entries, write back. Without a manifest the
    // work ends early, the index stays empty and no manifest is written until the first picture is
    // stored.
    const std::string v = std::to_string(storageVersion);
    _storageDataPath = engine::io::Paths::temporaryCachePath() + "/" + v + "/distant-texture-storage";
    _folderPath = _storageDataPath + "/" + v;
    // The cache is shared by the process, so building a second storage also empties what the first
    // had decoded; the first then decodes from disk again.
    CoversRuntimeCache().clear();
    const std::string manifest = _storageDataPath + "/" + ManifestFilename;
    auto text = File::ReadAllText(manifest);
    if (!text) return;
    try {
        auto doc = nlohmann::json::parse(*text);
        const int folderVersion = doc.at("folderVersion").get<int>();
        for (auto& [key, path] : doc.at("storedTexturesPath").items())
            _storedTexturesPath[key] = path.get<std::string>();
        // A manifest that names another version has that version's picture folder deleted. The
        // entries just read are still in the map, and the existence check below removes those that
        // pointed into the deleted folder.
        if (folderVersion != _storageVersion)
            File::DeleteDirectory(_storageDataPath + "/" + std::to_string(folderVersion));
    } catch (const std::exception& e) {
        kStorageLog.Error("unreadable manifest " + manifest + " (" + e.what() + "), starting empty");
        // Parsing can fail midway, after some entries were already copied, so the map is cleared
        // rather than kept half filled. The write below then replaces the unreadable manifest with
        // an empty one.
        _storedTexturesPath.clear();
    }
    // Has to run after the folder deletion, so that the entries left are those whose file was
    // still there at this moment.
    std::erase_if(_storedTexturesPath, [](const auto& entry) { return !File::Exists(entry.second); });
    WriteManifest();
}

// Lets URLs that differ only in a final "&t=" value share one stored picture. "pic?id=7&t=100" and
// "pic?id=7&t=200" both give "pic?id=7", while "&t=5" stays whole because the cut would leave
// nothing. Whatever follows the last "&t=" goes too, so "pic?id=7&t=1&w=2" also gives "pic?id=7".
std::string DistantTextureStorage::UrlKey(const std::string& url) {
    const auto at = url.rfind("&t=");
    return (at != std::string::npos && at > 0) ? url.substr(0, at) : url;
}

// Asks the index only, not the disk, so it can still say true for a file that was deleted after
// the storage was built. TryGetTexture looks for the file as well.
bool DistantTextureStorage::IsTextureStoredLocally(const std::string& url) const {
    return _storedTexturesPath.contains(UrlKey(url));
}

bool DistantTextureStorage::TryGetTexture(const std::string& url, Sprite& sprite) {
    auto it = _storedTexturesPath.find(UrlKey(url));
    if (it == _storedTexturesPath.end()) return false;
    auto& cache = CoversRuntimeCache();
    // Memory is asked before the disk, so a sprite already decoded is served without touching its
    // file, even when that file is gone.
    if (auto cached = cache.find(it->second); cached != cache.end()) {
        sprite = cached->second;
        return true;
    }
    // The entry stays in the index; AddStoredTexture replaces it once the picture has been
    // downloaded again.
    if (!File::Exists(it->second)) return false;
    Sprite decoded = Utils::SpriteUtils::LoadSpriteFromFile(it->second);
    if (!decoded) {
        // Forgotten, so the picture is downloaded again and stored in its place.
        kStorageLog.Error("the stored picture " + it->second + " does not decode: it is downloaded again");
        // The file goes first, because erasing the entry destroys the path that it->second refers
        // to.
        File::Delete(it->second);
        _storedTexturesPath.erase(it);
        WriteManifest();
        return false;
    }
    cache[it->second] = decoded;
    sprite = decoded;
    return true;
}

void DistantTextureStorage::AddStoredTexture(const DownloadedTexture& t, const Sprite& sprite) {
    const std::string key = UrlKey(t.url);
    // A key whose picture is still on disk keeps it; one whose file vanished is replaced, so a
    // missing file is not downloaded again and again.
    if (auto it = _storedTexturesPath.find(key); it != _storedTexturesPath.end() && File::Exists(it->second))
        return;
    // A new GUID names each file, so a replacement does not reuse the old path, and a sprite
    // cached under the old path cannot be taken for the new picture.
    const std::string path = _folderPath + "/" + platform::guid::NewGuidV4();
    if (!File::WriteAtomic(path, t.texturebytes)) return;  // logged; the picture goes unstored
    // Reached only once the file is written, so the index does not name a picture that was never
    // saved. After a failed write neither map knows the picture, and the next display downloads it
    // again.
    _storedTexturesPath[key] = path;
    CoversRuntimeCache().emplace(path, sprite);
    WriteManifest();
}

// Writes the whole index from the map rather than adding to the file, so entries removed from the
// map vanish from the manifest too.
void DistantTextureStorage::WriteManifest() const {
    nlohmann::ordered_json doc;
    doc["folderVersion"] = _storageVersion;
    // Set to an empty object first, so the key exists even without entries. The constructor reads
    // it with at(), which throws when the key is missing.
    doc["storedTexturesPath"] = nlohmann::ordered_json::object();
    for (const auto& [key, path] : _storedTexturesPath) doc["storedTexturesPath"][key] = path;
    File::WriteAtomic(_storageDataPath + "/" + ManifestFilename, doc.dump());
}

// ---- downloader -----------------------------------------------------------------------------

DistantTextureDownloader::DistantTextureDownloader(BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                                                   int requestTimeout)
    : _asyncJobExecutor(asyncJobExecutor), _requestTimeout(requestTimeout) {
    Precondition::CheckNotNull(_asyncJobExecutor);
}

namespace {
// The parameters are taken by value because the coroutine can go on after DownloadTexture has
// returned, when references to its arguments would dangle. A run that reaches its end calls
// exactly one of the two callbacks, and neither is checked for being empty, so both must be set.
engine::Routine Download(std::string url, int timeout, TextureDownloaded onSuccess, FailCallback onFail) {
    // The wrapper gets a function that builds a request, not a request. The function holds its own
    // copy of the URL, so it can be called more than once.
    BaseKit::Network::WebRequestRetryWrapper wrapper(
        [url] {
            auto request = std::make_unique<platform::http::WebRequest>(url, "GET");
            request->AttachResponseBuffer();
            return request;
        },
        nullptr, BaseKit::Network::WebRequestRetryWrapper::UnimportantRequestTimeout, timeout, 0);
    co_await wrapper.SendWebRequest();
    if (wrapper.requestStatus() != RequestErrorStatus::None) {
        onFail(BaseKit::Network::NetworkUtils::GetErrorFromFailedRequest(wrapper));
        co_return;
    }
    auto body = wrapper.Request()->data();
    // A missing body becomes an empty array and goes through the same decoding check as other
    // answers.
    engine::io::Bytes bytes = body ? engine::io::Bytes(body->begin(), body->end()) : engine::io::Bytes();
    auto texture = std::make_shared<engine::ui::Texture2D>();
    std::string error;
    if (!engine::render::LoadImageInto(*texture, bytes, &error)) {
        // An answer that is not a picture is a failure of the download, never a throw.
        onFail(RequestError(RequestErrorStatus::NetworkError, wrapper.Request()->responseCode(),
                            "data processing error : " + error, std::nullopt));
        co_return;
    }
    // The bytes are moved only now, since the decoder above still had to read them.
    onSuccess(DownloadedTexture(std::move(texture), std::move(bytes), url));
}
}  // namespace

void DistantTextureDownloader::DownloadTexture(const std::string& url, TextureDownloaded onSuccess,
                                               FailCallback onFail) {
    // The job's own completion callback does nothing, since the routine reports its outcome
    // through onSuccess and onFail.
    _asyncJobExecutor->Execute(std::make_shared<BaseKit::Async::AsyncJob>(
        Download(url, _requestTimeout, std::move(onSuccess), std::move(onFail)), [](bool) {}));
}

// ---- files bridge ---------------------------------------------------------------------------

UiOrvixFilesBridge::UiOrvixFilesBridge(OrvixFiles::IOrvixFilesManager* orvixFilesManager)
    : _orvixFilesManager(orvixFilesManager) {
    Precondition::CheckNotNull(_orvixFilesManager);
}

// Passes on only the path out of the manager's file data, so the displayer does not depend on that
// type.
void UiOrvixFilesBridge::RequestFilePath(const std::string& fileId,
                                         std::function<void(const std::string&)> onSuccess,
                                         FailCallback onFail) {
    _orvixFilesManager->RequestFilePath(
        fileId, [onSuccess](const OrvixFiles::OrvixFileData& f) { onSuccess(f.filePath); },
        std::move(onFail));
}

bool UiOrvixFilesBridge::IsFileStoredLocally(const std::string& fileId) const {
    return _orvixFilesManager->IsFileStoredLocally(fileId);
}

// ---- displayer ------------------------------------------------------------------------------

DistantTextureDisplayer::DistantTextureDisplayer(std::shared_ptr<IDistantTextureDownloader> downloader,
                                                 std::shared_ptr<IDistantTextureStorage> storage,
                                                 std::shared_ptr<IOrvixFileHandler> fileHandler,
                                                 BaseKit::LogLevel logLevel)
    : _distantTextureDownloader(std::move(downloader)),
      _distantTextureStorage(std::move(storage)),
      _fileHandler(std::move(fileHandler)),
      _logLevel(logLevel) {}

// Called when a display starts, so a cancel left over from an earlier display of the same key does
// not swallow the new one. Removing one entry is enough, as CancelDisplay adds a key only when it
// is absent.
void DistantTextureDisplayer::ClearOneCancel(const std::string& key) {
    auto it = std::find(_cancelledDisplay.begin(), _cancelledDisplay.end(), key);
    if (it != _cancelledDisplay.end()) _cancelledDisplay.erase(it);
}

// Tests and removes the mark in one step: a cancel stops one answer, and the next answer for the
// same key goes through.
bool DistantTextureDisplayer::ConsumeCancel(const std::string& key) {
    auto it = std::find(_cancelledDisplay.begin(), _cancelledDisplay.end(), key);
    if (it == _cancelledDisplay.end()) return false;
    _cancelledDisplay.erase(it);
    return true;
}

// Numbers each request and remembers the latest one per image. If an image asks for picture A as
// request 1 and then for B as request 2, the answer for A finds 2 in the map and is dropped,
// whichever arrives first. The number is taken before the display looks for a stored picture, so
// one that is served at once also outdates the pending ones.
DistantSpriteDisplay DistantTextureDisplayer::ImageTarget(engine::ui::Image* image) {
    const std::uint64_t request = ++_nextRequest;
    _latestRequest[image] = request;
    engine::WeakRef<engine::ui::Image> target(image);
    // The raw pointer serves only as the map key and is not dereferenced here; the weak reference
    // tells whether the image still exists.
    return [this, target, request, image](const Sprite& sprite) {
        auto it = _latestRequest.find(image);
        if (!target || it == _latestRequest.end() || it->second != request) return;
        target->SetSprite(sprite);
    };
}

// onSuccess may run twice, at once with the placeholder and later with the picture. A stored
// picture is delivered before the call returns, without a placeholder and without a look at the
// cancel marks. The callbacks below keep a plain this, so the displayer must live until the
// download has answered.
void DistantTextureDisplayer::DisplayTexture(const std::string& url, DistantSpriteDisplay onSuccess,
                                             const Sprite& placeholder, FailCallback onFail) {
    if (url.empty()) throw engine::ArgumentException(std::string(Header) + "url shouldn't be null", "url");
    Sprite cached;
    if (_distantTextureStorage->TryGetTexture(url, cached)) {
        onSuccess(cached);
        return;
    }
    if (placeholder) onSuccess(placeholder);
    ClearOneCancel(url);
    _distantTextureDownloader->DownloadTexture(
        url,
        [this, url, onSuccess](const DownloadedTexture& t) {
            Sprite sprite = Utils::SpriteUtils::GetSpriteFromTexture(t.texture);
            // Storing comes before the cancel check, so a cancelled download is still offered to
            // the disk and can serve the next display without a new request.
            _distantTextureStorage->AddStoredTexture(t, sprite);
            if (ConsumeCancel(url)) return;
            onSuccess(sprite);
        },
        [this, url, onFail](const RequestError& e) {
            // The log depends on the level, but onFail, when given, hears of a failure at every
            // level, even for a cancelled display. The cancel mark is not consumed here; the next
            // download of the same URL clears it.
            if (_logLevel == BaseKit::LogLevel::Debug)
                engine::Log::Error(std::string(Header) + " error with url : " + url + "\n" + e.ToString());
            if (onFail) onFail(e);
        });
}

void DistantTextureDisplayer::DisplayTexture(const std::string& url, engine::ui::Image* image,
                                             const Sprite& placeholder, FailCallback onFail) {
    Precondition::CheckNotNull(image);
    // Wrapping the image in a callback keeps the rules for stored pictures, placeholders and
    // cancels in one place, the callback form.
    DisplayTexture(url, ImageTarget(image), placeholder, std::move(onFail));
}

void DistantTextureDisplayer::DisplayOrvixFileTexture(const std::string& fileId,
                                                      DistantSpriteDisplay onSuccess,
                                                      const Sprite& placeholder, FailCallback onFail) {
    Precondition::CheckNotNull(_fileHandler.get(),
                               std::string(Header) +
                                   " a IOrvixFilesHandler should be given at initialization to use "
                                   "OrvixFiles features");
    // For a file already held locally the placeholder is skipped, since it would only show for a
    // moment before the picture.
    if (placeholder && !_fileHandler->IsFileStoredLocally(fileId)) onSuccess(placeholder);
    ClearOneCancel(fileId);
    _fileHandler->RequestFilePath(
        fileId,
        [this, fileId, onSuccess, onFail](const std::string& path) {
            // Checked before decoding, so a cancelled display does not cost a decode. Neither
            // onSuccess nor onFail is called in that case.
            if (ConsumeCancel(fileId)) return;
            Sprite sprite = Utils::SpriteUtils::LoadSpriteFromFile(path);
            if (!sprite) {
                // Not a picture: the target keeps what it shows, the caller hears of it.
                if (onFail)
                    onFail(RequestError(RequestErrorStatus::NetworkError, 0,
                                        "data processing error : " + fileId, std::nullopt));
                return;
            }
            onSuccess(sprite);
        },
        [this, fileId, onFail](const RequestError& e) {
            if (_logLevel == BaseKit::LogLevel::Debug)
                engine::Log::Error(std::string(Header) + " error on File id : " + fileId + "\n" +
                                   e.ToString());
            if (onFail) onFail(e);
        });
}

void DistantTextureDisplayer::DisplayOrvixFileTexture(const std::string& fileId, engine::ui::Image* image,
                                                      const Sprite& placeholder, FailCallback onFail) {
    Precondition::CheckNotNull(image);
    DisplayOrvixFileTexture(fileId, ImageTarget(image), placeholder, std::move(onFail));
}

// Only leaves a mark: the request itself goes on, and its success callback finds the mark through
// ConsumeCancel. The mark is set whether or not a display is pending, and a key already marked is
// not added again.
void DistantTextureDisplayer::CancelDisplay(const std::string& url) {
    if (url.empty()) throw engine::ArgumentException(std::string(Header) + "url shouldn't be null", "url");
    if (std::find(_cancelledDisplay.begin(), _cancelledDisplay.end(), url) == _cancelledDisplay.end())
        _cancelledDisplay.push_back(url);
}

void DistantTextureDisplayer::CancelOrvixFileDisplay(const std::string& fileId) {
    // Checked here as well as in CancelDisplay, so that the exception names the file id and not a
    // URL.
    if (fileId.empty())
        throw engine::ArgumentException(std::string(Header) + " fileid shouldn't be null", "fileId");
    CancelDisplay(fileId);
}

// ---- module and placeholders -----------------------------------------------------------------

namespace {
// Holds the displayer shared by the process: null until Initialize, and null again after Reset.
std::unique_ptr<IDistantTextureDisplayer>& Shared() {
    static std::unique_ptr<IDistantTextureDisplayer> displayer;
    return displayer;
}
}  // namespace

// Leaves the shared displayer in place and gives the new one its own storage. Building that
// storage empties the sprite cache of the whole process, though, so other displayers decode their
// stored pictures once more.
std::unique_ptr<IDistantTextureDisplayer> DistantTextureModule::CreateNewDistantTextureDisplayer(
    BaseKit::Async::AsyncJobExecutor* asyncJobExecutor, std::shared_ptr<IOrvixFileHandler> orvixFileHandler,
    BaseKit::LogLevel logLevel, int storageVersion, int requestTimeout) {
    auto downloader = std::make_shared<DistantTextureDownloader>(asyncJobExecutor, requestTimeout);
    auto storage = std::make_shared<DistantTextureStorage>(storageVersion);
    return std::make_unique<DistantTextureDisplayer>(downloader, storage, std::move(orvixFileHandler),
                                                     logLevel);
}

void DistantTextureModule::Initialize(BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                                      std::shared_ptr<IOrvixFileHandler> orvixFileHandler,
                                      BaseKit::LogLevel logLevel, int storageVersion, int requestTimeout) {
    // The new displayer is complete before the assignment destroys the old one, so if building it
    // throws, the old one stays in use.
    Shared() = CreateNewDistantTextureDisplayer(asyncJobExecutor, std::move(orvixFileHandler), logLevel,
                                                storageVersion, requestTimeout);
}

IDistantTextureDisplayer* DistantTextureModule::GetDistantTextureDisplayer() {
    return Shared().get();
}
void DistantTextureModule::Reset() {
    Shared().reset();
}

// Only compares the component's data with the given ids and stores nothing, so GetPlaceHolder
// gives the same answers with or without it. The order of the ids does not matter.
void PlaceHolderManagerBehaviour::Init(const std::vector<std::string>& placeHolderIds) {
    if (_placeHolders.empty())
        throw engine::ArgumentException("[PlaceHolderManager] No placeholder data was set on the component");
    if (_placeHolders.size() != placeHolderIds.size())
        throw engine::Exception(
            "[PlaceHolderManager] The number of placeholders on the component and the number given at init "
            "differ");
    for (const auto& p : _placeHolders) {
        if (p.placementType.empty())
            throw engine::Exception(
                "[PlaceHolderManager] A placeholder data has an empty/null placementType");
        if (std::find(placeHolderIds.begin(), placeHolderIds.end(), p.placementType) == placeHolderIds.end())
            throw engine::Exception("[PlaceHolderManager] The placeholder id: " + p.placementType +
                                    " is not present in the list given at init");
    }
}

// The first entry with this placement wins. An unknown placement gives null, which the displayer
// takes as no placeholder.
Sprite PlaceHolderManagerBehaviour::GetPlaceHolder(const std::string& placement) const {
    for (const auto& p : _placeHolders)
        if (p.placementType == placement) return p.sprite1x;
    return nullptr;
}

}  // namespace DistantTexture
}  // namespace Orvix::Kit::UIKit
