// Proves that Render allocates and frees nothing: the global allocator counts while a flag of the
// rendering thread is set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/audio/Mixer.h"
#include "platform/audio/tests/AudioFixtures.h"

#include "engine/testing/CountingAllocator.h"

using namespace engine::testing::alloc;

namespace platform::audio {
namespace {

TEST(RenderAllocation, EveryVoiceKindCommandAndTableSwapRendersWithoutTheAllocator) {
    Mixer mixer(MixerConfig{.samplerSlots = 56, .players = 2, .synthTracks = 2, .synthMaxNotes = 4});
    std::vector<AudioBufferPtr> samples;
    for (int i = 0; i < 56; ++i)
        samples.push_back(fixtures::Constant(300 + 10 * static_cast<std::size_t>(i), 0.01f, 0.01f));
    mixer.SetSamples(samples);
    mixer.SetPlayerTrack(0, fixtures::Sine(0.5, 440.0));
    mixer.SetPlayerTrack(1, fixtures::Sine(0.5, 220.0));
    auto notes = std::make_shared<NoteTable>();
    for (auto& n : notes->notes) n = fixtures::Constant(500, 0.01f, 0.01f);
    mixer.SetInstrument(notes);
    mixer.SetCapture(true);
    std::vector<float> out(512 * kChannels);
    mixer.Render(out.data(), 512);  // takes the published tables

    for (int i = 0; i < 56; ++i) mixer.PlaySample(i, static_cast<std::uint64_t>(600 + i * 7));
    mixer.StopSample(3, 700);
    mixer.PlaySample(5, 710);
    mixer.PlayPlayer(0);
    mixer.PlayPlayer(1);
    mixer.SetPlayerSpeed(1, 1.5f);
    mixer.SetPlayerRepeat(0, true);
    mixer.SeekPlayer(1, 0.4);
    for (int n = 0; n < 6; ++n) mixer.NoteOn(n % 2, 60 + n, 100);
    mixer.SetPedal(0, true);
    mixer.NoteOff(0, 60);
    mixer.ArmOnsetWatch();  // the watched blocks allocate nothing either

    auto renderCounted = [&](int blocks) {
        counting = true;
        for (int block = 0; block < blocks; ++block) mixer.Render(out.data(), 256);
        counting = false;
    };
    renderCounted(100);
    mixer.SetSamples(samples);  // a table swap that keeps every playing slot
    mixer.PlaySample(7);
    renderCounted(100);
    for (int i = 0; i < 56; i += 2)  // and one that stops half of them
        samples[static_cast<std::size_t>(i)] = fixtures::Constant(20000, 0.01f, 0.01f);
    for (int i = 0; i < 56; ++i) mixer.PlaySample(i);
    renderCounted(1);
    mixer.SetSamples(samples);
    renderCounted(10);
    auto partial = samples;  // a load still decoding, a play waiting for it, then its sounds
    partial[8] = nullptr;
    std::vector<bool> coming(56, false);
    coming[8] = true;
    mixer.SetSamples(partial, coming);
    mixer.PlaySample(8);
    renderCounted(2);
    mixer.CompleteSamples(samples, std::vector<bool>(56, false));
    renderCounted(2);
    EXPECT_GT(mixer.SoundingSlots(), 0);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(frees.load(), 0);
    EXPECT_GT(mixer.CapturedFrames(), 0u);
    std::int64_t onset = 0;
    EXPECT_TRUE(mixer.OnsetSeen(onset));
}

}  // namespace
}  // namespace platform::audio
