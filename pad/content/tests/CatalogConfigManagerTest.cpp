/*
 * Runs the catalogue step of a launch against an in-process back end and checks which catalogue
 * wins: the downloaded one, the stored copy or the embedded one. The fixture writes the back end's
 * files and remote values under the test's own root folder, starts the server and prepares one
 * embedded pack. Each Launch makes a new CatalogConfigManager but keeps the resolver, the files
 * module, the pack store and the disk, so a launch sees what the earlier ones left and the order
 * of steps inside a test matters. Between launches the tests change one input, then read the
 * title, the log and the files.
 */
#include "pad/content/CatalogConfigManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "backend/Backend.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "foundation/files/OrvixFilesModule.h"
#include "platform/http/NetworkReachability.h"
#include "platform/zip/tests/ZipFixture.h"

namespace {

using namespace StompwellScripts;
using Content::CatalogConfigManager;
using Content::Data::Raw::CatalogConfigRaw;
using engine::io::File;

// Both members are read at each call, so a test can change them between launches without building
// a new helper.
struct FakeScreens : DynamicScreens::DynamicScreenHelper {
    bool ready = true;
    std::set<std::string> custom;
    bool IsReady() const override { return ready; }
    bool CustomViewExists(const std::string& name) const override { return custom.contains(name); }
};

// The title is pasted into the JSON as it stands, so it must not need escaping. Without the
// default pack the text still parses and has both categories, so that what a refusal can rest on
// is the absence of Devevuz.
std::string Catalogue(const std::string& version, const std::string& title, bool withDefault = true) {
    std::string packs = withDefault ? R"({"Id":"Devevuz","Title":")" + title +
                                          R"(","DataId":"dev-data","AudioOpusId":"dev-opus"})"
                                    : R"({"Id":"Other"})";
    return R"({"Version":")" + version + R"(","SamplePacks":[)" + packs +
           R"(],"Categories":[{"Id":"catalog_category_new","OrderedPackIds":[]},{"Id":"catalog_category_popular","OrderedPackIds":[]}]})";
}

class CatalogConfigManagerTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};
    std::string data = folders.root().string() + "/backend";
    std::unique_ptr<backend::Backend> server;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    // Declared before the resolver, which is given a raw pointer to it, so that it outlives the
    // resolver.
    std::unique_ptr<Orvix::Kit::RemoteConfigKit::RemoteConfigStorageFile> storage;
    std::unique_ptr<Orvix::Kit::RemoteConfigKit::RemoteConfigResolverNetwork> resolver;
    std::unique_ptr<AdditionalContent::SamplePackContentManager> content;
    AdditionalContent::SamplePackLocalContentSo local;
    FakeScreens screens;
    // Set by Launch inside the callback, since looking for the file after the launch could not
    // tell which of the two came first.
    bool storedAtCallback = false;

    void SetUp() override {
        File::WriteAtomic(data + "/files/cat-good", Catalogue("server", "Dévé ünicode"));
        // Cut off in the middle of a literal, so the download succeeds but its text does not
        // parse.
        File::WriteAtomic(data + "/files/cat-broken", std::string_view("{\"SamplePacks\": [tru"));
        File::WriteAtomic(data + "/files/cat-nodefault", Catalogue("server", "x", false));
        // Each key leads to a different outcome: catalog_file_id names a file the server has,
        // catalog_abtest_id names the embedded catalogue. The title of a launch therefore shows
        // which key was used.
        File::WriteAtomic(
            data + "/remote-config.json",
            std::string_view(R"({"catalog_file_id": "cat-good", "catalog_abtest_id": "cat-embedded"})"));
        // The server starts before the files module and the resolver are set up, because both are
        // given its base URL.
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {}});
        executor = engine::GameObject::Create("executor")
                       ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        Orvix::Kit::OrvixFiles::OrvixFilesModule::Initialise(
            executor, server->BaseUrl(), "b", "k", "android", "1", "14",
            Orvix::Kit::OrvixFiles::OrvixFilesRootDataPath::TemporaryCachePath);
        storage = std::make_unique<Orvix::Kit::RemoteConfigKit::RemoteConfigStorageFile>("v1");
        resolver = std::make_unique<Orvix::Kit::RemoteConfigKit::RemoteConfigResolverNetwork>(
            &device, storage.get(), server->BaseUrl() + "/remote-config", "token", "iid", 15, 6);
        content = std::make_unique<AdditionalContent::SamplePackContentManager>(Files(), executor);

        const std::string packData = folders.root().string() + "/embedded/data.json";
        const std::string packZip = folders.root().string() + "/embedded/samples.zip";
        File::WriteAtomic(packData, std::string_view("{\"SamplePackId\":\"Devevuz\"}"));
        platform::zip::testing::MakeZip(packZip, {{"kick.opus", "K"}});
        // The embedded catalogue has its own id, version and title, so a launch that falls back to
        // it can be told from the others by title alone.
        local = {"cat-embedded",
                 Catalogue("embedded", "Embedded"),
                 {{"Devevuz", "dev-data", packData, "dev-opus", packZip}}};
    }
    // The module is static, so without the reset the next test would find it still set up with
    // this test's executor and server address.
    void TearDown() override { Orvix::Kit::OrvixFiles::OrvixFilesModule::Reset(); }
    Orvix::Kit::OrvixFiles::IOrvixFilesManager* Files() {
        return Orvix::Kit::OrvixFiles::OrvixFilesModule::GetOrvixFilesManager();
    }

    // Runs a launch's catalogue step and returns the chosen catalogue's first pack title.
    std::string Launch(int* callbacks = nullptr, double frameSeconds = 1.0 / 60.0) {
        // Local to the call, so nothing chosen in one launch reaches the next through the manager
        // itself.
        CatalogConfigManager manager(content.get());
        std::optional<std::string> title;
        int calls = 0;
        manager.LoadConfig(
            executor, resolver.get(), Files(), local,
            [&](const CatalogConfigRaw& c) {
                ++calls;
                title = c.SamplePacks.empty() ? "<none>" : c.SamplePacks[0].Title;
                storedAtCallback = File::Exists(CatalogConfigManager::StoragePath());
            },
            &screens);
        // If the time runs out, title is still empty and the caller gets "<no callback>", which
        // matches no expected title.
        PumpUntil([&] { return title.has_value(); }, 20.0, frameSeconds);
        // The wait ends at the first callback; the two extra frames give a second one the chance
        // to show up in calls.
        Frames(2);
        if (callbacks) *callbacks = calls;
        return title.value_or("<no callback>");
    }
    // The file is replaced whole, so the other key disappears from the remote values. Deleting the
    // resolved key matters as much as the write: the next launch must ask the server again and not
    // reuse the value it already resolved.
    void SetRemote(const std::string& key, const std::string& value) {
        File::WriteAtomic(data + "/remote-config.json", "{\"" + key + "\": \"" + value + "\"}");
        resolver->DeleteResolvedKey(key);
    }
};

TEST_F(CatalogConfigManagerTest, ChoosesTheCatalogueByRemoteValueAndStoredCopy) {
    // A good download is used and stored with the app's version.
    EXPECT_EQ(Launch(), "Dévé ünicode");
    EXPECT_FALSE(storedAtCallback) << "the callback runs before the copy is stored";
    auto stored = CatalogConfigRaw::Parse(*File::ReadAllText(CatalogConfigManager::StoragePath()));
    ASSERT_TRUE(stored);
    // The download carried the version "server". The stored copy carries the app's version
    // instead, and that is what decides at a later launch whether the copy may be used.
    EXPECT_EQ(stored->Version, engine::Application::version());
    EXPECT_EQ(stored->SamplePacks[0].Title, "Dévé ünicode") << "non-ASCII titles read back unchanged";
    EXPECT_EQ(CatalogConfigManager::CatalogConfigAbtestValue(), "catalog_file_id");

    struct Case {
        const char* name;
        std::string remote;
        std::string expectedTitle;
        const char* logLine;
    };
    // The cases share the copy stored by the first launch. The embedded id must leave that copy in
    // place, because the cases after it expect its title, and a failed or unusable download must
    // not overwrite it either.
    const Case cases[] = {
        {"the embedded id", "cat-embedded", "Embedded", nullptr},
        {"no remote value, stored copy of this version", "", "Dévé ünicode", "Using stored config instead."},
        {"failed download", "cat-missing", "Dévé ünicode",
         "Could not download remote config (ID : cat-missing)"},
        {"download that does not parse", "cat-broken", "Dévé ünicode",
         "Could not download remote config (ID : cat-broken)"},
        {"download without the default pack", "cat-nodefault", "Dévé ünicode", "lacks the default pack"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a line logged by an earlier launch cannot satisfy this one's
        // check.
        log.Clear();
        SetRemote("catalog_file_id", c.remote);
        EXPECT_EQ(Launch(), c.expectedTitle) << c.name;
        if (c.logLine) {
            EXPECT_TRUE(log.ContainsError(c.logLine)) << c.name;
        }
    }
    EXPECT_FALSE(Files()->IsFileStoredLocally("cat-broken")) << "a bad file is not kept";

    // A stored copy of another app version is not used.
    File::WriteAtomic(CatalogConfigManager::StoragePath(), Catalogue("0.0.1-old", "Old"));
    // With no remote value and a stored copy of version 0.0.1-old, the embedded catalogue is the
    // only one left to use.
    SetRemote("catalog_file_id", "");
    log.Clear();
    EXPECT_EQ(Launch(), "Embedded");
    EXPECT_TRUE(log.ContainsError("Using embedded config instead."));
}

// The presence of the custom view no_famous_content moves the launch from catalog_file_id to
// catalog_abtest_id. Screens that never get ready must not hold the launch for ever.
TEST_F(CatalogConfigManagerTest, CustomPageSwitchesTheKeyAndSlowScreensHitTheDeadline) {
    screens.custom.insert("no_famous_content");
    EXPECT_EQ(Launch(), "Embedded") << "catalog_abtest_id names the embedded catalogue";
    EXPECT_EQ(CatalogConfigManager::CatalogConfigAbtestValue(), "catalog_abtest_id");

    screens.ready = false;
    int callbacks = 0;
    // Half-second frames reach the deadline in far fewer pumps than the default sixtieth of a
    // second.
    EXPECT_EQ(Launch(&callbacks, 0.5), "Embedded");
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(log.ContainsError("did not get ready in time"));
}

TEST_F(CatalogConfigManagerTest, EmbeddedPacksAreInstalledOnceAndRecorded) {
    // A copy, taken before the archive path is changed below, so it still describes the intact
    // pack when asking whether it is up to date.
    AdditionalContent::SamplePackContentData pack = local.SamplePackContentData[0];
    EXPECT_FALSE(content->IsSamplePackUpToDate(pack));
    const std::string zip = pack.AudioOpusZipPath;
    local.SamplePackContentData[0].AudioOpusZipPath = folders.root().string() + "/embedded/broken.zip";
    // Starts with the signature of a ZIP entry but ends at once, so the file exists and looks like
    // an archive yet cannot be unpacked.
    File::WriteAtomic(local.SamplePackContentData[0].AudioOpusZipPath,
                      std::string_view("PK\x03\x04 cut short"));
    EXPECT_EQ(Launch(), "Dévé ünicode") << "a broken packaged archive does not stop the launch";
    // Data file and samples count as one install: when the archive fails, the data file goes too
    // and the pack is not recorded, so the next launch tries again.
    EXPECT_FALSE(File::Exists(content->GetDataPath("Devevuz"))) << "nor leaves the new data file alone";
    EXPECT_FALSE(content->IsSamplePackUpToDate(pack));

    local.SamplePackContentData[0].AudioOpusZipPath = zip;
    Launch();
    EXPECT_TRUE(content->IsSamplePackUpToDate(pack));
    EXPECT_EQ(File::ReadAllText(AdditionalContent::SamplePackContentManager::GetSamplesFolderPath("Devevuz") +
                                "/kick.opus"),
              "K");
    int replaced = 0;
    // Subscribed after the install, so only a replacement made by the launch that follows is
    // counted.
    content->PackFilesReplaced.Subscribe([&](const std::string&) { ++replaced; });
    Launch();
    EXPECT_EQ(replaced, 0) << "an up-to-date embedded pack is skipped";
}

// A sample of the installed pack removed, cut short or overwritten is put back from the app's own
// copy at the next launch, before anything reads it; no download is asked for.
TEST_F(CatalogConfigManagerTest, AnEmbeddedPackWhoseSamplesWereDamagedIsInstalledAgain) {
    const AdditionalContent::SamplePackContentData& pack = local.SamplePackContentData[0];
    Launch();
    ASSERT_TRUE(content->IsSamplePackUpToDate(pack));
    const std::string kick =
        AdditionalContent::SamplePackContentManager::GetSamplesFolderPath("Devevuz") + "/kick.opus";
    int replaced = 0;
    content->PackFilesReplaced.Subscribe([&](const std::string&) { ++replaced; });
    // The three damages are wrong bytes, an empty file and no file. Each is applied to the pack as
    // the previous pass repaired it, so a pass that fails to repair also upsets the next.
    const std::function<void()> damages[] = {
        [&] { File::WriteAtomic(kick, std::string_view("OggS but not audio")); },
        [&] { File::WriteAtomic(kick, std::string_view("")); },
        [&] { std::filesystem::remove(kick); },
    };
    for (const auto& damage : damages) {
        damage();
        log.Clear();
        replaced = 0;
        Launch();
        // Exactly one signal per repair: none would leave listeners with the old files, two would
        // mean that the pack was installed twice.
        EXPECT_EQ(replaced, 1);
        EXPECT_TRUE(log.ContainsError("differ from the app's own copy"));
        EXPECT_EQ(File::ReadAllText(kick), "K");
        EXPECT_TRUE(content->IsSamplePackUpToDate(pack));
    }
    File::WriteAtomic(
        AdditionalContent::SamplePackContentManager::GetSamplesFolderPath("Devevuz") + "/extra.opus",
        std::string_view("x"));
    replaced = 0;
    Launch();
    EXPECT_EQ(replaced, 0) << "a file the archive does not hold is no damage";
}

}  // namespace
