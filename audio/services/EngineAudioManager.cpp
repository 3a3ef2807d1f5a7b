/*
 * Plays one-shot sounds of two kinds, each behind its own switch and on its own source. The
 * switches are read from PlayerPrefs when the component is constructed and written back when they
 * are set; the sources are added to the component's game object in Awake. A play request passes
 * its switch, becomes a sample id, then a clip from the cache, and reaches the source with the
 * volume.
 */
#include "audio/services/EngineAudioManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"

namespace StompwellScripts::Audio {

namespace {
// Stored 1 means on; no value reads as 1.
bool ReadSwitch(const std::string& key) {
    return engine::io::PlayerPrefs::GetInt(key, 1) == 1;
}
}  // namespace

EngineAudioManagerImpl::EngineAudioManagerImpl() {
    _uiSourceEnabled = ReadSwitch(UI_SOURCE_ENABLED);
    _otherSourceEnabled = ReadSwitch(OTHER_SOURCE_ENABLED);
}

void EngineAudioManagerImpl::Awake() {
    _uiSource = gameObject().AddComponent<engine::audio::AudioSource>();
    _otherSource = gameObject().AddComponent<engine::audio::AudioSource>();
}

std::shared_ptr<engine::audio::AudioClip> EngineAudioManagerImpl::ClipOf(const std::string& sampleId,
                                                                         const std::string& typeText) {
    // The scene's clip lists hold every sound of the table but the second stat apparition.
    std::string assetName;
    if (sampleId != NameOf(ApplicationSoundOther::LessonResultStatApparition2))
        for (const auto& entry : NativeSamplesList::Table())
            if (entry.id == sampleId) assetName = entry.assetName;
    // Reached by the excluded id and by one the table does not hold, since both leave assetName
    // empty. Throwing before the cache is touched keeps such ids out of _clips.
    if (sampleId.empty() || assetName.empty())
        throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                  typeText);
    // The reference points into the map, so assigning to it below fills the cache. A null result
    // stays null there and is loaded again on the next request.
    auto& clip = _clips[sampleId];
    if (!clip) clip = engine::audio::AudioClip::LoadAsset(NativeSamplesList::AssetPath(assetName));
    return clip;
}

void EngineAudioManagerImpl::PlayUIClip(ApplicationSoundUI type, float volume) {
    if (!_uiSourceEnabled) return;
    auto clip = ClipOf(NameOf(type), "type");
    // The source is null until Awake has run; a request before that is dropped.
    if (clip && _uiSource) _uiSource->PlayOneShot(clip, volume);
}

void EngineAudioManagerImpl::PlayOtherClip(ApplicationSoundOther type, float volume) {
    if (!_otherSourceEnabled) return;
    auto clip = ClipOf(NameOf(type), "type");
    if (clip && _otherSource) _otherSource->PlayOneShot(clip, volume);
}

void EngineAudioManagerImpl::SetUISoundsState(bool state) {
    // Only later requests see the new state; a clip already handed to the source is not stopped
    // here.
    _uiSourceEnabled = state;
    engine::io::PlayerPrefs::SetInt(UI_SOURCE_ENABLED, state ? 1 : 0);
}

void EngineAudioManagerImpl::SetOtherSoundsState(bool state) {
    _otherSourceEnabled = state;
    engine::io::PlayerPrefs::SetInt(OTHER_SOURCE_ENABLED, state ? 1 : 0);
}

}  // namespace StompwellScripts::Audio
