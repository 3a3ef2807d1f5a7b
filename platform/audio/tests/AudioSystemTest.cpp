#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/testing/TestFolders.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/tests/AudioFixtures.h"

namespace platform::audio {
namespace {

class AudioSystemLoads : public ::testing::Test {
protected:
    engine::testing::TestFolders folders;
    engine::LogCapture log;
    std::unique_ptr<AudioSystem> system;
    void SetUp() override {
        AudioSystemConfig config;
        config.output.kind = OutputKind::Offline;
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
    EXPECT_FALSE(system->LoadSamples({a, missing, b}));
    EXPECT_TRUE(log.ContainsError(missing));
    Mixer& mixer = system->GetMixer();
    EXPECT_EQ(mixer.SampleCount(), 3);
    EXPECT_NEAR(mixer.Sample(0)->Seconds(), 0.25, 0.01);
    EXPECT_EQ(mixer.Sample(1), nullptr);
    EXPECT_NEAR(mixer.Sample(2)->Seconds(), 0.5, 0.03);
    EXPECT_EQ(system->GetRecorder(), nullptr);
    EXPECT_FALSE(mixer.CanCapture());
    // Loading goes through the cache, so a later request finds the files decoded.
    EXPECT_NE(system->Extraction().Find(a), nullptr);
}

TEST_F(AudioSystemLoads, AnInstrumentMapsFilesToNotesAndPlaysThem) {
    EXPECT_TRUE(system->LoadInstrument({{60, File("060_127.mp3", 0.2)}}));
    EXPECT_FALSE(system->LoadInstrument({{60, File("c.mp3", 0.2)}, {200, File("d.mp3", 0.2)}}));
    EXPECT_TRUE(log.ContainsError("outside 0 to 127"));
    Mixer& mixer = system->GetMixer();
    mixer.NoteOn(0, 60, 127);
    std::vector<float> out(4096 * kChannels);
    system->RenderOffline(out.data(), 4096);
    EXPECT_EQ(mixer.SoundingNotes(), 1);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.3f);
}

TEST(AudioSystemConfigCheck, TheRecorderNeedsAWorkFolder) {
    AudioSystemConfig config;
    config.output.kind = OutputKind::Offline;
    EXPECT_THROW(AudioSystem(config, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace platform::audio
