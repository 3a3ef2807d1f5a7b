/*
 * Runs the pack installer against a local backend serving files from the test's folder, and checks
 * what ends up on disk. Several tests request a pack through the fixture's Download, which pumps
 * frames until the callback has run, then compare the ids file, the data file and the samples
 * folder with what they should hold. The rule behind them is that a download changes data and
 * samples together or not at all, while the ids file records which versions are current. Other
 * tests hand an archive straight to the installer, plant leftovers, or let the pack manager reject
 * what was stored.
 */
#include "pad/content/SamplePackContentManager.h"

#include <gtest/gtest.h>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJob.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/files/OrvixFilesModule.h"
#include "pad/content/SamplePackManager.h"
#include "pad/samples/SamplePackPaths.h"
#include "platform/http/NetworkReachability.h"
#include "platform/zip/tests/ZipFixture.h"

namespace {

using namespace StompwellScripts;
using namespace StompwellScripts::AdditionalContent;
using Content::Data::SamplePack;
using engine::io::File;
using platform::zip::testing::EntrySpec;
using platform::zip::testing::MakeZip;

class SamplePackContentManagerTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};
    std::string data = folders.root().string() + "/backend";
    std::unique_ptr<backend::Backend> server;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    // Declared after the server, so it is destroyed before it.
    std::unique_ptr<SamplePackContentManager> content;

    // The order matters: the server must exist before its base URL is passed on, the files module
    // must be initialised before its manager is asked for, and the executor goes to both the
    // module and the content manager.
    void SetUp() override {
        File::WriteAtomic(data + "/files/data-1", std::string_view("{\"SamplePackId\":\"Pack\"}"));
        File::WriteAtomic(data + "/files/data-2", std::string_view("{\"SamplePackId\":\"Pack\",\"v\":2}"));
        MakeZip(data + "/files/opus-1", {{"kick.opus", "K1"}, {"bass.opus", "B1"}});
        MakeZip(data + "/files/opus-2", {{"kick.opus", "K2"}});
        MakeZip(data + "/files/opus-evil", {{"kick.opus", "K"}, {"../escape.opus", "E"}});
        MakeZip(data + "/files/opus-nested", {{"deep/kick.opus", "K"}});
        // 4u << 20 is 4,194,304 zero bytes. The entry name is one the good archives use too, so a
        // refusal cannot come from the name.
        MakeZip(data + "/files/opus-bomb",
                {{"kick.opus", std::string(4u << 20, '\0'), EntrySpec::Kind::File, true}});
        // The first four bytes are those of a zip entry header, so a look at the signature alone
        // would take this for an archive.
        File::WriteAtomic(data + "/files/opus-noise",
                          std::string_view("PK\x03\x04 random bytes, no archive"));
        File::WriteAtomic(data + "/files/prev-1", std::string_view("ID3 mp3"));
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {}, true});
        executor = engine::GameObject::Create("executor")
                       ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        Orvix::Kit::OrvixFiles::OrvixFilesModule::Initialise(
            executor, server->BaseUrl(), "b", "k", "android", "1", "14",
            Orvix::Kit::OrvixFiles::OrvixFilesRootDataPath::TemporaryCachePath);
        content = std::make_unique<SamplePackContentManager>(
            Orvix::Kit::OrvixFiles::OrvixFilesModule::GetOrvixFilesManager(), executor);
    }
    void TearDown() override { Orvix::Kit::OrvixFiles::OrvixFilesModule::Reset(); }

    // Only the ids vary between packs: the preview is prev-1 for each, and the default id matches
    // the folder that Samples reads.
    static SamplePack Pack(const std::string& dataId, const std::string& samplesId,
                           const std::string& id = "Pack") {
        return SamplePack(id, "t", "a", Content::Data::SamplePackDifficulty::Easy, "prev-1", 10, 1, true,
                          std::make_shared<Content::Data::SamplePackImages>(), dataId, samplesId);
    }
    // Waits for the callback and also for IsDownloading to turn false, because a request made
    // while another is running is refused. The result stays empty if the callback never ran, so a
    // comparison with true or false then fails.
    std::optional<bool> Download(const SamplePack& pack) {
        std::optional<bool> result;
        content->DownloadSamplePackIfNeeded(pack, [&](bool ok) { result = ok; });
        PumpUntil([&] { return result.has_value() && !content->IsDownloading(); });
        return result;
    }
    // The placeholder tells a missing sample from one that exists but is empty.
    std::string Samples(const std::string& name) {
        return File::ReadAllText(SamplePackContentManager::GetSamplesFolderPath("Pack") + "/" + name)
            .value_or("<none>");
    }
};

TEST_F(SamplePackContentManagerTest, DownloadsWhatIsOutOfDateAndOnlyThat) {
    int replaced = 0;
    content->PackFilesReplaced.Subscribe([&](const std::string&) { ++replaced; });
    EXPECT_FALSE(content->IsSamplePackUpToDate(Pack("data-1", "opus-1")));
    EXPECT_EQ(Download(Pack("data-1", "opus-1")), true);
    EXPECT_EQ(Samples("kick.opus"), "K1");
    // PreviewId is empty because downloading a pack does not fetch its preview; that is a separate
    // request.
    EXPECT_EQ(File::ReadAllText(content->GetIdsPath("Pack")),
              R"({"DataId":"data-1","PreviewId":"","SamplesId":"opus-1"})");
    EXPECT_TRUE(content->IsSamplePackUpToDate(Pack("data-1", "opus-1")));
    EXPECT_FALSE(
        Orvix::Kit::OrvixFiles::OrvixFilesModule::GetOrvixFilesManager()->IsFileStoredLocally("opus-1"))
        << "the cached archive is removed once unpacked";
    EXPECT_EQ(replaced, 1) << "data and samples become current together";

    // Cleared so that the counts below cover the second download alone.
    server->server().ClearRequests();
    EXPECT_EQ(Download(Pack("data-1", "opus-2")), true);
    EXPECT_EQ(server->server().RequestCount("/files/data-1"), 0u) << "only the archive is fetched";
    EXPECT_EQ(Samples("kick.opus"), "K2");
    // The second archive holds only kick.opus, so a bass.opus still present would mean that the
    // new files had been merged into the old folder.
    EXPECT_EQ(Samples("bass.opus"), "<none>") << "the samples folder is replaced as a whole";

    server->server().ClearRequests();
    EXPECT_EQ(Download(Pack("data-1", "opus-2")), true);
    EXPECT_EQ(server->server().RequestCount(), 0u) << "up to date: no request";
}

TEST_F(SamplePackContentManagerTest, FailuresAndRefusedArchivesChangeNothing) {
    // A good install comes first, so that each failure below has files it could damage.
    ASSERT_EQ(Download(Pack("data-1", "opus-1")), true);
    const std::string ids = *File::ReadAllText(content->GetIdsPath("Pack"));
    const std::string packData = *File::ReadAllText(content->GetDataPath("Pack"));
    const auto packFolder = File::ListFiles(SamplePackPaths::PackFolder("Pack"));
    // The first pack fails on its data, which the server does not have. The other four name data
    // that can be fetched, and fail on the archive.
    for (auto pack :
         {Pack("data-missing", "opus-2"), Pack("data-2", "opus-evil"), Pack("data-2", "opus-nested"),
          Pack("data-2", "opus-bomb"), Pack("data-2", "opus-noise")}) {
        EXPECT_EQ(Download(pack), false) << pack.DataId << " " << pack.SamplesId;
        EXPECT_EQ(File::ReadAllText(content->GetIdsPath("Pack")), ids);
        // data-2 differs from data-1 by its "v" field, so this would catch new data kept beside
        // the old samples.
        EXPECT_EQ(File::ReadAllText(content->GetDataPath("Pack")), packData)
            << "the new data is not kept alone";
        EXPECT_EQ(Samples("kick.opus"), "K1");
        EXPECT_EQ(File::ListFiles(SamplePackPaths::PackFolder("Pack")), packFolder)
            << "nothing staged is left";
        EXPECT_EQ(SamplePackContentManager::RemoveLeftovers(), 0u);
    }
    EXPECT_FALSE(File::Exists(SamplePackContentManager::GetSamplesFolderPath("Pack") + "/../escape.opus"));
    // Both files were installed without trouble above, so the id, which points outside the pack's
    // folder, is the one thing left to refuse.
    EXPECT_EQ(Download(Pack("data-1", "opus-1", "../Evil")), false);
}

TEST_F(SamplePackContentManagerTest, ALargePackUnpacksWhileFramesGoOn) {
    std::vector<EntrySpec> samples;
    for (int i = 0; i < 24; ++i)
        samples.push_back(
            {"s" + std::to_string(i) + ".opus", std::string(1u << 20, static_cast<char>('a' + i))});
    const std::string archive = folders.root().string() + "/large.zip";
    MakeZip(archive, samples);
    const std::string incoming = SamplePackPaths::PackFolder("Pack") + "/.incoming-Samples";
    // Shared with the install job, so the flag lives as long as either side holds it.
    auto ok = std::make_shared<bool>(false);
    bool done = false;
    int framesWhileUnpacking = 0;
    // Calls the installer directly with files already on disk, so no download takes part in the
    // timing. The archive holds 24 samples of 1 MiB each.
    executor->Execute(std::make_shared<Orvix::Kit::BaseKit::Async::AsyncJob>(
        content->InstallPack("Pack", data + "/files/data-1", "data-1", archive, "opus-large", ok),
        [&](bool) { done = true; }));
    PumpUntil(
        [&] {
            // Counts the checks that find the staging folder while the job is still running. Had
            // unpacking blocked a single frame from start to end, the folder would have come and
            // gone between two checks and the count would stay 0.
            if (!done && File::DirectoryExists(incoming)) ++framesWhileUnpacking;
            return done;
        },
        60.0);
    EXPECT_TRUE(*ok);
    EXPECT_GT(framesWhileUnpacking, 0) << "frames ran while the archive was being unpacked";
    // s23 is the last entry written to the archive; its full 1,048,576 bytes show that unpacking
    // reached the end.
    EXPECT_EQ(File::ReadAllText(SamplePackContentManager::GetSamplesFolderPath("Pack") + "/s23.opus")
                  .value_or("")
                  .size(),
              1u << 20);
    EXPECT_TRUE(content->IsSamplePackUpToDate(Pack("data-1", "opus-large")));
    EXPECT_FALSE(File::DirectoryExists(incoming));
}

TEST_F(SamplePackContentManagerTest, LeftoversOfAnInterruptedInstallAreRemoved) {
    ASSERT_EQ(Download(Pack("data-1", "opus-1")), true);
    const std::string folder = SamplePackPaths::PackFolder("Pack");
    const auto before = File::ListFiles(folder);
    File::WriteAtomic(folder + "/.incoming_data.json", std::string_view("half"));
    File::WriteAtomic(folder + "/.incoming-Samples/kick.opus", std::string_view("half"));
    File::WriteAtomic(folder + "/.Samples.extract-a1b2c3/kick.opus", std::string_view("half"));
    // Three leftovers: one staged file and two staged folders.
    EXPECT_EQ(SamplePackContentManager::RemoveLeftovers(), 3u);
    EXPECT_EQ(File::ListFiles(folder), before);
    // Counts the entries directly inside the pack's folder, folders included: the files listed
    // before, plus one for the samples folder. The file listing alone would miss an emptied
    // staging folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}),
              static_cast<long>(before.size()) + 1)
        << "only the files and the samples folder remain";
    EXPECT_EQ(Samples("kick.opus"), "K1");
}

TEST_F(SamplePackContentManagerTest, OneDownloadAtATimeAndPreviews) {
    std::vector<bool> results;
    content->DownloadSamplePackIfNeeded(Pack("data-1", "opus-1"), [&](bool ok) { results.push_back(ok); });
    // Called before any frame is pumped, so the first download is still running. Its callback
    // would add a second result; the single true below shows that the refused request did not
    // report one.
    content->DownloadSamplePackIfNeeded(Pack("data-2", "opus-2"), [&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(log.ContainsError("another is already downloading"));
    PumpUntil([&] { return !content->IsDownloading(); });
    EXPECT_EQ(results, (std::vector<bool>{true}));

    std::optional<bool> preview;
    // The server has no files x or y, so the request can succeed only if it fetches the preview
    // alone.
    content->DownloadPreviewIfNeeded(Pack("x", "y", "Other"), [&](bool ok) { preview = ok; });
    PumpUntil([&] { return preview.has_value(); });
    EXPECT_EQ(preview, true);
    EXPECT_EQ(File::ReadAllText(content->GetPreviewPath("Other")), "ID3 mp3");
    EXPECT_EQ(File::ReadAllText(content->GetIdsPath("Other")),
              R"({"DataId":"","PreviewId":"prev-1","SamplesId":""})");
    EXPECT_FALSE(content->IsSamplePackUpToDate(Pack("x", "y", "Other")));
}

TEST_F(SamplePackContentManagerTest, PackDataIsReadAgainAfterItsFilesWereReplaced) {
    SamplePackManager packs(content.get());
    EXPECT_FALSE(packs.LoadSamplePackData("Pack")) << "no data on disk yet";
    EXPECT_THROW(packs.GetSamples("Pack"), engine::Exception);
    File::WriteAtomic(data + "/pack.json", std::string_view("{}"));
    // Stores the data without going through a download; the document carries a pack id and no
    // samples, which is what the load below has to reject.
    ASSERT_TRUE(content->StoreData("Pack", data + "/files/data-1"));
    EXPECT_FALSE(packs.LoadSamplePackData("Pack")) << "a document without 12 or 24 samples is refused";
    EXPECT_TRUE(log.ContainsError("refused the pack data of Pack"));
}

TEST_F(SamplePackContentManagerTest, APackWhoseFilesCannotBeReadIsNoLongerUpToDate) {
    SamplePackManager packs(content.get());
    ASSERT_EQ(Download(Pack("data-1", "opus-1")), true);
    // The preview is fetched as well, so that the ids file has all three ids filled before the
    // load fails. Afterwards only PreviewId is left: the failure voids data and samples but not
    // the preview.
    std::optional<bool> preview;
    content->DownloadPreviewIfNeeded(Pack("data-1", "opus-1"), [&](bool ok) { preview = ok; });
    ASSERT_TRUE(PumpUntil([&] { return preview.has_value(); }));
    EXPECT_FALSE(packs.LoadSamplePackData("Pack")) << "its data holds no samples";
    EXPECT_FALSE(content->IsSamplePackUpToDate(Pack("data-1", "opus-1")));
    EXPECT_EQ(File::ReadAllText(content->GetIdsPath("Pack")),
              R"({"DataId":"","PreviewId":"prev-1","SamplesId":""})");
    server->server().ClearRequests();
    EXPECT_EQ(Download(Pack("data-1", "opus-1")), true) << "downloaded again when next chosen";
    // The files from the first download are still known to be unusable, so the archive has to be
    // requested once more rather than reused.
    EXPECT_EQ(server->server().RequestCount("/files/opus-1"), 1u);

    packs.ReportUnplayable("Pack");  // a sample the sampler could not decode
    EXPECT_FALSE(content->IsSamplePackUpToDate(Pack("data-1", "opus-1")));
}

}  // namespace
