// The native audio manager over the real SDK stand-in with the offline mixer: a generated pack's
// pad sample and the generated built-in sounds load, play, sound, and report their start and
// stop on the main thread.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "audio/android/AndroidTonvexAudioEngine.h"
#include "audio/android/AudioEngineFactory.h"
#include "audio/services/EngineAudioManager.h"
#include "audio/services/NativeAudioManager.h"
#include "audio/services/tests/FakeContentManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/io/Assets.h"
#include "engine/testing/EngineTest.h"
#include "pad/samples/NativeSamplesList.h"
#include "pad/samples/SamplePackPaths.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Tonvex.h"
#include "platform/zip/ZipArchive.h"

namespace StompwellScripts::Audio::testing {
namespace {

namespace fs = std::filesystem;
using platform::tonvex::Tonvex;

Content::Data::SamplePack FakePack(const std::string& id) {
    return Pack(id);
}

class NativeAudioEndToEndTest : public engine::testing::EngineTest {
protected:
    platform::tonvex::TonvexSettings saved = Tonvex::Settings();

    NativeAudioEndToEndTest() {
        Tonvex::Register();
        Tonvex::ResetCaches();
        Tonvex::SetSettings({platform::audio::OutputKind::Offline, 256, 2});
    }
    ~NativeAudioEndToEndTest() override {
        Tonvex::ResetCaches();
        Tonvex::SetSettings(saved);
    }

    // The 28 built-in sounds, with WrongPad kept aside.
    std::vector<SamplePtr> BuiltIns() {
        std::vector<SamplePtr> samples;
        for (auto& [id, sample] : NativeSamplesList::GetAllApplicationSamples()) {
            if (id == "WrongPad") wrongPad = sample;
            samples.push_back(sample);
        }
        return samples;
    }
    static platform::tonvex::AudioEngineObject* NativeOf(NativeAudioManagerImpl& manager) {
        auto& android = dynamic_cast<Orvix::Audio::Internal::Android::AndroidTonvexAudioEngine&>(
            manager.GetTonvexAudioEngine());
        return dynamic_cast<platform::tonvex::AudioEngineObject*>(
            android.GetAudioEngine().GetAndroidJavaObject().GetRawObject());
    }

    // The start's load as the app makes it, on the decoders set before it: the built-in sounds
    // and the Devevuz pads, the pads warmed up first, each sound started heard by its file name.
    struct StartLoad {
        explicit StartLoad(NativeAudioEndToEndTest& test)
            : pads(DevevuzPads()),
              samples(test.BuiltIns()),
              manager(*engine::GameObject::Create("Audio")->AddComponent<Orvix::Audio::AudioEngineFactory>(),
                      nullptr, content),
              native(NativeOf(manager)) {
            samples.insert(samples.end(), pads.begin(), pads.end());
            manager.SampleStartedEvent.Subscribe(
                [this](const SamplePtr& s) { heard.push_back("+" + s->FileName()); });
            NativeAudioManagerImpl::PrepareSamplesPack(pads);
            manager.LoadSamplesPack(samples, false);
        }
        const std::vector<SamplePtr> pads;
        std::vector<SamplePtr> samples;
        FakeContentManager content;
        NativeAudioManagerImpl manager;
        platform::tonvex::AudioEngineObject* native;
        std::vector<std::string> heard;
    };

    // The generated Devevuz pack's pads, unpacked where the pack's samples live, in its order.
    static std::vector<SamplePtr> DevevuzPads() {
        const std::string archive = engine::io::Assets::PathOf("embedded/packs/Devevuz/samples.zip");
        const std::string folder = AdditionalContent::SamplePackPaths::SamplesFolder("Devevuz");
        fs::create_directories(folder);
        auto names = platform::zip::Extract(archive, folder);
        std::sort(names.begin(), names.end());
        std::vector<SamplePtr> pads;
        for (const auto& name : names) {
            auto pad = std::make_shared<Sample::PadSample>(Sample::SampleGroup::Drums,
                                                           fs::path(name).stem().string(),
                                                           static_cast<int>(pads.size()), 1.0f, false);
            pad->SetFullPath("Devevuz");
            pads.push_back(pad);
        }
        return pads;
    }

    SamplePtr wrongPad;
};

TEST_F(NativeAudioEndToEndTest, APackSampleAndABuiltInSoundPlayAndReportOnTheMainThread) {
    // One pad of the generated Devevuz pack, unpacked where the pack's samples live.
    const std::string archive = engine::io::Assets::PathOf("embedded/packs/Devevuz/samples.zip");
    ASSERT_FALSE(archive.empty());
    const std::string folder = AdditionalContent::SamplePackPaths::SamplesFolder("Devevuz");
    fs::create_directories(folder);
    const auto names = platform::zip::Extract(archive, folder);
    ASSERT_FALSE(names.empty());
    const std::string padName = fs::path(names.front()).stem().string();
    auto pad = std::make_shared<Sample::PadSample>(Sample::SampleGroup::Drums, padName, 0, 1.0f, false);
    pad->SetFullPath("Devevuz");
    ASSERT_TRUE(fs::exists(pad->FullPath()));

    std::vector<SamplePtr> samples = BuiltIns();
    samples.insert(samples.begin(), pad);

    auto* factory = engine::GameObject::Create("Audio")->AddComponent<Orvix::Audio::AudioEngineFactory>();
    FakeContentManager content;
    NativeAudioManagerImpl manager(*factory, nullptr, content);
    auto* native = NativeOf(manager);
    ASSERT_NE(native, nullptr);

    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> heard;
    bool offMainThread = false;
    manager.SampleStartedEvent.Subscribe([&](const SamplePtr& s) {
        offMainThread |= std::this_thread::get_id() != mainThread;
        heard.push_back("+" + s->FileName());
    });
    manager.SampleStoppedEvent.Subscribe([&](const SamplePtr& s) {
        offMainThread |= std::this_thread::get_id() != mainThread;
        heard.push_back("-" + s->FileName());
    });

    manager.LoadSamplesPack(samples, false);
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("AndroidSampler : Loading finished"); }, 60.0));
    EXPECT_TRUE(log.Errors().empty());

    // Renders a block, lets the SDK's notifier deliver, then runs one frame.
    auto step = [&](int frames) {
        std::vector<float> out = native->RenderOffline(frames);
        native->FlushEvents();
        Frame();
        float peak = 0.0f;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        return peak;
    };

    manager.PlaySample(*wrongPad);
    EXPECT_GT(step(4800), 0.001f);
    EXPECT_EQ(heard, (std::vector<std::string>{"+WrongPad"}));
    for (int i = 0; i < 100 && heard.size() < 2; ++i) step(4800);
    EXPECT_EQ(heard, (std::vector<std::string>{"+WrongPad", "-WrongPad"}));

    manager.PlaySample(*pad);
    EXPECT_GT(step(4800), 0.001f);
    manager.StopSample(*pad);
    step(4800);
    EXPECT_EQ(heard, (std::vector<std::string>{"+WrongPad", "-WrongPad", "+" + padName, "-" + padName}));
    EXPECT_FALSE(offMainThread);

    // The preview on player 0: a generated preview plays; a missing one still continues.
    content.previewFolder = (fs::path(folder).parent_path() / "previews").string();
    fs::create_directories(content.previewFolder);
    fs::copy_file(fs::path(ORVIX_GENERATED_BACKEND_DIR) / "files" / "devevuz-preview-1",
                  content.GetPreviewPath("Devevuz"));
    std::vector<bool> playing;
    manager.GetMultiPlayerUnit().GetPlayer(0).PlayingStateChanged.Subscribe(
        [&](Orvix::Audio::Player&, bool p) {
            offMainThread |= std::this_thread::get_id() != mainThread;
            playing.push_back(p);
        });
    int continued = 0;
    manager.LoadMusic(FakePack("Devevuz"), [&] { ++continued; });
    content.FinishPreview(true);
    ASSERT_TRUE(PumpUntil([&] { return continued == 1; }, 60.0));
    EXPECT_GT(manager.GetMultiPlayerUnit().GetPlayer(0).GetTotalTime(), 1.0f);
    manager.PlayMusic();
    float peak = 0.0f;
    for (int i = 0; i < 10; ++i) peak = std::max(peak, step(4800));
    EXPECT_GT(peak, 0.001f);
    manager.StopMusic();
    step(4800);
    EXPECT_EQ(playing, (std::vector<bool>{true, false}));
    EXPECT_TRUE(log.Errors().empty());

    manager.LoadMusic(FakePack("Missing"), [&] { ++continued; });
    content.FinishPreview(false);
    ASSERT_TRUE(PumpUntil([&] { return continued == 2; }, 60.0));
    EXPECT_TRUE(log.ContainsError("the preview of Missing could not be loaded"));
    EXPECT_FALSE(offMainThread);

    manager.Destroy();
    EXPECT_TRUE(native->RenderOffline(256).empty());
}

// The start's warm-up, then the pad scene's load on one decoder: the pads decode first, in the
// pack's order, and a pad pressed before its sound is decoded sounds, once.
TEST_F(NativeAudioEndToEndTest, WarmedUpPadsDecodeFirstAndAPressBeforeItsSoundPlaysOnceLoaded) {
    Tonvex::SetSettings({platform::audio::OutputKind::Offline, 256, 1});
    StartLoad start(*this);
    ASSERT_EQ(start.pads.size(), 24u);
    ASSERT_NE(start.native, nullptr);
    auto& [pads, samples, content, manager, native, heard] = start;
    const SamplePtr& last = pads.back();
    manager.PlaySample(*last);
    auto cache = Tonvex::SamplerCache();
    ASSERT_EQ(cache->Find(last->FullPath()), nullptr) << "pressed before its sound was decoded";

    // At any moment the decoded pads are the first ones, and nothing else is decoded before the
    // last pad. Read from the last pad back, so that none is decoded unseen during the reading.
    bool inOrder = true;
    auto padsFirst = [&] {
        const std::size_t entries = cache->Size();
        std::size_t decoded = 0;
        for (std::size_t i = pads.size(); i-- > 0;) {
            const bool found = cache->Find(pads[i]->FullPath()) != nullptr;
            if (found && decoded == 0) decoded = i + 1;
            if (!found && decoded > 0) return false;
        }
        return decoded == pads.size() || entries <= decoded;
    };
    ASSERT_TRUE(PumpUntil(
        [&] {
            inOrder = inOrder && padsFirst();
            return log.Contains("AndroidSampler : Loading finished");
        },
        120.0));
    EXPECT_TRUE(inOrder);
    std::vector<float> out = native->RenderOffline(4800);
    native->FlushEvents();
    Frame();
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.001f);
    EXPECT_EQ(heard, (std::vector<std::string>{"+" + last->FileName()}));
    EXPECT_TRUE(log.Errors().empty());
    manager.Destroy();
}

// A pad pressed while the load decodes sounds as soon as its own file is decoded, long before
// the load's other files, and once.
TEST_F(NativeAudioEndToEndTest, APressSoundsOnceItsOwnFileIsDecodedNotOnceTheWholeLoadIs) {
    Tonvex::SetSettings({platform::audio::OutputKind::Offline, 256, 1});
    StartLoad start(*this);
    ASSERT_NE(start.native, nullptr);
    auto& [pads, samples, content, manager, native, heard] = start;
    manager.PlaySample(*pads.front());
    auto cache = Tonvex::SamplerCache();
    std::size_t decodedWhenHeard = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::size_t decoded = cache->Size();
            std::vector<float> out = native->RenderOffline(256);
            const bool sounding = std::any_of(out.begin(), out.end(), [](float v) { return v != 0.0f; });
            if (sounding) decodedWhenHeard = decoded;
            return sounding;
        },
        120.0));
    EXPECT_LT(decodedWhenHeard, samples.size() / 2);
    EXPECT_FALSE(log.Contains("AndroidSampler : Loading finished"));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("AndroidSampler : Loading finished"); }, 120.0));
    native->RenderOffline(4800);
    native->FlushEvents();
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"+" + pads.front()->FileName()}));
    EXPECT_TRUE(log.Errors().empty());
    manager.Destroy();
}

TEST_F(NativeAudioEndToEndTest, EngineSoundsMixWithThePadsInTheEnginesOneMixer) {
    const std::vector<SamplePtr> samples = BuiltIns();
    auto* factory = engine::GameObject::Create("Audio")->AddComponent<Orvix::Audio::AudioEngineFactory>();
    FakeContentManager content;
    NativeAudioManagerImpl manager(*factory, nullptr, content);
    auto* native = NativeOf(manager);
    ASSERT_NE(native, nullptr);
    manager.LoadSamplesPack(samples, false);
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("AndroidSampler : Loading finished"); }, 60.0));
    auto* sounds = engine::GameObject::Create("EngineAudioManager")->AddComponent<EngineAudioManagerImpl>();

    auto sounding = [&] {
        int slots = 0, clips = 0;
        native->WithMixer([&](platform::audio::Mixer& m) {
            slots = m.SoundingSlots();
            clips = m.SoundingClips();
        });
        return std::make_pair(slots, clips);
    };
    manager.PlaySample(*wrongPad);
    sounds->PlayUIClip(ApplicationSoundUI::PlayLesson, 1.0f);
    sounds->PlayOtherClip(ApplicationSoundOther::RewardUnlocked, 1.0f);  // a clip new to the mixer
    native->RenderOffline(256);
    EXPECT_EQ(sounding(), std::make_pair(1, 2));
    // No second mixer or output of their own: the engine's mixer is the only one rendering them.
    EXPECT_THROW(engine::audio::AudioDevice::RenderOffline(256), std::logic_error);

    // A load that no longer holds the sampler's sound stops it, not the app's sounds; a sound
    // that stays in the same slot would play on.
    std::vector<SamplePtr> without = samples;
    std::erase(without, wrongPad);
    log.Clear();
    manager.LoadSamplesPack(without, false);
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("AndroidSampler : Loading finished"); }, 60.0));
    native->RenderOffline(256);
    EXPECT_EQ(sounding(), std::make_pair(0, 2));
    manager.Destroy();
}

}  // namespace
}  // namespace StompwellScripts::Audio::testing
