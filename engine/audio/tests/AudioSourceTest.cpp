// Clips from packaged assets, and sources playing them through the offline mixer or an announced one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MixerAnnouncement.h"

namespace engine::audio {
namespace {

class AudioSourceTest : public testing::EngineTest {
protected:
    // The output choice applies to the next mixer created, so one left from before is dropped
    // here.
    void SetUp() override {
        AudioDevice::Reset();
        AudioDevice::SetOutput(platform::audio::OutputKind::Offline);
    }
    void TearDown() override { AudioDevice::Reset(); }

    // Rendering moves the mixer on, so successive calls hear successive stretches of the sound,
    // not the same one again.
    static float Peak(int frames) {
        float peak = 0.0f;
        for (float s : AudioDevice::RenderOffline(frames)) peak = std::max(peak, std::fabs(s));
        return peak;
    }
};

TEST_F(AudioSourceTest, AMissingAssetGivesNoClipAndAnError) {
    EXPECT_EQ(AudioClip::LoadAsset("SamplesOrvix/none.opus"), nullptr);
    EXPECT_TRUE(log.ContainsError("SamplesOrvix/none.opus"));
}

TEST_F(AudioSourceTest, PlayStopAndOneShotVolume) {
    auto clip = AudioClip::LoadAsset("SamplesOrvix/wrong_pad.opus");
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 0.05f);
    auto* source = GameObject::Create("Source")->AddComponent<AudioSource>();
    source->clip = clip;
    EXPECT_EQ(Peak(2400), 0.0f);  // nothing on creation

    source->Play();
    // Kept as the reference for the one-shot below. Both measure the first 2400 frames of the
    // clip, so at half volume the peak must be about half.
    const float full = Peak(2400);
    EXPECT_GT(full, 0.01f);
    source->Stop();
    EXPECT_EQ(Peak(2400), 0.0f);

    source->PlayOneShot(clip, 0.5f);
    EXPECT_NEAR(Peak(2400), full * 0.5f, full * 0.05f);
    // Destroying the component runs OnDestroy, which stops its voices; the clip would otherwise
    // play on without a source.
    GameObject::Destroy(source->gameObject().GetComponent<AudioSource>());
    EXPECT_EQ(Peak(2400), 0.0f);
}

// With a constant signal, one output sample is the sum of the playing voices times their gains.
// The values used are sums of powers of two, so exact float comparison works. The default of 9600
// frames outlasts the few renders of 256 in a test.
std::shared_ptr<AudioClip> ConstantClip(const std::string& name, float value, std::size_t frames = 9600) {
    auto buffer = std::make_shared<platform::audio::AudioBuffer>();
    buffer->samples.assign(frames * platform::audio::kChannels, value);
    return std::make_shared<AudioClip>(name, buffer);
}

TEST_F(AudioSourceTest, TwoClipsFromTwoSourcesAreBothHeard) {
    auto* ui = GameObject::Create("UI")->AddComponent<AudioSource>();
    auto* other = GameObject::Create("Other")->AddComponent<AudioSource>();
    const auto a = ConstantClip("a", 0.25f);
    ui->PlayOneShot(a);
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.25f);
    // Adding this clip gives the mixer a new table while the first clip is playing; that voice
    // must carry on, so 0.25 + 0.125 is expected.
    other->PlayOneShot(ConstantClip("b", 0.125f));  // a clip new to the mixer
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.375f);
    ui->PlayOneShot(a, 0.5f);  // the same clip again, over itself
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.5f);
    // Stops both voices of this source, 0.25 and 0.125, and leaves the other source's 0.125.
    ui->Stop();
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.125f);
}

TEST_F(AudioSourceTest, AVolumeChangeReachesWhatTheSourceAlreadyPlaysAndNoOtherSource) {
    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    auto* ui = GameObject::Create("UI")->AddComponent<AudioSource>();
    music->PlayOneShot(ConstantClip("a", 0.5f));
    ui->PlayOneShot(ConstantClip("b", 0.125f));
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.625f);
    // The running voice drops to 0.5 * 0.5 = 0.25, and the other source adds its unchanged 0.125.
    music->SetVolume(0.5f);
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.375f);
    EXPECT_EQ(music->volume, 0.5f);
    music->SetVolume(-1.0f);  // clamped: silent, still playing
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.125f);
}

TEST_F(AudioSourceTest, AnExplicitOutputWinsOverTheVariableAndADeviceIsNeverRenderedOffline) {
    ::setenv("ORVIX_AUDIO_OUTPUT", "null", 1);
    // Reset keeps the offline choice made in SetUp, so the mixer created next has both that choice
    // and the variable to decide between.
    AudioDevice::Reset();
    auto* source = GameObject::Create("Source")->AddComponent<AudioSource>();
    source->PlayOneShot(ConstantClip("a", 0.25f));
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.25f);

    // The mixer in use was opened offline and would keep its output, so it has to go before the
    // new choice can show.
    AudioDevice::Reset();
    AudioDevice::SetOutput(platform::audio::OutputKind::Null);
    EXPECT_THROW(AudioDevice::RenderOffline(256), std::logic_error);
    ::unsetenv("ORVIX_AUDIO_OUTPUT");
}

TEST_F(AudioSourceTest, AnAnnouncedMixerCarriesTheSourcesAlongsideItsOwnVoices) {
    auto* source = GameObject::Create("Source")->AddComponent<AudioSource>();
    const auto clip = ConstantClip("a", 0.25f);
    source->PlayOneShot(clip);  // on the device's own mixer, closed by the announcement

    platform::audio::MixerConfig config;
    config.samplerSlots = 1;
    config.players = 0;
    config.clipVoices = AudioDevice::kClipVoices;
    platform::audio::Mixer mixer(config);
    // The device now follows this mixer and hands it the clip table, so the play below works
    // although its clip is already listed and counts as unchanged.
    platform::audio::MixerAnnouncement::Announce(mixer);
    std::vector<float> out(256 * platform::audio::kChannels);
    mixer.SetSamples({ConstantClip("pad", 0.125f)->buffer()});
    mixer.PlaySample(0);
    source->PlayOneShot(clip);
    mixer.Render(out.data(), 256);
    // The pad's 0.125 plus one voice of 0.25. Had the earlier play moved over to this mixer, the
    // sum would be 0.625.
    EXPECT_EQ(out[0], 0.375f);
    EXPECT_THROW(AudioDevice::RenderOffline(256), std::logic_error);

    // The device keeps a plain pointer to the mixer, a local of this test. It must be withdrawn
    // before it goes out of scope, because Reset in TearDown would still use the pointer.
    platform::audio::MixerAnnouncement::Withdraw(mixer);
    mixer.Render(out.data(), 256);
    EXPECT_EQ(out[0], 0.125f);  // the sources' voices went with the withdrawal
    // With nothing announced, this play creates a mixer of the device's own again, still offline
    // and filled from the kept table.
    source->PlayOneShot(clip);
    EXPECT_EQ(AudioDevice::RenderOffline(256)[0], 0.25f);
}

}  // namespace
}  // namespace engine::audio
