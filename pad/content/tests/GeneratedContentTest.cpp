// The generated embedded content and back-end catalogue, read by the app's own parsers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/files/OrvixFilesModule.h"
#include "pad/content/CatalogConfigManager.h"
#include "pad/content/SamplePackManager.h"
#include "platform/http/NetworkReachability.h"
#include "shell/i18n/LocalizationManager.h"

namespace {

using namespace StompwellScripts;
using engine::io::File;

// Language and files module are both static, so TearDown resets the two of them to keep one test's
// setup out of the next.
class GeneratedContentTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    }
    void TearDown() override {
        i18n::LocalizationManager::Reset();
        Orvix::Kit::OrvixFiles::OrvixFilesModule::Reset();
    }
};

// No back end is started here. The packs are stored straight from their packaged paths, and each
// must then load with every sample file in place and at least one lesson.
TEST_F(GeneratedContentTest, EmbeddedContentInstallsAndParses) {
    auto local = AdditionalContent::SamplePackLocalContentSo::LoadFromAssets();
    ASSERT_TRUE(local);
    std::string why;
    // ParseUsable puts its reason in why, so a refused catalogue explains itself in the test
    // output.
    ASSERT_TRUE(Content::CatalogConfigManager::ParseUsable(local->CatalogConfig, &why)) << why;

    auto* executor = engine::GameObject::Create("executor")
                         ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    Orvix::Kit::OrvixFiles::OrvixFilesModule::Initialise(
        executor, "http://127.0.0.1:9", "b", "k", "android", "1", "14",
        Orvix::Kit::OrvixFiles::OrvixFilesRootDataPath::TemporaryCachePath);
    AdditionalContent::SamplePackContentManager content(
        Orvix::Kit::OrvixFiles::OrvixFilesModule::GetOrvixFilesManager(), executor);
    SamplePackManager packs(&content);
    for (const auto& pack : local->SamplePackContentData) {
        // Data and archive are both stored before the load, because the checks below compare the
        // names in the one with the files unpacked from the other.
        ASSERT_TRUE(content.StoreData(pack.SamplePackId, pack.DataPath));
        ASSERT_TRUE(content.StoreSamplesZip(pack.SamplePackId, pack.AudioOpusZipPath));
        ASSERT_TRUE(packs.LoadSamplePackData(pack.SamplePackId)) << pack.SamplePackId;
        for (const auto& sample : packs.GetSamples(pack.SamplePackId))
            EXPECT_TRUE(File::Exists(sample->FullPath())) << sample->FullPath();
        EXPECT_FALSE(packs.GetLessons(pack.SamplePackId).empty());
    }
    // Two full decks of 12. A pack with deck A alone would load just as well, so the size has to
    // be asked for.
    EXPECT_EQ(packs.GetSamples("Devevuz").size(), 24u);
}

// Follows the path of a real launch: the remote value names the catalogue, the catalogue names the
// packs, and each pack is downloaded, unpacked and loaded through the same managers the app uses.
TEST_F(GeneratedContentTest, BackEndCatalogueDownloadsAndUnpacksEveryPack) {
    platform::http::ScopedReachability reachable{true};
    // The database path lies under the test's own root, apart from the generated folder that the
    // server reads its files from.
    backend::Backend server({std::string(ORVIX_GENERATED_DIR) + "/backend", 0, {}},
                            folders.root().string() + "/backend.sqlite3");
    auto remote = nlohmann::json::parse(
        *File::ReadAllText(std::string(ORVIX_GENERATED_DIR) + "/backend/remote-config.json"));
    const std::string catalogId = remote.at("catalog_file_id");
    auto text = File::ReadAllText(std::string(ORVIX_GENERATED_DIR) + "/backend/files/" + catalogId);
    ASSERT_TRUE(text);
    std::string why;
    auto catalogue = Content::CatalogConfigManager::ParseUsable(*text, &why);
    ASSERT_TRUE(catalogue) << why;
    // Lower limits and not exact counts, so the generated catalogue may grow without a change
    // here.
    EXPECT_GE(catalogue->SamplePacks.size(), 12u);
    EXPECT_GE(catalogue->Categories.size(), 4u);

    auto* executor = engine::GameObject::Create("executor")
                         ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    Orvix::Kit::OrvixFiles::OrvixFilesModule::Initialise(
        executor, server.BaseUrl(), "b", "k", "android", "1", "14",
        Orvix::Kit::OrvixFiles::OrvixFilesRootDataPath::TemporaryCachePath);
    AdditionalContent::SamplePackContentManager content(
        Orvix::Kit::OrvixFiles::OrvixFilesModule::GetOrvixFilesManager(), executor);
    SamplePackManager packs(&content);
    for (const auto& raw : catalogue->SamplePacks) {
        auto pack = raw.ToSamplePack();
        // Empty until the callback runs, which keeps a download that never answered apart from one
        // that answered false.
        std::optional<bool> ok;
        content.DownloadSamplePackIfNeeded(*pack, [&](bool r) { ok = r; });
        // Waits for the callback and for the manager to go idle, so that the next pack does not
        // start while this one is still in progress.
        ASSERT_TRUE(PumpUntil([&] { return ok.has_value() && !content.IsDownloading(); }, 20.0)) << pack->Id;
        EXPECT_EQ(ok, true) << pack->Id;
        EXPECT_TRUE(content.IsSamplePackUpToDate(*pack));
        ASSERT_TRUE(packs.LoadSamplePackData(pack->Id)) << pack->Id;
        // The count comes from the catalogue and the lessons from the pack's own data file, so
        // this fails when the two were generated out of step.
        EXPECT_EQ(static_cast<int>(packs.GetLessons(pack->Id).size()), pack->LessonCount) << pack->Id;
    }
}

}  // namespace
