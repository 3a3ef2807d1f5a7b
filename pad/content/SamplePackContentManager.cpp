/*
 * Keeps each pack's files in a folder of its own, with a JSON ids file that records which versions
 * of data, preview and samples lie there. A download compares those ids with the catalogue's,
 * requests the parts that differ, waits for them and hands their paths to the install. The install
 * stages copies under hidden names on a worker thread, then renames them into place and writes the
 * new ids last. The ids file therefore decides whether a pack counts as installed, and blank ids
 * in it mean that the pack has to be fetched again. Previews take a shorter path of their own,
 * outside the executor.
 */
#include "pad/content/SamplePackContentManager.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "foundation/base/AsyncJob.h"
#include "foundation/base/Precondition.h"
#include "pad/samples/SamplePackPaths.h"
#include "platform/zip/ZipArchive.h"

namespace StompwellScripts::AdditionalContent {

using Content::Data::SamplePack;
using engine::io::File;
using Orvix::Kit::BaseKit::Async::AsyncJob;
using Orvix::Kit::BaseKit::Network::RequestError;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orvix::Kit::OrvixFiles::OrvixFileData;

namespace fs = std::filesystem;

namespace {
const engine::Logger kLog("SamplePackContentManager");

// What an install stages in the pack folder before making it current; hidden, so no pack file
// is ever named so.
constexpr const char* kIncomingData = ".incoming_data.json";
constexpr const char* kIncomingSamples = ".incoming-Samples";
// Holds the old samples during the swap, because a rename cannot replace a folder that has files
// in it.
constexpr const char* kOutgoingSamples = ".outgoing-Samples";

// Errors are ignored and an absent name is not an error, so this can be called whether or not
// anything was staged.
void RemoveStaged(const std::string& folder) {
    std::error_code ec;
    fs::remove(folder + "/" + kIncomingData, ec);
    fs::remove_all(folder + "/" + kIncomingSamples, ec);
    fs::remove_all(folder + "/" + kOutgoingSamples, ec);
}

// Samples lie directly in the samples folder: a nested file entry refuses the archive.
void UnpackSamples(const std::string& samplesZipPath, const std::string& destination) {
    // The whole listing is checked before extraction starts, so a nested name such as
    // "kit/kick.wav" stops the archive with nothing written.
    for (const auto& entry : platform::zip::ListEntries(samplesZipPath))
        if (!entry.isDirectory && !File::IsPlainName(entry.name))
            throw platform::zip::ZipError("entry \"" + entry.name + "\" is not a plain file name");
    platform::zip::Extract(samplesZipPath, destination);
}

// Runs on a worker thread: touches only the staging names of the pack folder. Empty when staged.
std::string Stage(const std::string& folder, const std::string& dataPath, const std::string& samplesZipPath) {
    // A stopped install may have left staged files; starting empty keeps them out of this one.
    RemoveStaged(folder);
    try {
        if (!dataPath.empty()) {
            auto bytes = File::ReadAllBytes(dataPath);
            if (!bytes) return "cannot read " + dataPath;
            if (!File::WriteAtomic(folder + "/" + kIncomingData, *bytes)) return "cannot stage the data file";
        }
        if (!samplesZipPath.empty()) UnpackSamples(samplesZipPath, folder + "/" + kIncomingSamples);
    } catch (const std::exception& e) {
        // An archive refused after the data file was staged takes that file with it: the parts go
        // in together or not at all.
        RemoveStaged(folder);
        return std::string("the samples archive is refused: ") + e.what();
    }
    return {};
}
}  // namespace

SamplePackContentManager::SamplePackContentManager(
    Orvix::Kit::OrvixFiles::IOrvixFilesManager* filesManager,
    Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor)
    : _filesManager(filesManager), _asyncJobExecutor(asyncJobExecutor) {
    Precondition::CheckNotNull(_filesManager);
    Precondition::CheckNotNull(_asyncJobExecutor);
}

// The id is joined into the path twice as it stands, as folder and as file name prefix, so test it
// with IsPlainName before writing there.
std::string SamplePackContentManager::GetDataPath(const std::string& id) const {
    return SamplePackPaths::PackFolder(id) + "/" + id + SamplePackPaths::SAMPLE_PACK_DATA;
}
std::string SamplePackContentManager::GetPreviewPath(const std::string& id) const {
    return SamplePackPaths::PackFolder(id) + "/" + id + SamplePackPaths::SAMPLE_PACK_PREVIEW;
}
std::string SamplePackContentManager::GetIdsPath(const std::string& id) const {
    return SamplePackPaths::PackFolder(id) + "/" + id + SamplePackPaths::SAMPLE_PACK_IDS;
}
std::string SamplePackContentManager::GetSamplesFolderPath(const std::string& id) {
    return SamplePackPaths::SamplesFolder(id);
}

std::optional<SamplePackContentManager::SamplePackIds> SamplePackContentManager::ReadIds(
    const std::string& id) const {
    if (!File::IsPlainName(id)) return std::nullopt;
    const std::string path = GetIdsPath(id);
    auto text = File::ReadAllText(path);
    if (!text) return std::nullopt;
    // With exceptions turned off, broken JSON gives a discarded value. It is not an object, so the
    // lookups below return nullopt.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    auto str = [&](const char* key) -> std::optional<std::string> {
        if (!doc.is_object()) return std::nullopt;
        auto it = doc.find(key);
        // An absent or null key reads as an empty id, while a value of another type refuses the
        // file. {"DataId":"d1"} gives "d1" and two empty ids.
        if (it == doc.end() || it->is_null()) return std::string();
        if (!it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto data = str("DataId"), preview = str("PreviewId"), samples = str("SamplesId");
    if (!data || !preview || !samples) {
        kLog.Error("unreadable ids file " + path + "; the pack counts as not downloaded");
        return std::nullopt;
    }
    return SamplePackIds{*data, *preview, *samples};
}

// Replaces the three ids together, so a caller that changes one must pass on the others as read.
bool SamplePackContentManager::WriteIds(const std::string& id, const SamplePackIds& ids) const {
    nlohmann::ordered_json doc;
    doc["DataId"] = ids.DataId;
    doc["PreviewId"] = ids.PreviewId;
    doc["SamplesId"] = ids.SamplesId;
    return File::WriteAtomic(GetIdsPath(id), doc.dump());
}

bool SamplePackContentManager::IsSamplePackUpToDate(const SamplePackContentData& contentData) const {
    auto ids = ReadIds(contentData.SamplePackId);
    // The ids are compared first, so the archive is listed only for a pack that claims to be
    // current. The preview id plays no part.
    if (!ids || ids->DataId != contentData.DataId || ids->SamplesId != contentData.AudioOpusZipId)
        return false;
    if (contentData.AudioOpusZipPath.empty() ||
        SamplesMatchArchive(contentData.SamplePackId, contentData.AudioOpusZipPath))
        return true;
    kLog.Error("the samples of " + contentData.SamplePackId +
               " differ from the app's own copy; it is installed again from it");
    return false;
}

bool SamplePackContentManager::SamplesMatchArchive(const std::string& id, const std::string& samplesZipPath) {
    std::vector<platform::zip::ZipEntry> entries;
    try {
        entries = platform::zip::ListEntries(samplesZipPath);
    } catch (const platform::zip::ZipError&) {
        return true;  // nothing to compare with; installing from it would fail as well
    }
    const std::string folder = GetSamplesFolderPath(id);
    for (const auto& entry : entries) {
        if (entry.isDirectory) continue;
        std::error_code ec;
        // A missing sample sets ec, so it fails the check just as a wrong size does.
        const auto size = fs::file_size(folder + "/" + entry.name, ec);
        if (ec || size != entry.size) return false;
    }
    return true;
}

// For catalogue packs the recorded ids alone decide; the files are not looked at.
bool SamplePackContentManager::IsSamplePackUpToDate(const SamplePack& samplePack) const {
    auto ids = ReadIds(samplePack.Id);
    return ids && ids->DataId == samplePack.DataId && ids->SamplesId == samplePack.SamplesId;
}

bool SamplePackContentManager::StoreData(const std::string& id, const std::string& dataPath) {
    if (!File::IsPlainName(id)) {
        kLog.Error("refused to store data for the unsafe pack id " + id);
        return false;
    }
    auto bytes = File::ReadAllBytes(dataPath);
    if (!bytes) {
        kLog.Error("cannot read " + dataPath);
        return false;
    }
    if (!File::WriteAtomic(GetDataPath(id), *bytes)) return false;
    // Raised after the write, so a listener that reads the file at once gets the new data. The ids
    // file is not changed here.
    PackFilesReplaced.Raise(id);
    return true;
}

bool SamplePackContentManager::StoreSamplesZip(const std::string& id, const std::string& samplesZipPath) {
    if (!File::IsPlainName(id)) {
        kLog.Error("refused to store samples for the unsafe pack id " + id);
        return false;
    }
    try {
        File::CreateDirectory(SamplePackPaths::PackFolder(id));
        // Unpacks straight into the current folder on the calling thread, without the staging that
        // InstallPack uses and without recording an id.
        UnpackSamples(samplesZipPath, GetSamplesFolderPath(id));
    } catch (const std::exception& e) {
        kLog.Error("refused the samples archive of " + id + ": " + e.what());
        return false;
    }
    PackFilesReplaced.Raise(id);
    return true;
}

void SamplePackContentManager::DownloadSamplePackIfNeeded(const SamplePack& samplePack,
                                                          std::function<void(bool)> callback) {
    // A call during a running download is logged and dropped without calling its callback, so ask
    // IsDownloading first.
    if (_isDownloading) {
        engine::Log::Error(
            "You are trying to download a sample pack where another is already downloading, this should not "
            "happen !");
        return;
    }
    if (!File::IsPlainName(samplePack.Id)) {
        kLog.Error("refused to download the pack with the unsafe id " + samplePack.Id);
        callback(false);
        return;
    }
    // Set before the job is handed over, so a second call is turned away even if the job has not
    // started.
    _isDownloading = true;
    // The routine can outlive this call, so it gets a copy of the pack rather than the caller's
    // reference.
    auto pack = std::make_shared<const SamplePack>(samplePack);
    // The job's completion handler clears the flag, which spares DownloadPack from doing so at
    // each co_return. It captures this, so the manager must outlive the job.
    _asyncJobExecutor->Execute(std::make_shared<AsyncJob>(DownloadPack(pack, std::move(callback)),
                                                          [this](bool) { _isDownloading = false; }));
}

engine::Routine SamplePackContentManager::DownloadPack(std::shared_ptr<const SamplePack> pack,
                                                       std::function<void(bool)> callback) {
    // A reference into the pack, valid while the routine's frame holds the shared pointer.
    const std::string& id = pack->Id;
    // Without a readable ids file both parts are fetched. With d1 and s1 recorded and d2 and s1 in
    // the catalogue, only the data is.
    bool updateData = true, updateSamples = true;
    if (auto ids = ReadIds(id)) {
        engine::Log::Breadcrumb("File with Ids exist");
        updateData = ids->DataId != pack->DataId;
        updateSamples = ids->SamplesId != pack->SamplesId;
    }
    engine::Log::Breadcrumb(
        (updateData ? "We need to update/dl data file for " : "We don't need to update/dl data file for ") +
        id);
    if (!updateData && !updateSamples) {
        callback(true);
        co_return;
    }

    // Shared with the callbacks, which may arrive after this routine has ended.
    struct State {
        bool error = false;
        std::optional<OrvixFileData> data, samples;
    };
    auto state = std::make_shared<State>();
    // One flag serves both requests: the first failure ends the wait without waiting for the other
    // part.
    auto fail = [state](const RequestError&) { state->error = true; };
    if (updateData)
        _filesManager->RequestFilePath(
            pack->DataId, [state](const OrvixFileData& f) { state->data = f; }, fail);
    if (updateSamples)
        _filesManager->RequestFilePath(
            pack->SamplesId, [state](const OrvixFileData& f) { state->samples = f; }, fail);
    // A part that was not requested counts as delivered, otherwise a data-only update would wait
    // forever.
    auto delivered = [state, updateData, updateSamples] {
        return state->error || ((!updateData || state->data) && (!updateSamples || state->samples));
    };
    co_await engine::WaitUntil(delivered);
    if (state->error) {
        callback(false);
        co_return;
    }
    if (updateData) engine::Log::Breadcrumb("Storing data file " + state->data->filePath + " for " + id);
    if (updateSamples)
        engine::Log::Breadcrumb("Storing sample file " + state->samples->filePath + " for " + id);
    auto ok = std::make_shared<bool>(false);
    // Made before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
    engine::Routine install = InstallPack(id, updateData ? state->data->filePath : "", pack->DataId,
                                          updateSamples ? state->samples->filePath : "", pack->SamplesId, ok);
    co_await std::move(install);
    // The downloaded data file is dropped once the pack folder has its own copy; after a failed
    // install it stays.
    if (updateData && *ok) _filesManager->RemoveFileLocally(state->data->fileId);
    if (updateSamples)
        _filesManager->RemoveFileLocally(state->samples->fileId);  // a refused archive is not kept
    callback(*ok);
}

// The strings are taken by value because a coroutine's frame keeps copies, whereas a reference to
// a caller's temporary could dangle after the first suspension.
engine::Routine SamplePackContentManager::InstallPack(std::string id, std::string dataPath,
                                                      std::string dataId, std::string samplesZipPath,
                                                      std::string samplesId, std::shared_ptr<bool> ok) {
    *ok = false;
    if (!File::IsPlainName(id)) {
        kLog.Error("refused to install the unsafe pack id " + id);
        co_return;
    }
    const std::string folder = SamplePackPaths::PackFolder(id);
    // Unpacking tens of megabytes takes long enough to stall frames: it runs beside them.
    auto staging = std::make_shared<std::future<std::string>>(
        std::async(std::launch::async, Stage, folder, dataPath, samplesZipPath));
    // A zero wait merely polls. It relies on launch::async: a deferred task would never report
    // ready. A future cannot be copied, so the lambda shares it by pointer, and destroying the
    // last pointer waits for the worker to finish.
    auto staged = [staging] {
        return staging->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    co_await engine::WaitUntil(staged);
    // The future gives its result once, hence the local copy. An empty text means that the
    // requested parts are staged.
    const std::string error = staging->get();
    if (!error.empty()) {
        kLog.Error("nothing of " + id + " was stored: " + error);
        co_return;
    }
    *ok = MakeStagedCurrent(id, !dataPath.empty(), dataId, !samplesZipPath.empty(), samplesId);
}

bool SamplePackContentManager::MakeStagedCurrent(const std::string& id, bool data, const std::string& dataId,
                                                 bool samples, const std::string& samplesId) {
    const std::string folder = SamplePackPaths::PackFolder(id);
    // Read before the ids are blanked, since the preview id has to survive both writes. A pack
    // with no readable ids already counts as not installed and needs no blanking.
    const auto previous = ReadIds(id);
    const std::string previewId = previous ? previous->PreviewId : "";
    // Until the ids file names the new versions the pack counts as out of date, so that a stop
    // halfway through has it installed again rather than played from mixed files.
    if (previous && !WriteIds(id, {"", previewId, ""})) {
        // No current file has been touched yet, so the old version stays in place under its old
        // ids.
        RemoveStaged(folder);
        return false;
    }
    std::error_code ec;
    if (data) fs::rename(folder + "/" + kIncomingData, GetDataPath(id), ec);
    // A failed data rename leaves ec set, and the samples are then not touched.
    if (!ec && samples) {
        const std::string current = GetSamplesFolderPath(id), outgoing = folder + "/" + kOutgoingSamples;
        // On a first install there is no folder to move aside, and none to put back on failure.
        const bool hadSamples = File::DirectoryExists(current);
        if (hadSamples) fs::rename(current, outgoing, ec);
        if (!ec) fs::rename(folder + "/" + kIncomingSamples, current, ec);
        // Putting the old samples back uses its own error code, so that the cause in ec is still
        // there to be logged.
        std::error_code back;
        if (ec && hadSamples) fs::rename(outgoing, current, back);
    }
    // After a successful swap this deletes the old samples, which now lie under the outgoing name.
    RemoveStaged(folder);
    if (ec) {
        kLog.Error("cannot make the new files of " + id + " current: " + ec.message());
        return false;
    }
    // Going from d1, s1 to d2, s2 with preview p1, the file reads d1, p1, s1 at first, then blank,
    // p1, blank during the renames, and d2, p1, s2 from here.
    const bool recorded = WriteIds(id, {dataId, previewId, samplesId});
    // Raised even if the ids could not be written, because the files on disk have changed either
    // way; the return value tells whether the version was recorded.
    PackFilesReplaced.Raise(id);
    return recorded;
}

void SamplePackContentManager::ForgetInstalledVersion(const std::string& id) {
    auto ids = ReadIds(id);
    // Ids that are already blank are neither logged nor written again, so repeated calls cost one
    // read.
    if (!ids || (ids->DataId.empty() && ids->SamplesId.empty())) return;
    kLog.Error("the files of " + id + " cannot be played; the pack counts as not up to date");
    // The files stay on disk. Blank ids differ from any non-empty catalogue id, so the next
    // download requests both parts, and the preview stays valid.
    WriteIds(id, {"", ids->PreviewId, ""});
}

std::size_t SamplePackContentManager::RemoveLeftovers() {
    std::size_t removed = 0;
    std::error_code ec;
    // If the root cannot be opened, the error code makes this an empty range and the result is 0.
    for (const auto& entry : fs::directory_iterator(SamplePackPaths::Root(), ec)) {
        // is_directory follows links, so links are ruled out separately; the removal then keeps to
        // real folders under the root.
        if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
        const std::string folder = entry.path().string();
        // Counted before removal, as RemoveStaged reports nothing. symlink_status also finds a
        // dangling link, and a staged folder counts as one whatever it holds.
        for (const char* name : {kIncomingData, kIncomingSamples, kOutgoingSamples})
            if (fs::exists(fs::symlink_status(folder + "/" + name, ec))) ++removed;
        RemoveStaged(folder);
        removed += platform::zip::RemoveLeftovers(folder);
    }
    return removed;
}

void SamplePackContentManager::DownloadPreviewIfNeeded(const SamplePack& samplePack,
                                                       std::function<void(bool)> callback) {
    // Copied because the file may arrive after the caller's pack is gone.
    const std::string id = samplePack.Id;
    if (!File::IsPlainName(id)) {
        kLog.Error("refused to download the preview of the unsafe pack id " + id);
        callback(false);
        return;
    }
    // Stays blank for a pack without ids, so storing its preview does not make the pack itself
    // count as installed: the file then reads blank, p1, blank.
    SamplePackIds noted;
    if (auto ids = ReadIds(id)) {
        noted.DataId = ids->DataId;
        noted.SamplesId = ids->SamplesId;
        if (ids->PreviewId == samplePack.PreviewId) {
            callback(true);
            return;
        }
    }
    noted.PreviewId = samplePack.PreviewId;
    // The success callback uses this, so the manager must still exist when the file arrives.
    _filesManager->RequestFilePath(
        samplePack.PreviewId,
        [this, id, noted, callback](const OrvixFileData& file) {
            auto bytes = File::ReadAllBytes(file.filePath);
            if (!bytes || !File::WriteAtomic(GetPreviewPath(id), *bytes) || !WriteIds(id, noted)) {
                callback(false);
                return;
            }
            // Reached when both the picture and the ids are stored, in that order, so the ids file
            // does not name a picture that failed to be written.
            _filesManager->RemoveFileLocally(file.fileId);
            callback(true);
        },
        [callback](const RequestError&) { callback(false); });
}

}  // namespace StompwellScripts::AdditionalContent
