/*
 * Runs the helper over a real content manager that downloads from a backend started by the test
 * and fed from a temporary folder. The fixture writes the files, starts the server, and then
 * builds the executor, the files module, the content manager and the helper, each needing some of
 * those before it. The single test takes one helper through a download, a refused second request,
 * an up-to-date pack, a failing pack and an empty callback, and collects the outcomes in one
 * growing list.
 */
#include "pad/scene/UnlockSamplePackFlowHelper.h"

#include <gtest/gtest.h>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "foundation/files/OrvixFilesModule.h"
#include "pad/sample_manager/SampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "platform/http/NetworkReachability.h"
#include "platform/zip/tests/ZipFixture.h"
#include "shell/screens/ScreenScene.h"

namespace {

using namespace StompwellScripts;
using namespace StompwellScripts::Sample::testing;
using engine::io::File;

// Members are destroyed in reverse order of declaration, so flow goes first and the objects it
// points to outlive it. Keep it last, and keep samples below audio.
class UnlockSamplePackFlowHelperTest : public engine::testing::EngineTest, protected SampleManagerFakes {
protected:
    platform::http::ScopedReachability reachable{true};
    // Base classes are built before members, so folders is ready for this initializer.
    std::string data = folders.root().string() + "/backend";
    std::unique_ptr<backend::Backend> server;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    std::unique_ptr<AdditionalContent::SamplePackContentManager> content;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    std::unique_ptr<Haptics::HapticsManager> haptics;
    FakeNativeAudioManager audio;
    std::unique_ptr<Sample::SampleManager> samples;
    Screen::ScreenScene screens;
    std::unique_ptr<Sample::UnlockSamplePackFlowHelper> flow;

    void SetUp() override {
        // The ids used by Pack are the file names written here: d1 for the data, o1 for the zip
        // with one sample. Nothing is written under "missing", so that download fails.
        File::WriteAtomic(data + "/files/d1", std::string_view("{}"));
        platform::zip::testing::MakeZip(data + "/files/o1", {{"kick.opus", "K"}});
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {}, true});
        executor = engine::GameObject::Create("executor")
                       ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        // Must follow the server and the executor, whose address and pointer it takes, and come
        // before GetOrvixFilesManager is called below.
        Orvix::Kit::OrvixFiles::OrvixFilesModule::Initialise(
            executor, server->BaseUrl(), "b", "k", "android", "1", "14",
            Orvix::Kit::OrvixFiles::OrvixFilesRootDataPath::TemporaryCachePath);
        content = std::make_unique<AdditionalContent::SamplePackContentManager>(
            Orvix::Kit::OrvixFiles::OrvixFilesModule::GetOrvixFilesManager(), executor);
        haptics = std::make_unique<Haptics::HapticsManager>(&device);
        samples = std::make_unique<Sample::SampleManager>(
            &audio, &packs, std::vector<Content::Data::Raw::SamplePackRaw>{}, &configs, &lastUsed, &played,
            &amplitude, &events, &switches, "Devevuz");
        // Built before the helper, whose constructor checks the screen manager pointer for null.
        screens = Screen::ScreenScene::Build(engine::GameObject::Create("screens"));
        flow = std::make_unique<Sample::UnlockSamplePackFlowHelper>(samples.get(), screens.screenManager,
                                                                    haptics.get(), content.get());
    }
    // The files module is reached through static calls, so its state would otherwise carry over
    // into the next test.
    void TearDown() override { Orvix::Kit::OrvixFiles::OrvixFilesModule::Reset(); }

    // Only the data id varies; the pack id and the samples id stay the same, so "missing" differs
    // from "d1" in its data alone.
    static Content::Data::SamplePack Pack(const std::string& dataId) {
        return Content::Data::SamplePack("P", "t", "a", Content::Data::SamplePackDifficulty::Easy, "pv", 5, 1,
                                         true, std::make_shared<Content::Data::SamplePackImages>(), dataId,
                                         "o1");
    }
};

TEST_F(UnlockSamplePackFlowHelperTest, ReportsTheDownloadOutcomeWithThePack) {
    std::vector<std::pair<bool, std::string>> outcomes;
    auto record = [&](bool ok, const Content::Data::SamplePack& p) { outcomes.emplace_back(ok, p.DataId); };
    const auto from = Event::EventEnums::PadScreenArrivedFromDetail::Unspecified;

    // The download is still running when this returns, which is what lets the next request hit the
    // refusal.
    flow->HelpMeUnlockASamplePack(Pack("d1"), Common::ScreenNavigationEnum::CatalogueScreen, record, from);
    EXPECT_TRUE(flow->IsDownloadingSamplePack());
    // A second choice while downloading is dropped with an error.
    flow->HelpMeUnlockASamplePack(Pack("d1"), Common::ScreenNavigationEnum::CatalogueScreen, record, from);
    // Matches part of the helper's log message, so rewording that message breaks this check.
    EXPECT_TRUE(log.ContainsError("when another one is downloading"));
    // Waits for both conditions, since a request made while the manager still counts as
    // downloading would be dropped. It asserts because back() below needs a filled list.
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty() && !flow->IsDownloadingSamplePack(); }));
    // A single entry also shows that the refused request never ran its callback.
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, std::string>>{{true, "d1"}}));

    // Up to date: true without a request.
    server->server().ClearRequests();
    flow->HelpMeUnlockASamplePack(Pack("d1"), Common::ScreenNavigationEnum::CatalogueScreen, record, from);
    // The sizes waited for count from the start of the test: the first download left one outcome,
    // this request adds the second.
    PumpUntil([&] { return outcomes.size() == 2 && !flow->IsDownloadingSamplePack(); });
    EXPECT_EQ(outcomes.back(), (std::pair<bool, std::string>{true, "d1"}));
    EXPECT_EQ(server->server().RequestCount(), 0u);

    // A failed download: false with the pack.
    flow->HelpMeUnlockASamplePack(Pack("missing"), Common::ScreenNavigationEnum::CatalogueScreen, record,
                                  from);
    PumpUntil([&] { return outcomes.size() == 3 && !flow->IsDownloadingSamplePack(); });
    EXPECT_EQ(outcomes.back(), (std::pair<bool, std::string>{false, "missing"}));
    // The null becomes an empty std::function and is refused before the helper looks at the
    // download state.
    EXPECT_THROW(flow->HelpMeUnlockASamplePack(Pack("d1"), Common::ScreenNavigationEnum::CatalogueScreen,
                                               nullptr, from),
                 engine::Exception);
}

}  // namespace
