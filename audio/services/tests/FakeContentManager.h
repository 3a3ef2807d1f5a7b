/*
 * Answers the audio manager's file requests without disk or network. Sample pack downloads succeed
 * at once, while preview downloads queue up until FinishPreview answers them, so a test can act
 * between a request and its answer. Paths are built from the pack id, and the other queries and
 * stores give fixed replies.
 */
#pragma once
// A pack file store for the audio manager's tests: preview downloads answer when the test says.
#include <functional>
#include <string>
#include <vector>

#include "pad/content/SamplePackContentManager.h"

namespace StompwellScripts::Audio::testing {

class FakeContentManager final : public AdditionalContent::ISamplePackContentManager {
public:
    std::vector<std::function<void(bool)>> pendingPreviews;
    std::string previewFolder = "/packs";

    void DownloadSamplePackIfNeeded(const Content::Data::SamplePack&,
                                    std::function<void(bool)> callback) override {
        callback(true);
    }
    void DownloadPreviewIfNeeded(const Content::Data::SamplePack&,
                                 std::function<void(bool)> callback) override {
        pendingPreviews.push_back(std::move(callback));
    }
    std::string GetDataPath(const std::string& id) const override { return "/packs/" + id + "/data.json"; }
    // With the default folder, Devevuz gives /packs/Devevuz_preview.mp3; a test that needs a real
    // file points previewFolder elsewhere.
    std::string GetPreviewPath(const std::string& id) const override {
        return previewFolder + "/" + id + "_preview.mp3";
    }
    bool IsSamplePackUpToDate(const AdditionalContent::SamplePackContentData&) const override { return true; }
    bool IsSamplePackUpToDate(const Content::Data::SamplePack&) const override { return true; }
    bool StoreSamplesZip(const std::string&, const std::string&) override { return true; }
    bool StoreData(const std::string&, const std::string&) override { return true; }
    bool IsDownloading() const override { return false; }

    // Ends the oldest pending preview download.
    void FinishPreview(bool success) {
        // Needs at least one pending request, as front on an empty vector is undefined. The
        // callback leaves the queue before it runs, so it may request another preview itself.
        auto callback = std::move(pendingPreviews.front());
        pendingPreviews.erase(pendingPreviews.begin());
        callback(success);
    }
};

// The texts derive from the id, so Pack("A") holds "A title" and "A-preview", and packs with
// different ids differ there too.
inline Content::Data::SamplePack Pack(const std::string& id) {
    return Content::Data::SamplePack(id, id + " title", "artist", Content::Data::SamplePackDifficulty::Easy,
                                     id + "-preview", 10.0f, 3, true, nullptr, id + "-data", id + "-samples");
}

}  // namespace StompwellScripts::Audio::testing
