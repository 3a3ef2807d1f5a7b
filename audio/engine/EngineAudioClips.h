#pragma once
// What every unit of the engine-audio engine shares: its sources over the engine's one-shot
// clip voices, the clip readers and the fixed-delay loading report.
#include <memory>
#include <string>

#include "audio/api/TonvexAudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Orvix::Audio::Internal::EngineAudio {

// The engine's sources only start and stop their clip's voices, so the playing position, pause,
// speed and looping are kept here on the frame clock. A resumed or sought source plays the rest
// of its clip from that point. Speed moves the position only: the voices play at their rate.
class TrackedSource {
public:
    // The source component lives on the host's object until this is destroyed.
    explicit TrackedSource(engine::Behaviour& host);
    ~TrackedSource();
    TrackedSource(const TrackedSource&) = delete;
    TrackedSource& operator=(const TrackedSource&) = delete;

    void SetClip(std::shared_ptr<engine::audio::AudioClip> clip);
    const std::shared_ptr<engine::audio::AudioClip>& Clip() const { return clip_; }
    float Length() const { return clip_ ? clip_->length() : 0.0f; }

    // From the current position; a source at its end starts again from the start.
    void Play();
    void Pause();
    // Stops and goes back to the start.
    void Stop();
    // A looping source keeps playing past its end.
    bool IsPlaying() const;
    // Playing and past the clip's end (a looping source's cue to start over).
    bool ReachedEnd() const;
    float Time() const;
    void SetTime(float seconds);

    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;

private:
    float Elapsed() const;
    void Sound();

    engine::WeakRef<engine::audio::AudioSource> source_;
    std::shared_ptr<engine::audio::AudioClip> clip_;
    bool playing_ = false;
    float offset_ = 0.0f;     // clip seconds at startedAt_ (or where it paused)
    float startedAt_ = 0.0f;  // frame clock
};

// An asset (with its extension, or an .opus or .mp3 of that name); null when there is none.
std::shared_ptr<engine::audio::AudioClip> LoadResourceClip(const std::string& path);
// Decodes a file from disk after the short pause file reads take here; null, with the reason
// in the log, when it is missing or cannot be decoded.
std::shared_ptr<engine::audio::AudioClip> ReadDiskClip(const std::string& diskPath,
                                                       const std::string& clipName);

// Waits the fixed loading time, then reports success: loading here never fails.
inline constexpr double kFakeLoadingSeconds = 1.5;
engine::Routine FakeLoading(LoadingCompletion completion);

}  // namespace Orvix::Audio::Internal::EngineAudio
