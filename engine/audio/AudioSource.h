#pragma once
// A scene component that plays clips through the engine's one mixer. It does not play on
// creation. The mixer opens its output on first use (from ORVIX_AUDIO_OUTPUT, the sound card by
// default); tests choose the offline output and render by hand.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "platform/audio/AudioOutput.h"

namespace engine::audio {

class AudioSource final : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;

    // Plays `clip` once from its start.
    void Play();
    // Plays the given clip once at the given volume, on top of what this source plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    // Stops what this source started.
    void Stop();

protected:
    void OnDestroy() override { Stop(); }

private:
    std::vector<int> slots_;  // mixer slots this source started
};

// The mixer behind every source.
class AudioDevice {
public:
    // Takes effect when the mixer is next created (after Reset).
    static void SetOutput(platform::audio::OutputKind kind);
    // For the offline output: renders frames (stereo interleaved) on the calling thread.
    static std::vector<float> RenderOffline(int frames);
    // Drops the mixer and its clips.
    static void Reset();
};

}  // namespace engine::audio
