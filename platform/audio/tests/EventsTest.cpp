/*
 * Follows events from the mixer, the music loader and a bare notifier to the listener, checking
 * their order, their thread and their values. Rendering happens on the test's thread while the
 * handler runs on the notifier's, so a test calls Flush or WaitFor before it reads the collector.
 * Comparisons are made on whole event lists, so an extra event fails a test just as a missing one
 * does.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/testing/TestFolders.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/tests/AudioFixtures.h"
#include "platform/audio/tests/EventCollector.h"

namespace platform::audio {
namespace {

using Kind = AudioEvent::Kind;

// Holds just the fields the tests compare, so the expected lists stay short.
struct Plain {
    Kind kind;
    int index;
    int value;
    bool operator==(const Plain&) const = default;
};
std::vector<Plain> Simplify(const std::vector<AudioEvent>& events) {
    std::vector<Plain> out;
    for (const auto& e : events) out.push_back({e.kind, e.index, e.value});
    return out;
}

class AudioEvents : public ::testing::Test {
protected:
    engine::testing::TestFolders folders;
    engine::LogCapture log;
    // Declared before the system so that it is still alive while the system shuts down and may
    // deliver last events.
    fixtures::EventCollector events;
    std::unique_ptr<AudioSystem> system;
    std::vector<float> block = std::vector<float>(256 * kChannels);

    void SetUp() override {
        AudioSystemConfig config;
        config.output.kind = OutputKind::Offline;
        config.workFolder = folders.cache();
        system = std::make_unique<AudioSystem>(config, events.Handler());
    }
    void RenderBlocks(int n) {
        for (int i = 0; i < n; ++i) system->RenderOffline(block.data(), 256);
    }
};

TEST_F(AudioEvents, SamplerEventsArriveOffTheCallingThreadInTheOrderTheyHappened) {
    Mixer& mixer = system->GetMixer();
    // Slot 0 starts at frame 0 and is stopped at 120, before its 300 frames are up. Slot 1 runs
    // from 50 to 150, so it stops second. Slot 0 starts again at 400 and ends by itself at 700,
    // inside the 1024 frames rendered.
    mixer.SetSamples({fixtures::Constant(300, 0.1f, 0.1f), fixtures::Constant(100, 0.1f, 0.1f)});
    mixer.PlaySample(0);
    mixer.PlaySample(1, 50);
    mixer.StopSample(0, 120);
    mixer.PlaySample(0, 400);
    RenderBlocks(4);
    system->Notifier().Flush();

    const auto seen = events.All();
    ASSERT_FALSE(seen.empty());
    for (const auto& s : seen) {
        EXPECT_NE(s.thread, std::this_thread::get_id());
        EXPECT_EQ(s.thread, system->Notifier().ThreadId());
    }
    EXPECT_EQ(Simplify(events.Events()), (std::vector<Plain>{{Kind::SampleStarted, 0, 0},
                                                             {Kind::SampleStarted, 1, 0},
                                                             {Kind::SampleStopped, 0, 0},
                                                             {Kind::SampleStopped, 1, 0},
                                                             {Kind::SampleStarted, 0, 0},
                                                             {Kind::SampleStopped, 0, 0}}));
}

// No polling: silent blocks leave the notifier asleep, and a block that raised events wakes it
// without anyone asking.
TEST_F(AudioEvents, TheNotifierSleepsThroughSilenceAndWakesForABlockThatRaisedEvents) {
    EventNotifier& notifier = system->Notifier();
    // Lets any work left from start-up finish first, so the count read next is a steady baseline.
    notifier.Flush();
    const std::uint64_t settled = notifier.Passes();
    RenderBlocks(20);
    // Gives a notifier that polled on a timer time to add a pass and be caught.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(notifier.Passes(), settled);

    system->GetMixer().SetSamples({fixtures::Constant(10, 0.1f, 0.1f)});
    system->GetMixer().PlaySample(0);
    // The 10-frame sample starts and ends within this one block, so a single wake-up has to bring
    // both events.
    RenderBlocks(1);
    // WaitFor only listens, so the notifier has to wake by itself; Flush would be a request to it.
    ASSERT_TRUE(events.WaitFor(Kind::SampleStopped));
    EXPECT_EQ(Simplify(events.Events()),
              (std::vector<Plain>{{Kind::SampleStarted, 0, 0}, {Kind::SampleStopped, 0, 0}}));
}

TEST_F(AudioEvents, AThrowingListenerIsLoggedAndLaterEventsStillArrive) {
    int calls = 0;
    // The hook runs before the collector records, so the first event, SampleStarted, is lost to
    // the exception and only SampleStopped is expected below.
    events.Before([&](const AudioEvent&) {
        if (++calls == 1) throw std::runtime_error("listener broke");
    });
    system->GetMixer().SetSamples({fixtures::Constant(10, 0.1f, 0.1f)});
    system->GetMixer().PlaySample(0);
    RenderBlocks(1);
    system->Notifier().Flush();
    EXPECT_EQ(Simplify(events.Events()), (std::vector<Plain>{{Kind::SampleStopped, 0, 0}}));
    EXPECT_TRUE(log.ContainsError("listener broke"));
}

TEST_F(AudioEvents, AMusicLoadEndsWithLoadingFalseThenPlaysWithItsEvents) {
    const std::string path = fixtures::WriteSine((folders.root() / "preview.mp3").string(), 0.5);
    system->LoadMusic(0, path);
    // Loading is reported twice, with 1 at the start and 0 at the end, so the second event means
    // the load is over.
    ASSERT_TRUE(events.WaitFor(Kind::PlayerLoadingChanged, 2));
    EXPECT_NEAR(system->MusicDuration(0), 0.5, 0.03);
    EXPECT_FALSE(system->MusicLoading(0));

    Mixer& mixer = system->GetMixer();
    mixer.PlayPlayer(0);
    RenderBlocks(1);
    // Leaves about 0.01 s to play. Even with 0.03 s of codec padding that is 1920 frames, and the
    // ten blocks below render 2560.
    mixer.SeekPlayer(0, 0.49);
    RenderBlocks(10);
    system->Notifier().Flush();
    EXPECT_EQ(Simplify(events.Events()), (std::vector<Plain>{{Kind::PlayerLoadingChanged, 0, 1},
                                                             {Kind::PlayerLoadingChanged, 0, 0},
                                                             {Kind::PlayerPlayingChanged, 0, 1},
                                                             {Kind::PlayerPlayingChanged, 0, 0},
                                                             {Kind::PlayerEndOfFile, 0, 0}}));
}

TEST_F(AudioEvents, AFailedMusicLoadStillEndsLoadingAndAnswersANegativeDuration) {
    const std::string good = fixtures::WriteSine((folders.root() / "good.aac").string(), 0.3);
    // Player 1 first gets music that works, so the negative duration later shows that a failed
    // load doesn't leave the old duration in place.
    system->LoadMusic(1, good);
    ASSERT_TRUE(events.WaitFor(Kind::PlayerLoadingChanged, 2));
    EXPECT_GT(system->MusicDuration(1), 0.0);

    const std::string bad = fixtures::WriteTruncated(good, (folders.root() / "bad.aac").string());
    for (const std::string& path : {bad, (folders.root() / "missing.mp3").string()}) {
        // Without this, the two loading events from the previous load would satisfy WaitFor at
        // once, before the new load had ended.
        events.Clear();
        system->LoadMusic(1, path);
        ASSERT_TRUE(events.WaitFor(Kind::PlayerLoadingChanged, 2));
        EXPECT_LT(system->MusicDuration(1), 0.0) << path;
        EXPECT_TRUE(log.ContainsError(path));
        // With no music loaded, play must raise nothing; the list below would show any playing
        // event.
        system->GetMixer().PlayPlayer(1);
        RenderBlocks(1);
        system->Notifier().Flush();
        EXPECT_EQ(Simplify(events.Events()), (std::vector<Plain>{{Kind::PlayerLoadingChanged, 1, 1},
                                                                 {Kind::PlayerLoadingChanged, 1, 0}}));
    }
}

TEST(EventNotifierAlone, PostAndWaitReturnsOnlyAfterTheHandlerRan) {
    std::atomic<int> handled{0};
    EventNotifier notifier(nullptr, [&](const AudioEvent&) {
        // Slow enough that a PostAndWait returning early would be seen with the count still below
        // 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++handled;
    });
    notifier.Post(AudioEvent{Kind::RecorderStateChanged, 0, 1, {}, 0});
    notifier.PostAndWait(AudioEvent{Kind::RecorderError, 0, 5, {}, 0});
    // The count is 2, not 1: the event posted earlier must have been handled as well by the time
    // PostAndWait returns.
    EXPECT_EQ(handled.load(), 2);
}

}  // namespace
}  // namespace platform::audio
