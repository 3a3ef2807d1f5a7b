/*
 * Gives the audio units a source whose position can be read, moved, paused and looped, worked out
 * from the frame clock. The position is a stored offset plus the time since the last start, times
 * pitch; each change of state stores a new offset and, if sound is due, starts a new voice from
 * there. The clip readers supply what is played, and the loading routine reports success after a
 * fixed wait.
 */
#include "audio/engine/EngineAudioClips.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Assets.h"
#include "platform/audio/Decoder.h"

namespace Orvix::Audio::Internal::EngineAudio {

namespace pa = platform::audio;
using engine::audio::AudioClip;

namespace {
const engine::Logger kLog("EngineAudio");

float Now() {
    return engine::Time::time();
}

// The clip from `seconds` on, so that a resumed source does not start over.
std::shared_ptr<AudioClip> TailOf(const AudioClip& clip, float seconds) {
    // Needs a clip with a buffer, which Sound checks before it calls this.
    const auto& buffer = *clip.buffer();
    // Capped at the buffer's length, so a position at or past the end gives an empty tail. The
    // frame is multiplied by the channel count below because samples holds one value per channel
    // for each frame.
    const auto frame = std::min(buffer.Frames(), static_cast<std::size_t>(seconds * pa::kSampleRate));
    auto tail = std::make_shared<pa::AudioBuffer>();
    tail->samples.assign(buffer.samples.begin() + static_cast<std::ptrdiff_t>(frame * pa::kChannels),
                         buffer.samples.end());
    return std::make_shared<AudioClip>(clip.name(), std::move(tail));
}
}  // namespace

TrackedSource::TrackedSource(engine::Behaviour& host)
    : source_(host.gameObject().AddComponent<engine::audio::AudioSource>()) {}

TrackedSource::~TrackedSource() {
    // The component may already be gone with its host object, hence the check through the weak
    // reference.
    if (auto* source = source_.Get()) engine::GameObject::Destroy(source);
}

void TrackedSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Silences the old clip and returns the offset to 0, so that a position in the old clip is not
    // carried into the new one.
    Stop();
    clip_ = std::move(clip);
}

float TrackedSource::Elapsed() const {
    // Pitch applies to the whole time since startedAt_, so a change of pitch in mid-play needs a
    // new offset and start time.
    return playing_ ? (Now() - startedAt_) * pitch : 0.0f;
}

bool TrackedSource::ReachedEnd() const {
    return playing_ && clip_ && offset_ + Elapsed() >= Length();
}

bool TrackedSource::IsPlaying() const {
    return playing_ && clip_ && (loop || !ReachedEnd());
}

float TrackedSource::Time() const {
    const float length = Length();
    // With offset 3, 8 seconds elapsed and a length of 10, t is 11: a looping source reports 1,
    // any other 10.
    const float t = offset_ + Elapsed();
    if (length <= 0.0f) return 0.0f;
    return loop ? std::fmod(t, length) : std::min(t, length);
}

void TrackedSource::SetTime(float seconds) {
    const bool wasPlaying = playing_;
    // The old voice is stopped before Sound starts another, or both would be heard.
    if (auto* source = source_.Get()) source->Stop();
    // Without a clip the length is 0, so the position becomes 0.
    offset_ = std::clamp(seconds, 0.0f, Length());
    startedAt_ = Now();
    if (wasPlaying) Sound();
}

void TrackedSource::Play() {
    if (!clip_) return;
    if (playing_) {
        // Going on from the end of a loop, or restarting a finished clip.
        offset_ = ReachedEnd() ? 0.0f : Time();
        if (auto* source = source_.Get()) source->Stop();
    } else if (offset_ >= Length()) {
        offset_ = 0.0f;
    }
    playing_ = true;
    startedAt_ = Now();
    Sound();
}

void TrackedSource::Sound() {
    auto* source = source_.Get();
    if (!source || !clip_ || !clip_->buffer()) return;
    source->volume = volume;
    // From the start the shared clip is played as it is; from any later point a copy of the
    // remaining samples is made for it.
    if (offset_ <= 0.0f) {
        source->clip = clip_;
        source->Play();
    } else {
        source->PlayOneShot(TailOf(*clip_, offset_), 1.0f);
    }
}

void TrackedSource::Pause() {
    if (!playing_) return;
    // Must be read before playing_ is cleared, since Elapsed is 0 from then on. Paused 5 seconds
    // after starting from offset 2 at pitch 1, this stores 7; in the other order it would keep 2.
    offset_ = Time();
    playing_ = false;
    if (auto* source = source_.Get()) source->Stop();
}

void TrackedSource::Stop() {
    playing_ = false;
    offset_ = 0.0f;
    if (auto* source = source_.Get()) source->Stop();
}

std::shared_ptr<AudioClip> LoadResourceClip(const std::string& path) {
    // For pad this tries pad, pad.opus and pad.mp3 and takes the first that exists, so opus wins
    // over mp3.
    for (const std::string& name : {path, path + ".opus", path + ".mp3"})
        if (!engine::io::Assets::PathOf(name).empty()) return AudioClip::LoadAsset(name);
    return nullptr;
}

// Both the wait and the decoding run on the calling thread, which is held up until they are done.
std::shared_ptr<AudioClip> ReadDiskClip(const std::string& diskPath, const std::string& clipName) {
    // Streamed reads here give the decoder a moment before the clip is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pa::DecodeResult decoded = pa::DecodeFile(diskPath);
    if (!decoded.Ok()) {
        kLog.Error(decoded.error);
        return nullptr;
    }
    return std::make_shared<AudioClip>(clipName, decoded.buffer);
}

// The completion is taken by value so that it lives in the routine across the wait; it may be
// empty.
engine::Routine FakeLoading(LoadingCompletion completion) {
    co_await engine::WaitForSeconds(kFakeLoadingSeconds);
    if (completion) completion(LoadingResult::Ok());
}

}  // namespace Orvix::Audio::Internal::EngineAudio
