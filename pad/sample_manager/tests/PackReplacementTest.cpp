// A pack whose files are replaced while pad views, lessons and steps still point at its samples:
// the pack data loader under the sample manager, over pack files written by the test.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "pad/sample_manager/SampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Sample::testing {
namespace {

using engine::io::File;
using Nav = ScreenNavigationEnum;

// Pack files by id in a test folder; the test says when they were replaced.
class FolderContent final : public AdditionalContent::ISamplePackContentManager {
public:
    // The folder has to exist already, since nothing in this class creates it.
    explicit FolderContent(std::string folder) : _folder(std::move(folder)) {}
    // n samples named <prefix><i>, deck A first, and one lesson over the first and the last.
    void Write(const std::string& id, int n, const std::string& prefix) {
        // A sample's list index equals its Position, so index 20 of a 24-sample pack with prefix
        // "a" is "a20".
        nlohmann::json samples = nlohmann::json::array();
        for (int i = 0; i < n; ++i)
            samples.push_back({{"Group", "Drums"},
                               {"FileName", prefix + std::to_string(i)},
                               {"Duration", 1.0},
                               {"Position", i},
                               {"InterruptGroup", false}});
        // For 24 samples with prefix "a" the events name "a0" at 1.0 and "a23" at 2.0, which is
        // why the last active sample of the lesson is "a23".
        nlohmann::json events = {{{"NotesId", {prefix + "0"}}, {"Time", 1.0}},
                                 {{"NotesId", {prefix + std::to_string(n - 1)}}, {"Time", 2.0}}};
        // The brace depth matters: nlohmann turns a list of string-keyed pairs into an object, and
        // the further level around it makes Lessons an array holding that one object.
        nlohmann::json doc = {
            {"SamplePackId", id}, {"Samples", samples}, {"Lessons", {{{"Events", events}}}}};
        // A failed fatal assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(File::WriteAtomic(GetDataPath(id), doc.dump()));
    }
    void Replace(const std::string& id, int n, const std::string& prefix) {
        Write(id, n, prefix);
        // Raised after the new file is in place, so a listener that reads at once finds the new
        // samples.
        PackFilesReplaced.Raise(id);
    }

    // Write and the loader both take the path from here, which is how the loader comes to read the
    // test's own files: "Big" gives Big_data.json in the folder.
    std::string GetDataPath(const std::string& id) const override {
        return _folder + "/" + id + "_data.json";
    }
    // The callback is never called, so code that waits for a download would wait forever.
    void DownloadSamplePackIfNeeded(const Content::Data::SamplePack&, std::function<void(bool)>) override {}
    void DownloadPreviewIfNeeded(const Content::Data::SamplePack&, std::function<void(bool)>) override {}
    std::string GetPreviewPath(const std::string&) const override { return {}; }
    // Packs always count as up to date, so only PackFilesReplaced tells the loader about a change.
    bool IsSamplePackUpToDate(const AdditionalContent::SamplePackContentData&) const override { return true; }
    bool IsSamplePackUpToDate(const Content::Data::SamplePack&) const override { return true; }
    bool StoreSamplesZip(const std::string&, const std::string&) override { return false; }
    bool StoreData(const std::string&, const std::string&) override { return false; }
    bool IsDownloading() const override { return false; }

private:
    std::string _folder;
};

// Runs the real loader under the real manager; the audio is faked and the files come from
// FolderContent. Members are destroyed in reverse order, so the manager goes before the loader and
// the audio it points at.
class PackReplacementTest : public engine::testing::EngineTest, protected SampleManagerFakes {
protected:
    PackReplacementTest() : SampleManagerFakes({RawPack("Devevuz"), RawPack("Big"), RawPack("Small")}) {}
    FakeNativeAudioManager audio;
    FolderContent content{folders.data()};
    SamplePackManager loader{&content};
    std::unique_ptr<SampleManager> manager;

    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        // "Devevuz" is in the catalogue as the default pack but gets no file, so a test here must
        // not make it current.
        content.Write("Big", 24, "a");
        content.Write("Small", 12, "b");
        manager = std::make_unique<SampleManager>(&audio, &loader, raws, &configs, &lastUsed, &played,
                                                  &amplitude, &events, &switches, "Devevuz");
    }
    void TearDown() override { i18n::LocalizationManager::Reset(); }
    void Current(const std::string& id) {
        ASSERT_TRUE(manager->SetCurrentSamplePackId(id, Nav::CatalogueScreen, false, {}));
    }
    // Pads come first in a load, so the front sample shows which version of the pack reached the
    // audio. The placeholder keeps back() off an empty list.
    std::string LoadedFirstPad() const {
        return audio.loads.empty() ? "<none>" : audio.loads.back().front()->FileName();
    }
};

TEST_F(PackReplacementTest, ObjectsOfAReplacedPackStayUsableUntilItIsChosenAgain) {
    Current("Big");
    // What the deck B pad view and a lesson keep after a switch to a 12-pad pack.
    PadSample* deckB = loader.GetSamples("Big")[20].get();
    // Raw pointers, so from here on the test relies on the loader to keep the old objects alive.
    const Lessons::Lesson* lesson = loader.GetLessons("Big")[0].get();
    Current("Small");
    // "Small" is current at this point, so the replacement concerns a pack that is loaded but not
    // in use.
    content.Replace("Big", 24, "c");

    EXPECT_EQ(deckB->FileName(), "a20");
    EXPECT_EQ(lesson->ActiveSamples.back()->FileName(), "a23");
    EXPECT_EQ(loader.GetLessons("Big").size(), 1u) << "served as read until it is chosen again";
    // Not loaded here means due to be read again; the old lists are still served, as the line
    // before shows.
    EXPECT_FALSE(loader.IsLoaded("Big"));

    Current("Big");
    // Choosing the pack reads the new file, and the new objects take the place of the old in the
    // loader's lists.
    EXPECT_EQ(loader.GetSamples("Big")[20]->FileName(), "c20");
    EXPECT_EQ(LoadedFirstPad(), "c0");
    EXPECT_EQ(deckB->FileName(), "a20") << "still alive for whoever held it";
}

TEST_F(PackReplacementTest, TheCurrentPackChosenAgainAfterItsFilesWereReplacedIsReloaded) {
    Current("Big");
    // Counts loads rather than names, because an unwanted reload of unchanged files would deliver
    // the same names.
    const std::size_t loads = audio.loads.size();
    Current("Big");
    EXPECT_EQ(audio.loads.size(), loads) << "unchanged files: nothing to do";

    content.Replace("Big", 24, "d");
    // The replacement alone leaves the manager's pad states alone: the old pads are still served
    // and still known to it.
    EXPECT_EQ(manager->GetSampleState(*loader.GetSamples("Big")[0]), SampleState::Activated);
    Current("Big");
    // The id is the same as the current one, yet the pack is loaded once more because its files
    // changed.
    EXPECT_EQ(audio.loads.size(), loads + 1);
    EXPECT_EQ(LoadedFirstPad(), "d0");
    // GetSampleState throws for pads the manager doesn't hold, so this also shows that its states
    // were rebuilt for the new objects.
    EXPECT_EQ(manager->GetSampleState(*loader.GetSamples("Big")[0]), SampleState::Activated);

    // Five samples are refused, where the packs of 12 and 24 above were accepted.
    content.Replace("Big", 5, "bad");
    EXPECT_FALSE(manager->SetCurrentSamplePackId("Big", Nav::CatalogueScreen, false, {}));
    EXPECT_EQ(loader.GetSamples("Big")[0]->FileName(), "d0") << "refused new data keeps what was read";
    EXPECT_EQ(manager->GetCurrentSamplePackId(), "Big");
}

}  // namespace
}  // namespace StompwellScripts::Sample::testing
