#pragma once
// The switches of the UI sounds and the other sounds, kept in the settings store, and playing
// those sounds once on the engine's own audio sources.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "pad/samples/NativeSamplesList.h"

namespace engine::audio {
class AudioClip;
class AudioSource;
}  // namespace engine::audio

namespace StompwellScripts::Audio {

class EngineAudioManager {
public:
    virtual ~EngineAudioManager() = default;
    virtual void PlayUIClip(ApplicationSoundUI type, float volume) = 0;
    virtual void PlayOtherClip(ApplicationSoundOther type, float volume) = 0;
    virtual void SetUISoundsState(bool state) = 0;
    virtual void SetOtherSoundsState(bool state) = 0;
    virtual bool UISourceEnabled() const = 0;
    virtual bool OtherSourceEnabled() const = 0;
};

class EngineAudioManagerImpl final : public engine::Behaviour, public EngineAudioManager {
public:
    static inline const std::string UI_SOURCE_ENABLED = "EngineAudioManager_UISourceEnabled";
    static inline const std::string OTHER_SOURCE_ENABLED = "EngineAudioManager_OtherSourceEnabled";

    EngineAudioManagerImpl();

    // A type without a clip (LessonResultStatApparition2, the tutorial end cards, a value
    // outside the enumeration) throws engine::ArgumentOutOfRangeException while its switch is on.
    void PlayUIClip(ApplicationSoundUI type, float volume) override;
    void PlayOtherClip(ApplicationSoundOther type, float volume) override;
    // Store 1 or 0 under their keys.
    void SetUISoundsState(bool state) override;
    void SetOtherSoundsState(bool state) override;
    bool UISourceEnabled() const override { return _uiSourceEnabled; }
    bool OtherSourceEnabled() const override { return _otherSourceEnabled; }

protected:
    void Awake() override;

private:
    std::shared_ptr<engine::audio::AudioClip> ClipOf(const std::string& sampleId,
                                                     const std::string& typeText);

    bool _uiSourceEnabled = true;
    bool _otherSourceEnabled = true;
    engine::audio::AudioSource* _uiSource = nullptr;
    engine::audio::AudioSource* _otherSource = nullptr;
    std::map<std::string, std::shared_ptr<engine::audio::AudioClip>> _clips;  // by sample id, loaded once
};

}  // namespace StompwellScripts::Audio
