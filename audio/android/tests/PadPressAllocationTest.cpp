// A pad press through the sampler adapter (id lookup, cached method id, reused argument array),
// a note and a position poll allocate nothing, over the real SDK stand-in. Its own executable:
// it replaces the global allocator to count while the calling thread's flag is set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "audio/android/AndroidSampler.h"
#include "audio/android/AudioEngineFactory.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "platform/tonvex/Tonvex.h"

#include "engine/testing/CountingAllocator.h"

using namespace engine::testing::alloc;

namespace Orvix::Audio::testing {
namespace {

using platform::tonvex::Tonvex;

class PadPressTest : public engine::testing::EngineTest {
protected:
    platform::tonvex::TonvexSettings saved = Tonvex::Settings();
    PadPressTest() {
        Tonvex::Register();
        Tonvex::ResetCaches();
        Tonvex::SetSettings({platform::audio::OutputKind::Offline, 256, 2});
    }
    ~PadPressTest() override {
        Tonvex::ResetCaches();
        Tonvex::SetSettings(saved);
    }
};

TEST_F(PadPressTest, StartStopNotesAndPositionPollsAllocateNothing) {
    auto* factory = engine::GameObject::Create("Audio")->AddComponent<AudioEngineFactory>();
    auto audio = factory->CreateForGame(2, 56, 2, true);
    SamplerConfiguration configuration;
    configuration.AddInternal("WrongPad", "SamplesOrvix/wrong_pad");
    configuration.AddInternal("PlayLesson", "SamplesOrvix/play_lesson");
    bool loaded = false;
    audio->GetSamplerUnit().Load(configuration, [&](const LoadingResult& r) { loaded = r.IsSuccess(); });
    ASSERT_TRUE(PumpUntil([&] { return loaded; }, 60.0));

    SamplerUnit& sampler = audio->GetSamplerUnit();
    SamplingSynthUnit& synth = audio->GetSamplingSynthUnit();
    Player& player = audio->GetMultiPlayerUnit().GetPlayer(1);
    const std::string pad = "PlayLesson";
    float seen = 0.0f;

    counting = true;
    for (int i = 0; i < 100; ++i) {
        sampler.Start(pad);
        sampler.Stop(pad);
        synth.NoteOn(0, 60, 100);
        synth.NoteOff(0, 60);
        seen += player.GetCurrentTime();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(seen, 0.0f);
    audio->Destroy();
}

TEST_F(PadPressTest, TheCallbackQueueReusesItsBuffersOnceWarmedUp) {
    using Dispatcher = Internal::Android::AndroidSampler::MainThreadDispatcher;
    Dispatcher::Messages messages;
    auto frame = [&messages] {
        for (int i = 0; i < 16; ++i) {
            Dispatcher::SamplerUnitOnSampleStarted(messages, i);
            Dispatcher::SamplerUnitOnSampleStopped(messages, i);
        }
        Dispatcher::Drain(messages);
    };
    frame();
    frame();  // both buffers have now held a busy frame
    counting = true;
    for (int i = 0; i < 10; ++i) frame();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace Orvix::Audio::testing
