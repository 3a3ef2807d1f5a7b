/*
 * Drives a Mixer by hand on the test thread and compares rendered samples, events and frame stamps
 * exactly. Commands, tables and tracks handed to the mixer take effect in a later Render call, so
 * the tests set up, give commands, render and only then inspect. The frame clock starts at 0 and
 * grows by the frames rendered, which is why a stamp of 256 means the first frame after one
 * default block. Reading the events empties their queue, so each check covers what happened since
 * the previous one. Most levels are binary fractions, which keeps gains and sums free of rounding.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/tests/AudioFixtures.h"

namespace platform::audio {
namespace {

// Values k/4096 and -k/8192 are exact in float, so sums of two ramps compare exactly.
AudioBufferPtr Ramp(std::size_t frames, float scale = 1.0f) {
    // Every frame differs from its neighbours and the two channels differ in sign and size, so a
    // shift by one frame or a channel swap fails the comparison. Frame 0 is already nonzero
    // (1/4096 and -1/8192 at scale 1), which makes the exact start visible.
    auto b = std::make_shared<AudioBuffer>();
    b->samples.resize(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        b->samples[2 * i] = scale * static_cast<float>(i + 1) / 4096.0f;
        b->samples[2 * i + 1] = -scale * static_cast<float>(i + 1) / 8192.0f;
    }
    return b;
}

// Gives silence outside the buffer, so a voice started at frame s is expected to add At(b, f - s,
// ch) at every f, with no separate case for before its start or after its end.
float At(const AudioBufferPtr& b, std::ptrdiff_t frame, int channel) {
    if (frame < 0 || frame >= static_cast<std::ptrdiff_t>(b->Frames())) return 0.0f;
    return b->samples[static_cast<std::size_t>(frame) * kChannels + static_cast<std::size_t>(channel)];
}

// Renders in blocks the way a device callback would, with a shorter last block: 1200 frames become
// four blocks of 256 and one of 176. Tests that need a single callback pass a block as large as
// the frame count.
std::vector<float> Render(Mixer& mixer, int frames, int block = 256) {
    std::vector<float> out(static_cast<std::size_t>(frames) * kChannels);
    for (int done = 0; done < frames; done += block)
        mixer.Render(out.data() + static_cast<std::size_t>(done) * kChannels, std::min(block, frames - done));
    return out;
}

// Pops until the queue is empty, so tests also call it just to discard the events of their setup.
std::vector<MixerEvent> Events(Mixer& mixer) {
    std::vector<MixerEvent> events;
    MixerEvent e{};
    while (mixer.PopEvent(e)) events.push_back(e);
    return events;
}

// Holds the fields the tests compare. The defaulted equality lets EXPECT_EQ check a whole event
// list at once, including its order and the absence of extra events.
struct Ev {
    MixerEventKind kind;
    int index;
    int value;
    std::uint64_t frame;
    bool operator==(const Ev&) const = default;
};
std::vector<Ev> Plain(const std::vector<MixerEvent>& events) {
    std::vector<Ev> out;
    for (const auto& e : events) out.push_back({e.kind, e.index, e.value, e.frame});
    return out;
}

constexpr auto Started = MixerEventKind::SampleStarted;
constexpr auto Stopped = MixerEventKind::SampleStopped;
constexpr auto PlayingChanged = MixerEventKind::PlayerPlayingChanged;
constexpr auto EndOfFile = MixerEventKind::PlayerEndOfFile;

TEST(MixerSampler, TwoVoicesStartedAtKnownFramesSumExactly) {
    Mixer mixer;
    const auto a = Ramp(700), b = Ramp(400, 2.0f);
    mixer.SetSamples({a, b});
    mixer.PlaySample(0, 100);
    mixer.PlaySample(1, 300);  // inside the second block of 256
    const auto out = Render(mixer, 1200);
    for (std::ptrdiff_t f = 0; f < 1200; ++f)
        for (int ch = 0; ch < kChannels; ++ch)
            ASSERT_EQ(out[static_cast<std::size_t>(f) * 2 + ch], At(a, f - 100, ch) + At(b, f - 300, ch))
                << "frame " << f;
    // Events come in the order of their frames, not of the slots: slot 1 ends at 300 + 400 = 700,
    // before slot 0 at 100 + 700 = 800. A stop is stamped with the first frame that no longer
    // sounds.
    EXPECT_EQ(Plain(Events(mixer)),
              (std::vector<Ev>{
                  {Started, 0, 0, 100}, {Started, 1, 0, 300}, {Stopped, 1, 0, 700}, {Stopped, 0, 0, 800}}));
}

TEST(MixerSampler, AStopMidBufferSilencesTheRestAndSignalsOnce) {
    Mixer mixer;
    const auto a = Ramp(5000);
    mixer.SetSamples({a});
    mixer.PlaySample(0);
    // Both stops are waiting before anything is rendered. The first ends the voice inside the
    // block, with frame 199 the last one heard, and the second then finds the slot idle.
    mixer.StopSample(0, 200);
    mixer.StopSample(0, 220);  // stopping an idle slot is harmless and silent
    const auto out = Render(mixer, 512, 512);
    for (std::ptrdiff_t f = 0; f < 512; ++f)
        ASSERT_EQ(out[static_cast<std::size_t>(f) * 2], f < 200 ? At(a, f, 0) : 0.0f) << f;
    EXPECT_EQ(Plain(Events(mixer)), (std::vector<Ev>{{Started, 0, 0, 0}, {Stopped, 0, 0, 200}}));
}

TEST(MixerSampler, RestartingASlotStopsThenStartsOneVoiceFromTheTop) {
    Mixer mixer;
    const auto a = Ramp(5000);
    mixer.SetSamples({a});
    mixer.PlaySample(0, 0);
    mixer.PlaySample(0, 150);
    const auto out = Render(mixer, 400);
    for (std::ptrdiff_t f = 0; f < 400; ++f)
        ASSERT_EQ(out[static_cast<std::size_t>(f) * 2], f < 150 ? At(a, f, 0) : At(a, f - 150, 0)) << f;
    // The stop and the new start share frame 150, with the stop first, so a listener that tracks
    // the slot's state ends on sounding. The output at that frame is the buffer's frame 0 alone,
    // not mixed with the old voice's frame 150.
    EXPECT_EQ(Plain(Events(mixer)),
              (std::vector<Ev>{{Started, 0, 0, 0}, {Stopped, 0, 0, 150}, {Started, 0, 0, 150}}));
}

TEST(MixerSampler, IndicesOutsideTheSlotsOrTheTableAreIgnored) {
    Mixer mixer;
    mixer.SetSamples({Ramp(10), nullptr});
    // An index outside the mixer's slots is refused at the call. One inside them that has no sound
    // is accepted, and comes to nothing when rendered, without an event.
    EXPECT_FALSE(mixer.PlaySample(56));
    EXPECT_FALSE(mixer.PlaySample(-1));
    EXPECT_TRUE(mixer.PlaySample(1));   // no buffer in that slot
    EXPECT_TRUE(mixer.PlaySample(30));  // past the table
    Render(mixer, 256);
    EXPECT_TRUE(Events(mixer).empty());
    // The null entry counts: this is the length of the table, not the number of sounds in it.
    EXPECT_EQ(mixer.SampleCount(), 2);
}

TEST(MixerSampler, ANewTableStopsTheSlotsItChangesAndTheOldOneIsFreedOffTheAudioThread) {
    Mixer mixer;
    auto first = Ramp(100000);
    // After the local handle is reset below, the mixer's table keeps the buffer alive, so this
    // weak pointer shows when the mixer lets go of it.
    std::weak_ptr<const AudioBuffer> watch = first;
    mixer.SetSamples({first, Ramp(100000)});
    first.reset();
    mixer.PlaySample(0);
    mixer.PlaySample(1);
    Render(mixer, 256);
    Events(mixer);
    const auto second = Ramp(300, 3.0f);
    EXPECT_TRUE(mixer.SamplesAdopted());
    mixer.SetSamples({second});
    EXPECT_FALSE(mixer.SamplesAdopted()) << "no render has taken it yet";
    EXPECT_FALSE(watch.expired()) << "the audio thread may still be playing it";
    // Given after SetSamples and before the render that takes the table, this play must find the
    // new buffer and not the old one in the same slot.
    mixer.PlaySample(0);
    const auto out = Render(mixer, 256);
    EXPECT_TRUE(mixer.SamplesAdopted());
    EXPECT_EQ(out[0], At(second, 0, 0));
    // The swap happens at frame 256, ahead of the play: both old voices stop first, slot 1 because
    // the new table has no entry for it, and then slot 0 starts again.
    EXPECT_EQ(Plain(Events(mixer)),
              (std::vector<Ev>{{Stopped, 0, 0, 256}, {Stopped, 1, 0, 256}, {Started, 0, 0, 256}}));
    // The test asks for the old buffer to be gone only after this call, so Render may pass the
    // replaced table back without freeing memory itself.
    mixer.CollectGarbage();
    EXPECT_TRUE(watch.expired());
}

// A sampler filled one sound at a time swaps its table while earlier sounds play: a slot that
// keeps its buffer plays on, sample for sample; a slot whose buffer changed (even to equal data)
// or went away stops at the swap.
TEST(MixerSampler, ANewTableKeepsTheSlotsWhoseBufferItHoldsAndStopsTheOthers) {
    Mixer mixer;
    const auto kept = Ramp(2000), replaced = Ramp(2000, 2.0f), dropped = Ramp(2000, 0.5f);
    mixer.SetSamples({kept, replaced, dropped});
    for (int slot = 0; slot < 3; ++slot) mixer.PlaySample(slot);
    Render(mixer, 256);
    mixer.SetSamples({kept, Ramp(2000, 2.0f)});
    const auto out = Render(mixer, 1024);
    // The first 256 frames of the kept sound went out before the swap, so frame f here must be its
    // frame 256 + f. Any restart or gap would break the match.
    for (std::ptrdiff_t f = 0; f < 1024; ++f)
        for (int ch = 0; ch < kChannels; ++ch)
            ASSERT_EQ(out[static_cast<std::size_t>(f) * 2 + ch], At(kept, 256 + f, ch)) << "frame " << f;
    EXPECT_EQ(Plain(Events(mixer)), (std::vector<Ev>{{Started, 0, 0, 0},
                                                     {Started, 1, 0, 0},
                                                     {Started, 2, 0, 0},
                                                     {Stopped, 1, 0, 256},
                                                     {Stopped, 2, 0, 256}}));
    EXPECT_EQ(mixer.SoundingSlots(), 1);
}

// A play of a slot whose sound is still being decoded sounds from the block that takes the table
// bringing it, from its first frame; a stop, a failed decode or a new load drops it.
TEST(MixerSampler, APlayOfAComingSlotSoundsOnceItsLoadBringsItsSound) {
    Mixer mixer;
    const auto first = Ramp(2000), late = Ramp(2000, 2.0f);
    // The second list marks the slots whose sounds are still to come. Slot 0 has its buffer and
    // sounds in the first block, while the plays of slots 1 to 3 have to wait.
    mixer.SetSamples({first, nullptr, nullptr, nullptr}, {false, true, true, true});
    for (int slot = 0; slot < 4; ++slot) mixer.PlaySample(slot);
    mixer.StopSample(3);
    Render(mixer, 256);
    EXPECT_EQ(mixer.SoundingSlots(), 1);
    // CompleteSamples continues the same load and so honours the waiting plays, whereas SetSamples
    // begins a new load and forgets them.
    mixer.CompleteSamples({first, late, nullptr, late}, {false, false, false, false});  // slot 2 failed
    auto out = Render(mixer, 256);
    // Slot 0 carries on from frame 256 while slot 1 enters from its own frame 0. Slot 3 has a
    // buffer by now too, but its stop came first, so it adds nothing.
    for (std::ptrdiff_t f = 0; f < 256; ++f)
        ASSERT_EQ(out[static_cast<std::size_t>(f) * 2], At(first, 256 + f, 0) + At(late, f, 0)) << f;
    EXPECT_EQ(Plain(Events(mixer)), (std::vector<Ev>{{Started, 0, 0, 0}, {Started, 1, 0, 256}}));

    mixer.SetSamples({first, nullptr}, {false, true});
    Render(mixer, 256);
    mixer.PlaySample(1);
    Render(mixer, 256);
    mixer.SetSamples({first, late}, {false, false});  // another load: the wait was for the last one
    Render(mixer, 256);
    // Two blocks were rendered before the new load, so slot 1 loses its buffer at frame 512. The
    // later table brings a sound for that slot, yet no start follows, because the waiting play
    // belonged to the load before.
    EXPECT_EQ(Plain(Events(mixer)), (std::vector<Ev>{{Stopped, 1, 0, 512}}));
    EXPECT_EQ(mixer.SoundingSlots(), 1);
}

TEST(MixerSampler, ACommandGivenBetweenCallbacksSoundsAtTheStartOfTheNextOne) {
    Mixer mixer;
    mixer.SetSamples({fixtures::Constant(10000, 0.5f, 0.5f)});
    Render(mixer, 256);
    mixer.PlaySample(0);
    const auto out = Render(mixer, 256);
    EXPECT_EQ(out[0], 0.5f);
}

TEST(MixerSampler, TheSumIsClampedToFullScale) {
    Mixer mixer;
    const auto loud = fixtures::Constant(100, 0.75f, -0.75f);
    mixer.SetSamples({loud, loud});
    mixer.PlaySample(0);
    mixer.PlaySample(1);
    const auto out = Render(mixer, 10);
    // The plain sums would be 0.75 + 0.75 = 1.5 and -1.5, so both ends of the range are checked.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
}

class MixerPlayer : public ::testing::Test {
protected:
    Mixer mixer;
    // At scale 1 the last frame would reach 4800/4096, about 1.17, and be clamped. Scaled by 0.125
    // it peaks near 0.15, so the output can be compared exactly.
    AudioBufferPtr track = Ramp(4800, 0.125f);  // 0.1 s, below full scale
    void SetUp() override {
        // The render below moves the clock to 256 before a test body starts, so the event stamps
        // expected in these tests count from there.
        mixer.SetPlayerTrack(1, track);
        Render(mixer, 256);  // takes the track
    }
};

TEST_F(MixerPlayer, PlaysSeeksAndReportsItsPosition) {
    mixer.PlayPlayer(1);
    auto out = Render(mixer, 512);
    EXPECT_EQ(out[2 * 100], At(track, 100, 0));
    EXPECT_DOUBLE_EQ(mixer.PlayerPosition(1), 512.0 / kSampleRate);
    EXPECT_TRUE(mixer.PlayerPlaying(1));
    EXPECT_FALSE(mixer.PlayerPlaying(0));

    // Seeking does not pause: the next block sounds from the new position, and the position then
    // counts on from 2400.
    mixer.SeekPlayer(1, 0.05);  // frame 2400
    out = Render(mixer, 256);
    for (std::ptrdiff_t f = 0; f < 256; ++f)
        ASSERT_EQ(out[static_cast<std::size_t>(f) * 2 + 1], At(track, 2400 + f, 1));
    EXPECT_DOUBLE_EQ(mixer.PlayerPosition(1), (2400.0 + 256.0) / kSampleRate);

    mixer.PausePlayer(1);
    out = Render(mixer, 256);
    EXPECT_EQ(out[0], 0.0f);
    // The pause is stamped 256 + 512 + 256 = 1024, the start of the block that applies it. The
    // seek in between raises no event.
    EXPECT_EQ(Plain(Events(mixer)),
              (std::vector<Ev>{{PlayingChanged, 1, 1, 256}, {PlayingChanged, 1, 0, 1024}}));
}

TEST_F(MixerPlayer, EndOfFileStopsAtPositionZeroAndSignalsPlayingThenEnd) {
    mixer.SeekPlayer(1, 0.1 - 100.0 / kSampleRate);  // 100 frames before the end
    mixer.PlayPlayer(1);
    const auto out = Render(mixer, 256);
    // Playback starts at track frame 4700, so output frame 99 is the last track frame, 4799, and
    // the rest of the block is silent.
    EXPECT_EQ(out[2 * 99], At(track, 4799, 0));
    EXPECT_EQ(out[2 * 100], 0.0f);
    EXPECT_EQ(mixer.PlayerPosition(1), 0.0);
    EXPECT_FALSE(mixer.PlayerPlaying(1));
    // The end falls inside the block at 256 + 100 = 356. Both events carry that frame, with the
    // change of playing state ahead of the end of file.
    EXPECT_EQ(
        Plain(Events(mixer)),
        (std::vector<Ev>{{PlayingChanged, 1, 1, 256}, {PlayingChanged, 1, 0, 356}, {EndOfFile, 1, 0, 356}}));
}

TEST_F(MixerPlayer, RepeatLoopsWithoutAnEndAndVolumeAndSpeedApply) {
    mixer.SetPlayerRepeat(1, true);
    mixer.SetPlayerVolume(1, 0.5f);
    mixer.SeekPlayer(1, 0.1 - 10.0 / kSampleRate);
    mixer.PlayPlayer(1);
    auto out = Render(mixer, 20, 20);
    // Playback starts at track frame 4790, so output frame 9 is the last one and frame 10 is
    // already track frame 0: the loop joins inside a block without a gap.
    EXPECT_EQ(out[2 * 9], 0.5f * At(track, 4799, 0));
    EXPECT_EQ(out[2 * 10], 0.5f * At(track, 0, 0));
    EXPECT_TRUE(mixer.PlayerPlaying(1));

    mixer.SetPlayerVolume(1, 1.0f);
    mixer.SetPlayerSpeed(1, 2.0f);
    mixer.SeekPlayer(1, 0.0);
    out = Render(mixer, 8, 8);
    // At double speed output frame 3 falls on track frame 6. It lands on a whole source frame, so
    // the value can be compared exactly.
    EXPECT_EQ(out[2 * 3], At(track, 6, 0));
    EXPECT_EQ(mixer.PlayerSpeed(1), 2.0f);
    EXPECT_TRUE(mixer.PlayerRepeat(1));
    // Speed 0 is refused at the call.
    EXPECT_FALSE(mixer.SetPlayerSpeed(1, 0.0f));
    for (const auto& e : Events(mixer)) EXPECT_NE(e.kind, EndOfFile);
}

TEST_F(MixerPlayer, ANewTrackStopsThePlayerAndANullTrackLeavesNothingToPlay) {
    mixer.PlayPlayer(1);
    Render(mixer, 256);
    mixer.SetPlayerTrack(1, nullptr);
    Render(mixer, 256);
    mixer.PlayPlayer(1);
    const auto out = Render(mixer, 256);
    EXPECT_EQ(out[0], 0.0f);
    // The null track stops the player at 256 + 256 = 512. The play given afterwards has no track,
    // so it neither sounds nor reports a change.
    EXPECT_EQ(Plain(Events(mixer)),
              (std::vector<Ev>{{PlayingChanged, 1, 1, 256}, {PlayingChanged, 1, 0, 512}}));
}

class MixerSynth : public ::testing::Test {
protected:
    // Both tracks draw on one pool of two voices, which makes a third note steal a voice even when
    // it is on another track.
    Mixer mixer{MixerConfig{.samplerSlots = 0, .players = 0, .synthTracks = 2, .synthMaxNotes = 2}};
    AudioBufferPtr c4 = fixtures::Constant(10000, 0.25f, 0.25f);
    AudioBufferPtr e4 = fixtures::Constant(10000, 0.125f, 0.125f);
    AudioBufferPtr g4 = fixtures::Constant(10000, 0.0625f, 0.0625f);
    // Each note has its own power of two as its level, so one output sample tells which notes
    // sound: 0.375 can only be 0.25 + 0.125.
    void SetUp() override {
        auto table = std::make_shared<NoteTable>();
        table->notes[60] = c4;
        table->notes[64] = e4;
        table->notes[67] = g4;
        mixer.SetInstrument(table);
    }
    // Renders a short block, which also applies the waiting commands, and returns the left sample
    // of its first frame. Every call moves the clock on by 64 frames.
    float First() { return Render(mixer, 64)[0]; }
};

TEST_F(MixerSynth, NotesSoundAtTheirVelocityAndStop) {
    mixer.NoteOn(0, 60, 127);
    mixer.NoteOn(1, 64, 127);
    EXPECT_EQ(First(), 0.375f);
    // Velocity 0 is not a note-off here. The note falls silent but keeps its voice, which is why
    // two notes still count as sounding below.
    mixer.NoteOn(0, 60, 0);  // the same note again reuses its voice
    EXPECT_EQ(First(), 0.125f);
    EXPECT_EQ(mixer.SoundingNotes(), 2);
    mixer.NoteOff(1, 64);
    mixer.NoteOff(0, 61);  // not sounding
    EXPECT_EQ(First(), 0.0f);
    EXPECT_EQ(mixer.SoundingNotes(), 1);
    // Valid tracks here are 0 and 1, and valid notes end at 127, so both calls are refused.
    EXPECT_FALSE(mixer.NoteOn(2, 60, 127));
    EXPECT_FALSE(mixer.NoteOn(0, 128, 127));
}

TEST_F(MixerSynth, ThePedalHoldsReleasedNotesUntilItIsLifted) {
    mixer.SetPedal(0, true);
    mixer.NoteOn(0, 60, 127);
    // With the pedal down the release is only remembered; lifting the pedal carries it out.
    mixer.NoteOff(0, 60);
    EXPECT_EQ(First(), 0.25f);
    mixer.SetPedal(0, false);
    EXPECT_EQ(First(), 0.0f);
}

TEST_F(MixerSynth, AFullVoicePoolTakesTheOldestAndTracksStopOnTheirOwn) {
    mixer.NoteOn(0, 60, 127);
    // Rendering between the notes gives them different start frames, so it is clear which voice is
    // the oldest.
    First();
    mixer.NoteOn(1, 64, 127);
    First();
    mixer.NoteOn(1, 67, 127);  // takes note 60's voice
    // Notes 64 and 67 remain: 0.125 + 0.0625 = 0.1875. Had note 64 been taken instead, the sum
    // would be 0.3125.
    EXPECT_EQ(First(), 0.1875f);
    mixer.StopAllNotes(1);
    EXPECT_EQ(First(), 0.0f);
    mixer.NoteOn(1, 60, 127);
    mixer.SetTrackCount(1);  // track 1 goes away with its notes
    EXPECT_EQ(First(), 0.0f);
    // Track 1 is now out of range, so the note stays silent.
    mixer.NoteOn(1, 60, 127);
    EXPECT_EQ(First(), 0.0f);
}

// The watch stamps the first sounding sample after it was armed, at its frame in the block.
TEST(MixerClips, OverlapKeepTheirVoicesAcrossNewTablesAndStayOutOfTheRecording) {
    MixerConfig config;
    config.samplerSlots = 1;
    config.players = 0;
    config.clipVoices = 4;
    config.captureSeconds = 1;
    Mixer mixer(config);
    const auto a = fixtures::Constant(4800, 0.25f, 0.25f);
    const auto b = fixtures::Constant(4800, 0.125f, 0.125f);
    mixer.SetSamples({fixtures::Constant(4800, 0.0625f, 0.0625f)});
    mixer.SetClips({a});
    mixer.SetCapture(true);
    mixer.PlayClip(0, 1.0f, 1);
    mixer.PlaySample(0);
    EXPECT_EQ(Render(mixer, 256)[0], 0.3125f);

    // A clip added later, a second voice of the first, and a new pack: nothing is cut.
    mixer.SetClips({a, b});
    mixer.PlayClip(1, 1.0f, 2);
    mixer.PlayClip(0, 0.5f, 2);
    // The new buffer is silent and replaces the sample in slot 0, so that sample stops here while
    // the clips play on.
    mixer.SetSamples({fixtures::Constant(4800, 0.0f, 0.0f)});
    // The first voice of clip 0 still gives 0.25, clip 1 adds 0.125, and the second voice of clip
    // 0 adds 0.5 * 0.25 = 0.125.
    EXPECT_EQ(Render(mixer, 256)[0], 0.25f + 0.125f + 0.125f);
    EXPECT_EQ(mixer.SoundingClips(), 3);

    mixer.StopClips(2);  // only that source's voices
    EXPECT_EQ(Render(mixer, 256)[0], 0.25f);
    mixer.SetClips({b});  // entry 0 changed: its voice stops
    EXPECT_EQ(Render(mixer, 256)[0], 0.0f);
    EXPECT_TRUE(Events(mixer).size() == 2);  // the sample's start and stop only

    std::vector<float> captured(4 * 256 * kChannels);
    ASSERT_EQ(mixer.ReadCapture(captured.data(), 4 * 256), 4u * 256);
    // The first captured frame holds the sample's 0.0625 alone, although the output carried 0.3125
    // with the clip. The second block is captured as silence, although three clips were sounding
    // in it.
    EXPECT_EQ(captured[0], 0.0625f);
    EXPECT_EQ(captured[256 * kChannels], 0.0f);
}

// The ring's pages are mapped on a worker: a recording started the moment the mixer exists
// still keeps every frame, whatever that worker was doing. A few mixers, so a recording that
// raced the worker would be seen.
TEST(MixerCapture, ARecordingStartedAtOnceKeepsEveryFrameOfAFullSizeRing) {
    MixerConfig config;
    config.samplerSlots = 1;
    config.players = 0;
    const auto sound = fixtures::Constant(48000, 0.25f, 0.125f);
    for (int run = 0; run < 8; ++run) {
        Mixer mixer(config);  // the app's eight seconds
        mixer.SetSamples({sound});
        mixer.SetCapture(true);
        mixer.PlaySample(0);
        Render(mixer, 256);
        // Anything still writing beside the recording has ended by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The sound holds no -1, so a frame that was never written would stand out. Twice the
        // rendered length is asked for, so the count of 256 shows that reading ends where the
        // recording does.
        std::vector<float> captured(512 * kChannels, -1.0f);
        ASSERT_EQ(mixer.ReadCapture(captured.data(), 512), 256u);
        for (std::size_t i = 0; i < 256; ++i) {
            ASSERT_EQ(captured[i * kChannels], 0.25f) << "run " << run << ", frame " << i;
            ASSERT_EQ(captured[i * kChannels + 1], 0.125f) << "run " << run << ", frame " << i;
        }
    }
}

TEST(MixerClips, AFullPoolTakesTheOldestVoice) {
    MixerConfig config;
    config.clipVoices = 2;
    Mixer mixer(config);
    mixer.SetClips({fixtures::Constant(4800, 0.25f, 0.25f), fixtures::Constant(4800, 0.125f, 0.125f)});
    mixer.PlayClip(0, 1.0f, 1);
    Render(mixer, 256);
    mixer.PlayClip(1, 1.0f, 1);
    Render(mixer, 256);
    mixer.PlayClip(1, 1.0f, 1);
    // Two voices of clip 1 give 0.125 + 0.125 = 0.25. Taking the newer voice instead would leave
    // 0.25 + 0.125 = 0.375.
    EXPECT_EQ(Render(mixer, 256)[0], 0.25f);
    EXPECT_FALSE(Mixer(MixerConfig{}).PlayClip(0, 1.0f, 1));  // no pool, no clips
}

TEST(MixerOnsetWatch, StampsTheFirstSoundingSampleOnlyWhileArmed) {
    using Clock = std::chrono::steady_clock;
    auto nanos = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    };
    Mixer mixer;
    mixer.SetSamples({fixtures::Constant(2048, 0.5f, 0.5f)});
    std::int64_t onset = 0;
    mixer.PlaySample(0);
    Render(mixer, 256);
    EXPECT_FALSE(mixer.OnsetSeen(onset)) << "sound before arming is not an onset";
    // The sample must be stopped, and the stop rendered, before arming; otherwise its remaining
    // sound would count as the onset.
    mixer.StopSample(0);
    Render(mixer, 256);

    mixer.ArmOnsetWatch();
    Render(mixer, 512);
    EXPECT_FALSE(mixer.OnsetSeen(onset)) << "silence is not an onset";
    const std::uint64_t start = mixer.FrameClock() + 256 + 100;  // frame 100 of the second block
    mixer.PlaySample(0, start);
    Render(mixer, 256);
    EXPECT_FALSE(mixer.OnsetSeen(onset));
    const auto before = Clock::now();
    Render(mixer, 256);
    const auto after = Clock::now();
    ASSERT_TRUE(mixer.OnsetSeen(onset));
    // Frame 100 lies 100 / 48000 s into its block, which is 2083333 ns after rounding down.
    const std::int64_t offset = 100LL * 1'000'000'000 / kSampleRate;
    // The stamp is the block's time plus the offset of the frame in it. That time lies between the
    // two clock readings around Render, so shifting both by the offset gives the bounds.
    EXPECT_GE(onset, nanos(before) + offset);
    EXPECT_LE(onset, nanos(after) + offset);

    // Later blocks keep the first onset; arming again waits for the next one.
    const std::int64_t first = onset;
    Render(mixer, 256);
    ASSERT_TRUE(mixer.OnsetSeen(onset));
    EXPECT_EQ(onset, first);
    mixer.StopSample(0);
    Render(mixer, 256);
    // Arming again also clears the earlier onset, so the silent block after it must report none.
    mixer.ArmOnsetWatch();
    Render(mixer, 256);
    EXPECT_FALSE(mixer.OnsetSeen(onset));
}

}  // namespace
}  // namespace platform::audio
