#pragma once
// A scene component that plays clips through the app's one mixer. It does not play on creation.
// The sources follow the mixer the platform's audio stack announces (MixerAnnouncement); while
// none is announced, the device makes a mixer of its own with an output from ORVIX_AUDIO_OUTPUT
// (the sound card by default), or from an explicit SetOutput, which tests use to choose the
// offline output and render by hand.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MixerAnnouncement.h"

namespace engine::audio {

class AudioSource final : public Behaviour {
public:
    AudioSource();

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;

    // Plays `clip` once from its start, over what this source already plays.
    void Play();
    // Plays the given clip once at the given volume, over what this source already plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    // Stops everything this source started.
    void Stop();
    // Sets `volume`, and the gain of what this source already plays (a fade).
    void SetVolume(float value);

protected:
    void OnDestroy() override { Stop(); }

private:
    int owner_;  // tags this source's voices in the mixer
};

// The mixer behind every source.
class AudioDevice {
public:
    // Voices of the device's own mixer, as many as an announced mixer keeps for the sources.
    static constexpr int kClipVoices = platform::audio::kAnnouncedClipVoices;

    // Takes effect when the device's own mixer is next created (after Reset); it wins over
    // ORVIX_AUDIO_OUTPUT.
    static void SetOutput(platform::audio::OutputKind kind);
    // Renders frames (stereo interleaved) of the device's own offline mixer on the calling
    // thread. Throws std::logic_error while an output device renders it or the sources follow an
    // announced mixer: two threads never render one mixer.
    static std::vector<float> RenderOffline(int frames);
    // Drops the device's own mixer and the clips.
    static void Reset();
};

}  // namespace engine::audio
