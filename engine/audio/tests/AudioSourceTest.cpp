// Clips from packaged assets and sources playing them through the offline mixer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"

namespace engine::audio {
namespace {

class AudioSourceTest : public testing::EngineTest {
protected:
    void SetUp() override {
        AudioDevice::Reset();
        AudioDevice::SetOutput(platform::audio::OutputKind::Offline);
    }
    void TearDown() override { AudioDevice::Reset(); }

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
    const float full = Peak(2400);
    EXPECT_GT(full, 0.01f);
    source->Stop();
    EXPECT_EQ(Peak(2400), 0.0f);

    source->PlayOneShot(clip, 0.5f);
    EXPECT_NEAR(Peak(2400), full * 0.5f, full * 0.05f);
    GameObject::Destroy(source->gameObject().GetComponent<AudioSource>());
    EXPECT_EQ(Peak(2400), 0.0f);
}

}  // namespace
}  // namespace engine::audio
