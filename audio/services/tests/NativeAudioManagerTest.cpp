// The native audio manager over the scripted SDK: what a pack load hands the sampler, the
// started and stopped events by sample, the loading screen, overlapping loads and the preview.
#include <gtest/gtest.h>

#include "audio/android/tests/ScriptedAudioTest.h"
#include "audio/engine/EngineAudioFactory.h"
#include "audio/services/NativeAudioManager.h"
#include "audio/services/tests/FakeContentManager.h"
#include "pad/samples/NativeSamplesList.h"

namespace StompwellScripts::Audio::testing {
namespace {

using Orvix::Audio::testing::ScriptedAudioTest;
using Sample::PadSample;
using Sample::SampleGroup;

// Keeps the calls in order, so a test that compares the whole list also catches a second show, a
// missing hide or the wrong order.
class Screen final : public LoadingScreenControl {
public:
    std::vector<std::string> calls;
    void Show() override { calls.push_back("show"); }
    void Hide() override { calls.push_back("hide"); }
};

// The content manager and the screen are declared before the manager because it is built from
// them. Members are destroyed in reverse order, so both still exist while the manager goes.
class NativeAudioManagerTest : public ScriptedAudioTest {
protected:
    FakeContentManager content;
    Screen screen;
    std::unique_ptr<NativeAudioManagerImpl> manager =
        std::make_unique<NativeAudioManagerImpl>(*factory, &screen, content);
    std::vector<std::string> heard;  // "+id" / "-id"

    // Starts and stops go into the one list, so a comparison also checks their order relative to
    // each other.
    void SetUp() override {
        manager->SampleStartedEvent.Subscribe(
            [this](const SamplePtr& s) { heard.push_back("+" + s->FileName()); });
        manager->SampleStoppedEvent.Subscribe(
            [this](const SamplePtr& s) { heard.push_back("-" + s->FileName()); });
    }

    // `pads` pad samples of the pack, then the 28 built-in sounds.
    static std::vector<SamplePtr> PackLoad(const std::string& packId, int pads) {
        // The pads come first here although the sampler numbers the built-ins first: pad i is
        // out[i], and the first built-in is out[pads].
        std::vector<SamplePtr> out;
        for (int i = 0; i < pads; ++i) {
            auto pad = std::make_shared<PadSample>(SampleGroup::Drums, packId + "_pad" + std::to_string(i), i,
                                                   1.0f, false);
            pad->SetFullPath(packId);
            out.push_back(pad);
        }
        for (auto& [id, sample] : NativeSamplesList::GetAllApplicationSamples()) out.push_back(sample);
        return out;
    }
    // An event fired this way reaches the subscribers only once a later Frame() has run, so tests
    // call Frame() before they look at what was heard.
    void FireOnSdkThread(std::function<void()> f) { OnSdkThread(f); }
};

TEST_F(NativeAudioManagerTest, APackOf24PadsAndTheBuiltInsFillTheSamplerAsTheAppLoadsIt) {
    // Forgets the calls made while the fixture was set up, so the counts below come from this load
    // alone.
    sdk.ClearCalls();
    const auto samples = PackLoad("Devevuz", 24);
    manager->LoadSamplesPack(samples, true);
    Frame();
    // The 52 samples split by kind: the 28 built-ins go in as asset paths and the 24 pads as disk
    // paths.
    const auto assets = StringArgs("SamplerUnit$SamplePathHolder.addAssetPath");
    const auto disks = StringArgs("SamplerUnit$SamplePathHolder.addDiskPath");
    ASSERT_EQ(assets.size(), 28u);
    ASSERT_EQ(disks.size(), 24u);
    EXPECT_EQ(assets[0], "SamplesOrvix/wrong_pad.opus");
    EXPECT_EQ(assets[27], "SamplesOrvix/reward_bar_progress.opus");
    EXPECT_EQ(disks[0], samples[0]->FullPath());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"show", "hide"}));

    // Built-ins are native 0 to 27, the pads 28 to 51.
    sdk.ClearCalls();
    // With the built-ins numbered first, pad 0 is native 28 + 0 = 28, WrongPad is native 0 and pad
    // 23 is native 28 + 23 = 51.
    manager->PlaySample(*samples[0]);
    manager->PlaySample(*samples[24]);  // WrongPad
    manager->StopSample(*samples[23]);
    EXPECT_EQ(IntArgs("SamplerUnit.playSample"), (std::vector<int>{28, 0}));
    EXPECT_EQ(IntArgs("SamplerUnit.stopSample"), (std::vector<int>{51}));

    FireOnSdkThread([&] {
        sdk.FireSampleStarted(0);
        sdk.FireSampleStarted(28);
        sdk.FireSampleStopped(28);
    });
    // The SDK thread has already reported all three events, but subscribers are not called from
    // it. They hear them in the next frame, in the order fired.
    EXPECT_TRUE(heard.empty());
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"+WrongPad", "+Devevuz_pad0", "-Devevuz_pad0"}));
}

TEST_F(NativeAudioManagerTest, BuiltInPathsAreLowerCasedAndTheFlagLeavesTheScreenAlone) {
    // The mixed case is in the second argument. The expected path is that name in lower case, with
    // the folder and the extension added.
    std::vector<SamplePtr> samples{std::make_shared<Sample::ApplicationSample>("Odd", "Wrong_PAD")};
    sdk.ClearCalls();
    manager->LoadSamplesPack(samples, false);
    EXPECT_EQ(StringArgs("SamplerUnit$SamplePathHolder.addAssetPath"),
              (std::vector<std::string>{"SamplesOrvix/wrong_pad.opus"}));
    // With the flag false neither show nor hide may be called: a stray hide could take down a
    // screen that somebody else raised.
    EXPECT_TRUE(screen.calls.empty());
}

TEST_F(NativeAudioManagerTest, AFailedLoadTakesTheScreenDownAndLeavesNothingLoaded) {
    // The load goes on for one state and then fails. The three frames below leave room for both
    // states and for the clean-up.
    sdk.ScriptExtraction({"InProgress", "Error"});
    manager->LoadSamplesPack(PackLoad("P", 12), true);
    Frames(3);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"show", "hide"}));
    EXPECT_TRUE(log.ContainsError("Extraction failed"));
    EXPECT_TRUE(log.ContainsError("the samples could not be loaded"));
    // Index 0 would be WrongPad had the load succeeded. After the failure no index may lead to a
    // sample.
    FireOnSdkThread([&] { sdk.FireSampleStarted(0); });
    Frame();
    EXPECT_TRUE(heard.empty());
}

// While a pack's files decode the sampler already plays its samples: their events are heard
// then, by the new pack's numbering; an index past it raises nothing.
TEST_F(NativeAudioManagerTest, EventsWhileAPackDecodesAreHeardByItsNumberingOnly) {
    manager->LoadSamplesPack(PackLoad("A", 24), false);
    Frame();
    // Keeps B undecoded for a while, so the events below arrive in the middle of its load.
    sdk.ScriptExtraction({"InProgress", "InProgress", "Success"});
    manager->LoadSamplesPack(PackLoad("B", 12), false);
    FireOnSdkThread([&] {
        // B has 28 built-ins and 12 pads, so its indexes run from 0 to 39. Index 30 is pad 30 - 28
        // = 2, while 45 was pad 17 of A and must not be heard under that old name.
        sdk.FireSampleStarted(30);  // B's pad 2
        sdk.FireSampleStarted(45);  // past B's 40 samples, though A had it
    });
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"+B_pad2"}));
    Frames(3);
    FireOnSdkThread([&] { sdk.FireSampleStopped(30); });
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"+B_pad2", "-B_pad2"}));
}

TEST_F(NativeAudioManagerTest, OverlappingLoadsEndWithTheLaterMapAndTheScreenDown) {
    // The first script is longer than the second, and B is loaded only one frame after A, so the
    // two loads overlap.
    sdk.ScriptExtraction({"InProgress", "InProgress", "InProgress", "Success"});
    sdk.ScriptExtraction({"InProgress", "Success"});
    manager->LoadSamplesPack(PackLoad("A", 24), true);
    Frame();
    manager->LoadSamplesPack(PackLoad("B", 12), false);
    Frames(6);
    // Only A asked for the screen. It must still come down, and just once, although B took over
    // with the flag false.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(sdk.Calls("SamplerUnit.load").size(), 2u) << "each taken while its files decode";
    // Index 28 is pad 0 in both packs, so the name heard tells whose numbering is in force.
    FireOnSdkThread([&] { sdk.FireSampleStarted(28); });
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"+B_pad0"}));
}

TEST_F(NativeAudioManagerTest, AListWithADuplicateIdIsRefusedAndThePreviousPackStays) {
    manager->LoadSamplesPack(PackLoad("A", 12), false);
    Frame();
    // PackLoad already holds the built-in WrongPad, so the pad added here is a second sample with
    // the same id.
    auto duplicate = PackLoad("B", 12);
    duplicate.push_back(
        std::make_shared<PadSample>(SampleGroup::Bass, "WrongPad", 13, 1.0f, false));  // a built-in's name
    sdk.ClearCalls();
    manager->LoadSamplesPack(duplicate, true);
    // The list is refused before the sampler or the screen is touched, which is why the flag being
    // true shows nothing here.
    EXPECT_TRUE(sdk.Calls("SamplerUnit.load").empty());
    EXPECT_TRUE(screen.calls.empty());
    EXPECT_TRUE(log.ContainsError("There is already"));
    // Still answered with A's name, so the refused list did not replace the map either.
    FireOnSdkThread([&] { sdk.FireSampleStarted(28); });
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"+A_pad0"}));
}

TEST_F(NativeAudioManagerTest, LoadMusicRunsTheLatestContinuationOnceAfterPlayerZeroLoaded) {
    int first = 0, second = 0;
    manager->LoadMusic(Pack("A"), [&] { ++first; });
    content.FinishPreview(false);  // a failed download still loads the player
    const auto load = sdk.Calls("MultiPlayerUnit.loadMusic");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].args,
              (std::vector<platform::android::Value>{0, std::string("file:////packs/A_preview.mp3")}));
    // Reports that player 0 is no longer loading. The continuation waits for the frame, as the
    // count of 0 shows.
    FireOnSdkThread([&] { sdk.FireLoadingStateChanged(0, false); });
    EXPECT_EQ(first, 0);
    Frame();
    EXPECT_EQ(first, 1);

    // C is requested before B's preview has arrived, so B's continuation is dropped: `first` stays
    // at 1 from the load of A and only `second` goes up.
    manager->LoadMusic(Pack("B"), [&] { ++first; });
    manager->LoadMusic(Pack("C"), [&] { ++second; });
    content.FinishPreview(true);
    content.FinishPreview(true);
    // A negative duration is how an unreadable file shows. The continuation still runs, so a
    // caller is not left waiting, and the error goes to the log.
    sdk.SetPlayerDuration(0, -1.0);  // C's preview could not be read
    FireOnSdkThread([&] { sdk.FireLoadingStateChanged(0, false); });
    Frame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(log.ContainsError("the preview of C could not be loaded"));

    sdk.ClearCalls();
    manager->PlayMusic();
    manager->PauseMusic();
    manager->StopMusic();
    // Three calls make four SDK calls, because StopMusic is a pause followed by a seek.
    EXPECT_EQ(sdk.MethodNames(),
              (std::vector<std::string>{"MultiPlayerUnit.playMusic", "MultiPlayerUnit.pauseMusic",
                                        "MultiPlayerUnit.pauseMusic", "MultiPlayerUnit.seek"}));
    EXPECT_EQ(IntArgs("MultiPlayerUnit.playMusic"), (std::vector<int>{0}));
}

TEST_F(NativeAudioManagerTest, LoadMusicWithResultTellsWhetherPlayerZeroCouldLoadThePreview) {
    std::vector<bool> loaded;
    auto record = [&](bool ok) { loaded.push_back(ok); };
    // A real duration makes the result true, and the -1.0 set for B below makes it false.
    sdk.SetPlayerDuration(0, 12.0);
    manager->LoadMusicWithResult(Pack("A"), record);
    content.FinishPreview(true);
    FireOnSdkThread([&] { sdk.FireLoadingStateChanged(0, false); });
    Frame();
    sdk.SetPlayerDuration(0, -1.0);  // B's preview could not be read
    manager->LoadMusicWithResult(Pack("B"), record);
    content.FinishPreview(false);
    FireOnSdkThread([&] { sdk.FireLoadingStateChanged(0, false); });
    Frame();
    EXPECT_EQ(loaded, (std::vector<bool>{true, false}));
}

TEST_F(NativeAudioManagerTest, HandsOutTheRecorderAndPlayersAndDestroysTheEngineOnce) {
    EXPECT_NO_THROW(manager->GetRecorderUnit());
    EXPECT_NO_THROW(manager->GetMultiPlayerUnit().GetPlayer(1));
    manager->ResetAudioRendering();
    manager->Destroy();
    // The count is read while the manager still exists, so it covers the explicit Destroy() and
    // not the destructor.
    EXPECT_EQ(sdk.DestroyCount(), 1);
}

TEST_F(NativeAudioManagerTest, APreviewDownloadEndingAfterTheManagerIsGoneIsHarmless) {
    manager->LoadMusic(Pack("A"), [] {});
    // The download is still pending here. Its completion must notice that the manager is gone and
    // start no load on the player.
    manager.reset();
    content.FinishPreview(true);
    EXPECT_TRUE(sdk.Calls("MultiPlayerUnit.loadMusic").empty());
}

// Adds nothing of its own: the engine-audio factory just needs a component to be created on.
struct EngineHost final : engine::Behaviour {};

TEST_F(NativeAudioManagerTest, ASamplerRefusingAPackEndsTheLoadAsAFailureAndTakesTheScreenDown) {
    // The engine-audio sampler throws for a file it cannot read instead of reporting later.
    auto* host = root->AddComponent<EngineHost>();
    // A second manager beside the fixture's one, sharing its screen and content. The fixture's
    // manager loads nothing here, so the screen calls below come from this one.
    NativeAudioManagerImpl overEngineAudio(
        Orvix::Audio::Internal::EngineAudio::EngineAudioFactory::Create(*host, 2, 56, -1, true), &screen,
        content);
    int failures = 0;
    overEngineAudio.SamplesLoadFailedEvent.Subscribe([&] { ++failures; });
    overEngineAudio.LoadSamplesPack(PackLoad("Missing", 1), true);
    // No frame is run before these checks: the show, the failure event and the hide all happen
    // inside LoadSamplesPack.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(log.ContainsError("External sample not found. Disk path: "));
    EXPECT_TRUE(log.ContainsError("Missing/Samples/Missing_pad0"));
}

}  // namespace
}  // namespace StompwellScripts::Audio::testing
