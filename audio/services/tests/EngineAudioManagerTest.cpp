// The UI and other sound switches in the settings store, and their one-shot clips on the
// engine's own audio sources (offline output).
#include <gtest/gtest.h>

#include <cmath>

#include "audio/services/EngineAudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"

namespace StompwellScripts::Audio::testing {
namespace {

using engine::io::PlayerPrefs;

// Each test starts with empty settings and a fresh offline device, so neither a stored switch nor
// a sounding clip carries over from another test.
class EngineAudioManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        engine::audio::AudioDevice::Reset();
        engine::audio::AudioDevice::SetOutput(platform::audio::OutputKind::Offline);
    }
    void TearDown() override { engine::audio::AudioDevice::Reset(); }

    // Each call creates a new game object, and the constructor reads the settings again, so a
    // second call acts as the next launch of the app.
    EngineAudioManagerImpl* NewManager() {
        return engine::GameObject::Create("EngineAudioManager")->AddComponent<EngineAudioManagerImpl>();
    }
    // Returns the largest absolute sample of the rendered frames. Rendering also moves playback
    // forward, so two calls in a row measure successive stretches of sound.
    static float Peak(int frames) {
        float peak = 0.0f;
        for (float s : engine::audio::AudioDevice::RenderOffline(frames)) peak = std::max(peak, std::fabs(s));
        return peak;
    }
};

TEST_F(EngineAudioManagerTest, OnlyAnAbsentOrStoredOneMeansOn) {
    // 2 and -1 are there to show that the switch compares with 1 and does not take any nonzero
    // value as on.
    const std::optional<int> stored[] = {std::nullopt, 1, 0, 2, -1};
    const bool expected[] = {true, true, false, false, false};
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        SCOPED_TRACE(i);
        // Clears what the previous round stored; the absent case relies on it.
        PlayerPrefs::DeleteAll();
        if (stored[i]) {
            PlayerPrefs::SetInt(EngineAudioManagerImpl::UI_SOURCE_ENABLED, *stored[i]);
            PlayerPrefs::SetInt(EngineAudioManagerImpl::OTHER_SOURCE_ENABLED, *stored[i]);
        }
        // Made after the values are stored, since they are read only in the constructor.
        auto* manager = NewManager();
        EXPECT_EQ(manager->UISourceEnabled(), expected[i]);
        EXPECT_EQ(manager->OtherSourceEnabled(), expected[i]);
    }
    // Choices already stored are found by these exact strings; under a changed key they would read
    // as absent, and so as on.
    EXPECT_EQ(EngineAudioManagerImpl::UI_SOURCE_ENABLED, "EngineAudioManager_UISourceEnabled");
    EXPECT_EQ(EngineAudioManagerImpl::OTHER_SOURCE_ENABLED, "EngineAudioManager_OtherSourceEnabled");
}

TEST_F(EngineAudioManagerTest, SettingAStateStoresItForTheNextLaunch) {
    auto* manager = NewManager();
    manager->SetUISoundsState(false);
    EXPECT_FALSE(manager->UISourceEnabled());
    // The default of 5 is a value the setter does not write, so reading 0 proves that the key was
    // stored.
    EXPECT_EQ(PlayerPrefs::GetInt(EngineAudioManagerImpl::UI_SOURCE_ENABLED, 5), 0);
    EXPECT_TRUE(manager->OtherSourceEnabled());
    manager->SetOtherSoundsState(true);
    EXPECT_EQ(PlayerPrefs::GetInt(EngineAudioManagerImpl::OTHER_SOURCE_ENABLED, 5), 1);
    EXPECT_FALSE(NewManager()->UISourceEnabled());
}

TEST_F(EngineAudioManagerTest, ClipsPlayOnlyWhileTheirSwitchIsOn) {
    auto* manager = NewManager();
    EXPECT_EQ(Peak(4800), 0.0f);
    manager->PlayUIClip(ApplicationSoundUI::PlayLesson, 1.0f);
    EXPECT_GT(Peak(4800), 0.01f);
    // Renders 144000 frames, so that the rest of this clip cannot spoil the check for silence
    // below.
    Peak(48000 * 3);  // let it end

    manager->SetOtherSoundsState(false);
    manager->PlayOtherClip(ApplicationSoundOther::RewardUnlocked, 1.0f);
    manager->PlayOtherClip(ApplicationSoundOther::LessonResultStatApparition2,
                           1.0f);  // off: not even checked
    EXPECT_EQ(Peak(4800), 0.0f);
    manager->SetOtherSoundsState(true);
    manager->PlayOtherClip(ApplicationSoundOther::RewardUnlocked, 0.5f);
    EXPECT_GT(Peak(4800), 0.0f);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(EngineAudioManagerTest, TypesWithoutAClipAreOutOfRange) {
    auto* manager = NewManager();
    // This one is excluded by its id in ClipOf, before the table is searched.
    EXPECT_THROW(manager->PlayOtherClip(ApplicationSoundOther::LessonResultStatApparition2, 1.0f),
                 engine::ArgumentOutOfRangeException);
    // Not excluded by name: it is out of range because no asset name is found for it.
    EXPECT_THROW(manager->PlayOtherClip(ApplicationSoundOther::TutorialMelodyEndCard, 1.0f),
                 engine::ArgumentOutOfRangeException);
    EXPECT_THROW(manager->PlayUIClip(static_cast<ApplicationSoundUI>(3), 1.0f),
                 engine::ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace StompwellScripts::Audio::testing
