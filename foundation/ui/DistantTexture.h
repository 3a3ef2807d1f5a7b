/*
 * Declares the parts that bring a remote picture to the screen and the contracts between them.
 * Callers use IDistantTextureDisplayer; behind it stand a storage, a downloader and an optional
 * file handler, each an interface, so one can be replaced without touching the displayer.
 * DownloadedTexture carries a finished download to the storage, and results come back through
 * callbacks rather than return values. DistantTextureModule builds the usual set and holds a
 * shared displayer. The maps and lists are kept without locks, so calls and callbacks belong on
 * one thread.
 */
#pragma once
// Pictures from the back end: by URL (downloaded, kept in a disk cache, decoded once per
// process) or by files-kit id (fetched and kept by the files kit, decoded at each display).
// A pending display can be cancelled; an image target only ever shows the picture of the
// latest request made for it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/io/File.h"
#include "engine/ui/Graphic.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/LogLevel.h"
#include "foundation/base/RequestError.h"
#include "foundation/files/OrvixFilesManager.h"

namespace Orvix::Kit::UIKit::Utils {

// Failure shows as a null sprite, so callers test the result instead of catching an exception.
class SpriteUtils {
public:
    // nullptr (logged) when the bytes are not a PNG or JPEG within the decoding limits.
    static std::shared_ptr<engine::ui::Sprite> LoadSpriteFromRawFile(const engine::io::Bytes& rawFile);
    static std::shared_ptr<engine::ui::Sprite> LoadSpriteFromFile(const std::string& file);
    // The whole texture, pivot at the centre.
    static std::shared_ptr<engine::ui::Sprite> GetSpriteFromTexture(
        std::shared_ptr<engine::ui::Texture2D> texture);
};

}  // namespace Orvix::Kit::UIKit::Utils

namespace Orvix::Kit::UIKit::DistantTexture {

using Sprite = std::shared_ptr<engine::ui::Sprite>;
using DistantSpriteDisplay = std::function<void(const Sprite&)>;
using FailCallback = std::function<void(const BaseKit::Network::RequestError&)>;

struct DownloadedTexture {
    // Throws engine::Exception ("Object is null") without a texture.
    DownloadedTexture(std::shared_ptr<engine::ui::Texture2D> texture, engine::io::Bytes textureBytes,
                      std::string url);
    std::shared_ptr<engine::ui::Texture2D> texture;
    // The answer as received, not pixels encoded again; the storage writes these bytes to disk as
    // they are.
    engine::io::Bytes texturebytes;
    // The full URL of the request. The storage shortens it with UrlKey before using it as a key.
    std::string url;
};
using TextureDownloaded = std::function<void(const DownloadedTexture&)>;

// For URL displays, the displayer asks it before starting a download and hands it each finished
// one.
class IDistantTextureStorage {
public:
    virtual ~IDistantTextureStorage() = default;
    // Not const, because a lookup may put a decoded sprite in the cache or drop an entry that does
    // not decode. The sprite is set only when the result is true.
    virtual bool TryGetTexture(const std::string& url, Sprite& sprite) = 0;
    virtual bool IsTextureStoredLocally(const std::string& url) const = 0;
    // The sprite must come from the same download as the bytes, because later lookups serve it in
    // place of the stored file.
    virtual void AddStoredTexture(const DownloadedTexture& downloadHandler,
                                  const Sprite& downloadedSprite) = 0;
};

// "<cache>/<v>/distant-texture-storage/manifest.json" and the pictures in its folder "<v>".
class DistantTextureStorage final : public IDistantTextureStorage {
public:
    static constexpr const char* ManifestFilename = "manifest.json";
    // The version is part of the path, so a storage with a new number works in another directory
    // and does not find pictures kept under the old one.
    explicit DistantTextureStorage(int storageVersion);

    bool TryGetTexture(const std::string& url, Sprite& sprite) override;
    bool IsTextureStoredLocally(const std::string& url) const override;
    void AddStoredTexture(const DownloadedTexture& downloadHandler, const Sprite& downloadedSprite) override;

    // The URL cut before its last "&t=" when that starts after the first character.
    static std::string UrlKey(const std::string& url);
    const std::string& StorageDataPath() const { return _storageDataPath; }
    const std::string& FolderPath() const { return _folderPath; }

private:
    // Must follow each change to _storedTexturesPath, or the next start would read an outdated
    // index.
    void WriteManifest() const;

    int _storageVersion;
    std::string _storageDataPath;
    std::string _folderPath;
    // From the UrlKey of a picture to the full path of its file. The path is in turn the key of
    // the decoded sprite in memory.
    std::map<std::string, std::string> _storedTexturesPath;
};

class IDistantTextureDownloader {
public:
    virtual ~IDistantTextureDownloader() = default;
    // An implementation may call onFail without testing it: the displayer always passes a callable
    // one, even when its own caller gave none.
    virtual void DownloadTexture(const std::string& url, TextureDownloaded onSuccess,
                                 FailCallback onFail) = 0;
};

class DistantTextureDownloader final : public IDistantTextureDownloader {
public:
    DistantTextureDownloader(BaseKit::Async::AsyncJobExecutor* asyncJobExecutor, int requestTimeout);
    void DownloadTexture(const std::string& url, TextureDownloaded onSuccess, FailCallback onFail) override;

private:
    // Not owned; the executor must live for as long as downloads may be started.
    BaseKit::Async::AsyncJobExecutor* _asyncJobExecutor;
    int _requestTimeout;
};

// Cuts the files kit down to what the displayer needs, so tests or other sources can stand in for
// it.
class IOrvixFileHandler {
public:
    virtual ~IOrvixFileHandler() = default;
    virtual void RequestFilePath(const std::string& fileId, std::function<void(const std::string&)> onSuccess,
                                 FailCallback onFail) = 0;
    virtual bool IsFileStoredLocally(const std::string& fileId) const = 0;
};

// Adapts the files manager to the handler interface. The manager is not owned, must not be null
// and has to outlive the bridge.
class UiOrvixFilesBridge final : public IOrvixFileHandler {
public:
    explicit UiOrvixFilesBridge(OrvixFiles::IOrvixFilesManager* orvixFilesManager);
    void RequestFilePath(const std::string& fileId, std::function<void(const std::string&)> onSuccess,
                         FailCallback onFail) override;
    bool IsFileStoredLocally(const std::string& fileId) const override;

private:
    OrvixFiles::IOrvixFilesManager* _orvixFilesManager;
};

// Both kinds of picture can be shown in two ways: set on an image, or handed to a callback for
// targets that are not an Image.
class IDistantTextureDisplayer {
public:
    virtual ~IDistantTextureDisplayer() = default;
    virtual void DisplayTexture(const std::string& url, engine::ui::Image* image, const Sprite& placeholder,
                                FailCallback onFail) = 0;
    virtual void DisplayOrvixFileTexture(const std::string& fileId, engine::ui::Image* image,
                                         const Sprite& placeholder, FailCallback onFail) = 0;
    virtual void DisplayTexture(const std::string& url, DistantSpriteDisplay onSuccess,
                                const Sprite& placeholder, FailCallback onFail) = 0;
    virtual void DisplayOrvixFileTexture(const std::string& fileId, DistantSpriteDisplay onSuccess,
                                         const Sprite& placeholder, FailCallback onFail) = 0;
    // Compares the exact string given to the display call, not its UrlKey, so a URL has to be
    // passed with the same "&t=" part.
    virtual void CancelDisplay(const std::string& url) = 0;
    virtual void CancelOrvixFileDisplay(const std::string& fileId) = 0;
};

class DistantTextureDisplayer final : public IDistantTextureDisplayer {
public:
    static constexpr const char* Header = "[Distant Texture Displayer]";

    // The downloader, storage and handler must outlive the displayer; the handler may be null.
    DistantTextureDisplayer(std::shared_ptr<IDistantTextureDownloader> downloader,
                            std::shared_ptr<IDistantTextureStorage> storage,
                            std::shared_ptr<IOrvixFileHandler> fileHandler, BaseKit::LogLevel logLevel);

    void DisplayTexture(const std::string& url, engine::ui::Image* image, const Sprite& placeholder,
                        FailCallback onFail) override;
    void DisplayOrvixFileTexture(const std::string& fileId, engine::ui::Image* image,
                                 const Sprite& placeholder, FailCallback onFail) override;
    void DisplayTexture(const std::string& url, DistantSpriteDisplay onSuccess, const Sprite& placeholder,
                        FailCallback onFail) override;
    void DisplayOrvixFileTexture(const std::string& fileId, DistantSpriteDisplay onSuccess,
                                 const Sprite& placeholder, FailCallback onFail) override;
    void CancelDisplay(const std::string& url) override;
    void CancelOrvixFileDisplay(const std::string& fileId) override;

private:
    // A callback that sets the image's sprite only while the image exists and this is still
    // the latest request made for it.
    DistantSpriteDisplay ImageTarget(engine::ui::Image* image);
    bool ConsumeCancel(const std::string& key);
    void ClearOneCancel(const std::string& key);

    std::shared_ptr<IDistantTextureDownloader> _distantTextureDownloader;
    std::shared_ptr<IDistantTextureStorage> _distantTextureStorage;
    // When this is null, displays by URL still work and displays by file id throw.
    std::shared_ptr<IOrvixFileHandler> _fileHandler;
    BaseKit::LogLevel _logLevel;
    // URLs and file ids share this list, and a key is in it at most once.
    std::vector<std::string> _cancelledDisplay;
    // Shared by both kinds of display, so a newer request by file id outdates an older one by URL
    // on the same image, and the other way round.
    std::map<const engine::ui::Image*, std::uint64_t> _latestRequest;
    // Raised before use, so the first request is number 1.
    std::uint64_t _nextRequest = 0;
};

// Static access to one shared displayer. Initialize has to come before GetDistantTextureDisplayer,
// which returns null otherwise.
class DistantTextureModule {
public:
    static void Initialize(BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                           std::shared_ptr<IOrvixFileHandler> orvixFileHandler, BaseKit::LogLevel logLevel,
                           int storageVersion, int requestTimeout);
    // The module keeps ownership. A pointer fetched earlier is no longer valid after Reset or
    // another Initialize, so it should be fetched anew rather than stored.
    static IDistantTextureDisplayer* GetDistantTextureDisplayer();
    static std::unique_ptr<IDistantTextureDisplayer> CreateNewDistantTextureDisplayer(
        BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
        std::shared_ptr<IOrvixFileHandler> orvixFileHandler, BaseKit::LogLevel logLevel, int storageVersion,
        int requestTimeout);
    static void Reset();
};

struct PlaceHolderData {
    std::string placementType;
    Sprite sprite1x;
};

class IPlaceHolderManager {
public:
    virtual ~IPlaceHolderManager() = default;
    // Throws when the counts differ, or when a placeholder has an empty placement or one that is
    // not in the list.
    virtual void Init(const std::vector<std::string>& placeHolderIds) = 0;
    virtual Sprite GetPlaceHolder(const std::string& placement) const = 0;
};

class PlaceHolderManagerBehaviour final : public engine::Behaviour, public IPlaceHolderManager {
public:
    explicit PlaceHolderManagerBehaviour(std::vector<PlaceHolderData> placeHolders = {})
        : _placeHolders(std::move(placeHolders)) {}
    void Init(const std::vector<std::string>& placeHolderIds) override;
    Sprite GetPlaceHolder(const std::string& placement) const override;

private:
    std::vector<PlaceHolderData> _placeHolders;
};

}  // namespace Orvix::Kit::UIKit::DistantTexture
