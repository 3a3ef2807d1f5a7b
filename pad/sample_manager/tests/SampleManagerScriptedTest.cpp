// The sample manager and its front over the native audio manager and the scripted SDK: a pack
// made current fills the sampler, a press starts its pad, and an interrupting start reported
// from the SDK's own thread stops the other pads of its group on the next frame.
#include <gtest/gtest.h>

#include "audio/android/tests/ScriptedAudioTest.h"
#include "audio/services/tests/FakeContentManager.h"
#include "pad/sample_manager/SampleModule.h"
#include "pad/sample_manager/tests/SampleFakes.h"

namespace StompwellScripts::Sample::testing {
namespace {

using Detail = EventEnums::PadScreenArrivedFromDetail;
using Strings = std::vector<std::string>;

class SampleManagerScriptedTest : public Orvix::Audio::testing::ScriptedAudioTest,
                                  protected SampleManagerFakes {
protected:
    Audio::testing::FakeContentManager content;
    std::unique_ptr<Audio::NativeAudioManagerImpl> audio =
        std::make_unique<Audio::NativeAudioManagerImpl>(*factory, nullptr, content);
    engine::GameObject* scene = engine::GameObject::Create("PadScene");
    DebounceSampleManager* front = scene->AddComponent<DebounceSampleManager>();

    // Built-in sounds take the sampler's first 28 slots, the pads the ones after.
    std::shared_ptr<PadSample> lead0 = Pad("P", "lead0", SampleGroup::Lead, 0);
    std::shared_ptr<PadSample> lead1 = Pad("P", "lead1", SampleGroup::Lead, 1);
    std::shared_ptr<PadSample> leadCut = Pad("P", "leadCut", SampleGroup::Lead, 2, true);
    std::shared_ptr<PadSample> kick = Pad("P", "kick", SampleGroup::Drums, 3);

    void SetUp() override {
        packs.packs["P"] = {lead0, lead1, leadCut, kick};
        SampleModule::SetupDebounceSampleManager(front, audio.get(), &packs, &raws, &configs, &lastUsed,
                                                 &played, &amplitude, &events, &switches, "Devevuz");
        front->PadSampleStoppedEvent.Subscribe(
            [this](PadSample* p) { journal.push_back("stopped:" + p->FileName()); });
    }
    void TearDown() override {
        engine::GameObject::Destroy(scene);
        Frame();
    }
};

TEST_F(SampleManagerScriptedTest, PressesAndInterruptsReachTheSampler) {
    sdk.ClearCalls();
    ASSERT_TRUE(
        front->SetCurrentSamplePackId("P", ScreenNavigationEnum::CatalogueScreen, true, Detail::Catalog));
    Frame();
    const auto disks = StringArgs("SamplerUnit$SamplePathHolder.addDiskPath");
    ASSERT_EQ(disks.size(), 4u);
    EXPECT_EQ(disks[2], leadCut->FullPath());
    EXPECT_EQ(StringArgs("SamplerUnit$SamplePathHolder.addAssetPath").size(), 28u);

    sdk.ClearCalls();
    journal.clear();
    front->PlaySample(*lead0);
    front->PlaySample(*lead1);
    front->PlaySample(*kick);
    front->PlaySample(*leadCut);
    front->PlaySample(*leadCut);  // dropped: its group is closed for this frame
    EXPECT_EQ(IntArgs("SamplerUnit.playSample"), (std::vector<int>{28, 29, 31, 30}));

    OnSdkThread([&] {
        sdk.FireSampleStarted(28);
        sdk.FireSampleStarted(29);
        sdk.FireSampleStarted(31);
        sdk.FireSampleStarted(30);
    });
    EXPECT_TRUE(IntArgs("SamplerUnit.stopSample").empty());
    Frame();
    EXPECT_EQ(IntArgs("SamplerUnit.stopSample"), (std::vector<int>{28, 29}));

    OnSdkThread([&] {
        sdk.FireSampleStopped(28);
        sdk.FireSampleStopped(29);
    });
    Frame();
    EXPECT_EQ(journal, (Strings{"stopped:lead0", "stopped:lead1"}));

    // Making another pack current stops what still sounds.
    packs.packs["Devevuz"] = {Pad("Devevuz", "dev0", SampleGroup::Drums, 0)};
    sdk.ClearCalls();
    journal.clear();
    ASSERT_TRUE(front->SetCurrentSamplePackId("Devevuz", ScreenNavigationEnum::CatalogueScreen, false,
                                              Detail::Catalog));
    EXPECT_EQ(IntArgs("SamplerUnit.stopSample"), (std::vector<int>{31, 30}));
    EXPECT_EQ(journal, (Strings{"stopped:kick", "stopped:leadCut"}));
    EXPECT_EQ(lastUsed.writes, (Strings{"P", "Devevuz"}));
}

}  // namespace
}  // namespace StompwellScripts::Sample::testing
