/*
 * Checks AudioSystem as a whole, from files on disk to mixed output. The fixture's tests run it
 * offline, so sound moves only when a test calls RenderOffline, and without a recorder. The last
 * test runs it on a null device, whose own thread renders, and so has to wait for events instead
 * of counting blocks.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/testing/TestFolders.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/tests/AudioFixtures.h"
#include "platform/audio/tests/EventCollector.h"

namespace platform::audio {
namespace {

class AudioSystemLoads : public ::testing::Test {
protected:
    // Declared before the system so that it is destroyed after it, and files outlive whatever
    // still reads them.
    engine::testing::TestFolders folders;
    engine::LogCapture log;
    std::unique_ptr<AudioSystem> system;
    void SetUp() override {
        AudioSystemConfig config;
        config.output.kind = OutputKind::Offline;
        // Without the recorder no work folder is needed; TheRecorderNeedsAWorkFolder below covers
        // the other case.
        config.enableRecorder = false;
        config.mixer.synthTracks = 1;
        system = std::make_unique<AudioSystem>(config, nullptr);
    }
    std::string File(const std::string& name, double seconds) {
        return fixtures::WriteSine((folders.root() / name).string(), seconds);
    }
};

TEST_F(AudioSystemLoads, SamplesFillSlotsInOrderAndABadFileLeavesOnlyItsSlotSilent) {
    const std::string a = File("a.opus", 0.25), b = File("b.mp3", 0.5);
    const std::string missing = (folders.root() / "missing.opus").string();
    // The missing file sits in the middle, which shows that b still lands in slot 2 and isn't
    // moved up to 1.
    EXPECT_FALSE(system->LoadSamples({a, missing, b}));
    EXPECT_TRUE(log.ContainsError(missing));
    Mixer& mixer = system->GetMixer();
    EXPECT_EQ(mixer.SampleCount(), 3);
    EXPECT_NEAR(mixer.Sample(0)->Seconds(), 0.25, 0.01);
    EXPECT_EQ(mixer.Sample(1), nullptr);
    // The margin is wider than for the Opus file, 1440 frames against 480, since MP3 coding pads
    // the sound in larger frames.
    EXPECT_NEAR(mixer.Sample(2)->Seconds(), 0.5, 0.03);
    EXPECT_EQ(system->GetRecorder(), nullptr);
    EXPECT_FALSE(mixer.CanCapture());
    // Loading goes through the cache, so a later request finds the files decoded.
    EXPECT_NE(system->Extraction().Find(a), nullptr);
}

TEST_F(AudioSystemLoads, AnInstrumentMapsFilesToNotesAndPlaysThem) {
    EXPECT_TRUE(system->LoadInstrument({{60, File("060_127.mp3", 0.2)}}));
    // One bad note number makes the whole call return false, even beside a good one.
    EXPECT_FALSE(system->LoadInstrument({{60, File("c.mp3", 0.2)}, {200, File("d.mp3", 0.2)}}));
    EXPECT_TRUE(log.ContainsError("outside 0 to 127"));
    Mixer& mixer = system->GetMixer();
    mixer.NoteOn(0, 60, 127);
    // 4096 frames are about 85 ms, well inside the 0.2 s sample, so the note must still be
    // sounding afterwards.
    std::vector<float> out(4096 * kChannels);
    system->RenderOffline(out.data(), 4096);
    EXPECT_EQ(mixer.SoundingNotes(), 1);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    // The source peaks at 0.5; the lower limit leaves room for what the codec changes.
    EXPECT_GT(peak, 0.3f);
}

TEST(AudioSystemConfigCheck, TheRecorderNeedsAWorkFolder) {
    AudioSystemConfig config;
    config.output.kind = OutputKind::Offline;
    EXPECT_THROW(AudioSystem(config, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace platform::audio

namespace platform::audio {
namespace {

// The same stack on a live audio thread: the null device paces blocks by the clock.
TEST(AudioSystemLive, PlaysAndRecordsOnTheNullDevicesThread) {
    engine::testing::TestFolders folders;
    // Must outlive the system, whose notifier calls a handler that points back into this
    // collector.
    fixtures::EventCollector events;
    AudioSystemConfig config;
    config.output = OutputConfig{OutputKind::Null, 256};
    config.workFolder = (folders.root() / "takes").string();
    AudioSystem system(config, events.Handler());
    ASSERT_NE(system.Output(), nullptr);
    // The device's thread does the rendering here, so a second caller is refused, before the null
    // pointer is used.
    EXPECT_THROW(system.RenderOffline(nullptr, 0), std::logic_error);

    const std::string pad = fixtures::WriteSine((folders.root() / "pad.opus").string(), 0.05);
    ASSERT_TRUE(system.LoadSamples({pad}));
    Recorder& recorder = *system.GetRecorder();
    // Recording starts before the sample does, so the take holds all of it.
    ASSERT_EQ(recorder.StartRecord(), RecorderResult::Success);
    system.GetMixer().PlaySample(0);
    ASSERT_TRUE(events.WaitFor(AudioEvent::Kind::SampleStopped));
    ASSERT_EQ(recorder.StopRecord(), RecorderResult::Success);
    // The 0.05 s pad is 2400 frames. The take grows by whole blocks of 256, so it holds at least
    // 10 of them, 2560 frames.
    EXPECT_GE(recorder.PendingFrames(), 2400u);
    EXPECT_EQ(recorder.PendingFrames() % 256, 0u);
    EXPECT_FLOAT_EQ(recorder.RecordingTimeInSeconds(),
                    static_cast<float>(recorder.PendingFrames() / 48000.0));

    const auto seen = events.All();
    std::vector<AudioEvent::Kind> kinds;
    for (const auto& s : seen) {
        EXPECT_EQ(s.thread, system.Notifier().ThreadId());
        // Recorder events arrive through the same handler, so only the sampler's are kept for the
        // comparison.
        if (s.event.kind == AudioEvent::Kind::SampleStarted ||
            s.event.kind == AudioEvent::Kind::SampleStopped)
            kinds.push_back(s.event.kind);
    }
    EXPECT_EQ(kinds, (std::vector<AudioEvent::Kind>{AudioEvent::Kind::SampleStarted,
                                                    AudioEvent::Kind::SampleStopped}));
}

}  // namespace
}  // namespace platform::audio
