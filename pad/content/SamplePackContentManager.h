#pragma once
// The packs' files on the device: one folder per pack with its ids file, data, preview and
// unpacked samples. Pack downloads run one at a time, as jobs on the executor.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/files/OrvixFilesManager.h"
#include "pad/content/CatalogFormats.h"

namespace StompwellScripts::AdditionalContent {

// One pack that comes inside the app.
struct SamplePackContentData {
    std::string SamplePackId;
    std::string DataId;
    std::string DataPath;  // the packaged pack data file
    std::string AudioOpusZipId;
    std::string AudioOpusZipPath;  // the packaged samples archive
};

class ISamplePackContentManager {
public:
    struct SamplePackIds {
        std::string DataId, PreviewId, SamplesId;
    };

    virtual ~ISamplePackContentManager() = default;
    // Raised with the pack id whenever a pack's data or samples on disk were replaced, so that
    // what was read from the old files is read again.
    engine::Event<const std::string&> PackFilesReplaced;

    virtual void DownloadSamplePackIfNeeded(const Content::Data::SamplePack& samplePack,
                                            std::function<void(bool)> callback) = 0;
    virtual void DownloadPreviewIfNeeded(const Content::Data::SamplePack& samplePack,
                                         std::function<void(bool)> callback) = 0;
    virtual std::string GetDataPath(const std::string& samplePackId) const = 0;
    virtual std::string GetPreviewPath(const std::string& samplePackId) const = 0;
    // An embedded pack is up to date when its ids file names its ids and its installed samples
    // are those of its packaged archive.
    virtual bool IsSamplePackUpToDate(const SamplePackContentData& contentData) const = 0;
    virtual bool IsSamplePackUpToDate(const Content::Data::SamplePack& samplePack) const = 0;
    // False (and logged) when the archive is refused or broken; the samples folder is then left
    // as it was.
    virtual bool StoreSamplesZip(const std::string& samplePackId, const std::string& samplesZipPath) = 0;
    virtual bool StoreData(const std::string& samplePackId, const std::string& dataPath) = 0;
    virtual bool IsDownloading() const = 0;
    // The pack's files on disk cannot be played: it counts as not up to date from now on, so
    // that it is installed or downloaded again.
    virtual void ForgetInstalledVersion(const std::string& /*samplePackId*/) {}

    // Installs a pack's data file and samples archive together (an empty path keeps that part as
    // it is, recorded under the id given): both are checked and staged off the main thread, then
    // made current, and the ids file is written last, keeping its preview id. An unreadable data
    // file or a refused or broken archive stores nothing. `ok` holds the outcome once the routine
    // has ended.
    virtual engine::Routine InstallPack(std::string samplePackId, std::string dataPath,
                                        std::string /*dataId*/, std::string samplesZipPath,
                                        std::string /*samplesId*/, std::shared_ptr<bool> ok) {
        *ok = (dataPath.empty() || StoreData(samplePackId, dataPath)) &&
              (samplesZipPath.empty() || StoreSamplesZip(samplePackId, samplesZipPath));
        co_return;
    }
};

class SamplePackContentManager final : public ISamplePackContentManager {
public:
    // Both must outlive the manager.
    SamplePackContentManager(Orvix::Kit::OrvixFiles::IOrvixFilesManager* filesManager,
                             Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor);

    void DownloadSamplePackIfNeeded(const Content::Data::SamplePack& samplePack,
                                    std::function<void(bool)> callback) override;
    void DownloadPreviewIfNeeded(const Content::Data::SamplePack& samplePack,
                                 std::function<void(bool)> callback) override;
    std::string GetDataPath(const std::string& samplePackId) const override;
    std::string GetPreviewPath(const std::string& samplePackId) const override;
    std::string GetIdsPath(const std::string& samplePackId) const;
    static std::string GetSamplesFolderPath(const std::string& samplePackId);
    bool IsSamplePackUpToDate(const SamplePackContentData& contentData) const override;
    bool IsSamplePackUpToDate(const Content::Data::SamplePack& samplePack) const override;
    bool StoreSamplesZip(const std::string& samplePackId, const std::string& samplesZipPath) override;
    bool StoreData(const std::string& samplePackId, const std::string& dataPath) override;
    bool IsDownloading() const override { return _isDownloading; }
    void ForgetInstalledVersion(const std::string& samplePackId) override;
    engine::Routine InstallPack(std::string samplePackId, std::string dataPath, std::string dataId,
                                std::string samplesZipPath, std::string samplesId,
                                std::shared_ptr<bool> ok) override;

    // Removes what an interrupted install or write left in the pack folders (staged files and
    // folders, temporary files); run at start, before any install. Returns how many were removed.
    static std::size_t RemoveLeftovers();

    // Whether every sample of the packaged archive lies in the pack's samples folder at its size,
    // so that one removed, cut short or overwritten is found before the pads load it. An archive
    // that cannot be read gives nothing to compare with: true.
    static bool SamplesMatchArchive(const std::string& samplePackId, const std::string& samplesZipPath);

    // Nullopt for a missing or unreadable ids file.
    std::optional<SamplePackIds> ReadIds(const std::string& samplePackId) const;
    bool WriteIds(const std::string& samplePackId, const SamplePackIds& ids) const;

private:
    bool MakeStagedCurrent(const std::string& id, bool data, const std::string& dataId, bool samples,
                           const std::string& samplesId);
    engine::Routine DownloadPack(std::shared_ptr<const Content::Data::SamplePack> pack,
                                 std::function<void(bool)> callback);

    Orvix::Kit::OrvixFiles::IOrvixFilesManager* _filesManager;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutor* _asyncJobExecutor;
    bool _isDownloading = false;
};

}  // namespace StompwellScripts::AdditionalContent
