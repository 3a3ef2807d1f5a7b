// Every generated fixture, good and hostile, through the app's own readers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "pad/content/CatalogConfigManager.h"
#include "pad/content/SamplePackManager.h"
#include "shell/i18n/LocalizationManager.h"

namespace {

using namespace StompwellScripts;
using engine::io::File;

const std::string kFixtures = std::string(ORVIX_GENERATED_DIR) + "/fixtures";

// Requests are dropped and neither callback is ever called, so packs can get in only through
// StoreData and StoreSamplesZip, with files taken from disk.
struct NoFiles : Orvix::Kit::OrvixFiles::IOrvixFilesManager {
    void RequestFilePath(const std::string&, Orvix::Kit::OrvixFiles::FileDownloaded,
                         std::function<void(const Orvix::Kit::BaseKit::Network::RequestError&)>) override {}
    void RemoveFileLocally(const std::string&) override {}
    bool IsFileStoredLocally(const std::string&) const override { return false; }
};

class GeneratedFixturesTest : public engine::testing::EngineTest {
protected:
    NoFiles files;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    nlohmann::json fixtures;
    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        executor = engine::GameObject::Create("executor")
                       ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        // Keeps the list of fixture records. Each names its file by Id, its reader by Kind and the
        // outcome by Expect, so the tests below share one list and pick their own kind.
        fixtures = nlohmann::json::parse(*File::ReadAllText(kFixtures + "/fixtures.json")).at("Fixtures");
    }
    void TearDown() override { i18n::LocalizationManager::Reset(); }
    static std::string PathOf(const nlohmann::json& f) {
        return kFixtures + "/files/" + f.at("Id").get<std::string>();
    }
};

// Storing must succeed for bad data as well: the file is copied first and judged only when it is
// loaded, so the verdict compared with Expect is that of LoadSamplePackData.
TEST_F(GeneratedFixturesTest, PackDataIsKeptOrRefusedAsEachFixtureSays) {
    int checked = 0;
    for (const auto& f : fixtures) {
        if (f.at("Kind") != "data") continue;
        // New managers for each fixture, since all of them use the id "Fixture" and a pack loaded
        // in one pass must not answer for the next.
        AdditionalContent::SamplePackContentManager content(&files, executor);
        SamplePackManager packs(&content);
        ASSERT_TRUE(content.StoreData("Fixture", PathOf(f)));
        const bool kept = packs.LoadSamplePackData("Fixture");
        EXPECT_EQ(kept, f.at("Expect") == "ok") << f.at("Id") << ": " << f.at("Description");
        ++checked;
    }
    // Without a lower limit the test would pass with nothing checked if the list were empty or the
    // kind had another name. At least 31 fixtures must have run.
    EXPECT_GT(checked, 30);
}

// One manager serves all archives here; what is made new in each pass is the samples folder, which
// holds a single marker file before the archive is tried.
TEST_F(GeneratedFixturesTest, ArchivesAreUnpackedOrRefusedWithoutTouchingTheFolder) {
    AdditionalContent::SamplePackContentManager content(&files, executor);
    int checked = 0;
    for (const auto& f : fixtures) {
        if (f.at("Kind") != "samples") continue;
        // Broken Opus bytes are the audio engine's to refuse when it decodes them.
        if (f.at("Fault") == "broken_opus") continue;
        const std::string folder =
            AdditionalContent::SamplePackContentManager::GetSamplesFolderPath("Fixture");
        File::DeleteDirectory(folder);
        File::WriteAtomic(folder + "/before.opus", std::string_view("kept"));
        const bool stored = content.StoreSamplesZip("Fixture", PathOf(f));
        EXPECT_EQ(stored, f.at("Expect") == "ok") << f.at("Id") << ": " << f.at("Description");
        if (!stored) {
            // The marker is looked at only after a refusal, where the folder must be as it was. An
            // accepted archive may replace what the folder held.
            EXPECT_EQ(File::ReadAllText(folder + "/before.opus"), "kept") << f.at("Id");
        }
        // This is where an entry named with two parent steps would land, outside the samples
        // folder. It is checked for accepted archives too.
        EXPECT_FALSE(File::Exists(folder + "/../../evil.opus")) << f.at("Id");
        ++checked;
    }
    EXPECT_GT(checked, 8);
}

// Expect has three kinds of answer: "refused" means no catalogue at all, "pack_refused" means a
// usable catalogue in which one pack is affected, and for other values it is enough that the
// catalogue is usable.
TEST_F(GeneratedFixturesTest, CataloguesAreUsableRefusedOrLoseTheirBadPack) {
    for (const auto& f : fixtures) {
        if (f.at("Kind") != "catalog") continue;
        auto text = File::ReadAllText(PathOf(f));
        ASSERT_TRUE(text) << f.at("Id");
        std::string why;
        auto config = Content::CatalogConfigManager::ParseUsable(*text, &why);
        const std::string expect = f.at("Expect");
        if (expect == "refused") {
            EXPECT_FALSE(config) << f.at("Id") << ": " << f.at("Description");
            continue;
        }
        ASSERT_TRUE(config) << f.at("Id") << ": " << why;
        if (expect != "pack_refused") continue;
        const std::string fault = f.at("Fault");
        // Pack can be null in a record, and reading a null as a string would throw, hence the test
        // before the conversion.
        const std::string pack = f.at("Pack").is_null() ? "" : f.at("Pack").get<std::string>();
        auto it = std::find_if(config->SamplePacks.begin(), config->SamplePacks.end(),
                               [&](const auto& p) { return p.Id == pack; });
        // Faults are matched by prefix, so several variants of a bad id or difficulty share one
        // expectation.
        if (fault.starts_with("pack_id")) {
            EXPECT_EQ(it, config->SamplePacks.end()) << f.at("Id") << ": an unsafe pack id is dropped";
        } else if (fault.starts_with("difficulty")) {
            // Unlike a bad id, a bad difficulty does not cost the catalogue its pack; the pack
            // must still be found before its value is read.
            ASSERT_NE(it, config->SamplePacks.end()) << f.at("Id");
            EXPECT_EQ(it->Difficulty, 0) << f.at("Id") << ": an unknown difficulty counts as Easy";
        } else if (fault == "hostile_file_ids") {
            ASSERT_NE(it, config->SamplePacks.end());
            // The files kit refuses these ids before any request, so the pack can never be downloaded.
            EXPECT_FALSE(File::IsPlainName(it->DataId) && File::IsPlainName(it->AudioOpusId)) << f.at("Id");
        } else {
            // Fails for a fault that no branch knows, so a new kind of fixture cannot pass without
            // an expectation of its own.
            ADD_FAILURE() << "unexpected fixture " << f.at("Id");
        }
    }
}

}  // namespace
