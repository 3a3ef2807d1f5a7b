/*
 * Loads clips and plays them through one mixer shared by all sources: the announced one if there
 * is one, otherwise a mixer of the device's own, made on first need. A play looks up the clip's
 * index in a shared table, hands the mixer the table if it changed, then starts a voice tagged
 * with the source's owner number, by which Stop and SetVolume find it again. Table and mixer
 * pointers change under one mutex. Whichever mixer is current must hold the same table as the
 * device, since voices are started by index.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/Assets.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/Mixer.h"

namespace engine::audio {

namespace pa = platform::audio;

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& assetName) {
    const std::string path = io::Assets::PathOf(assetName);
    if (path.empty()) {
        Log::Error("[AudioClip] no asset " + assetName);
        return nullptr;
    }
    pa::DecodeResult decoded = pa::DecodeFile(path);
    if (!decoded.Ok()) {
        Log::Error("[AudioClip] " + decoded.error);
        return nullptr;
    }
    return std::make_shared<AudioClip>(assetName, decoded.buffer);
}

namespace {

constexpr int kMaxClips = 64;

// The clips the sources have played, in the table every mixer they play on is given. A clip is
// added on its first play; when the table is full, the entry played least recently makes room,
// so only a voice of that one clip can be cut.
struct ClipTable {
    // Mixers address clips by position, so an entry is appended or overwritten but never erased,
    // which would shift the indices after it. lastPlayed runs parallel to it.
    std::vector<pa::AudioBufferPtr> clips;
    std::vector<std::uint64_t> lastPlayed;
    std::uint64_t plays = 0;

    // The clip's index, and whether the table changed.
    std::pair<int, bool> IndexOf(const pa::AudioBufferPtr& buffer) {
        ++plays;
        // Buffers are compared by pointer, so equal sounds in two buffers take two entries.
        for (std::size_t i = 0; i < clips.size(); ++i)
            if (clips[i] == buffer) {
                lastPlayed[i] = plays;
                return {static_cast<int>(i), false};
            }
        std::size_t at = clips.size();
        if (at < kMaxClips) {
            clips.push_back(buffer);
            lastPlayed.push_back(plays);
        } else {
            // plays grows with each call, so the smallest stamp marks the clip unused for longest:
            // with stamps 5, 2 and 9, entry 1 is replaced.
            at = static_cast<std::size_t>(std::min_element(lastPlayed.begin(), lastPlayed.end()) -
                                          lastPlayed.begin());
            clips[at] = buffer;
            lastPlayed[at] = plays;
        }
        return {static_cast<int>(at), true};
    }
};

struct OwnMixer {
    std::unique_ptr<pa::Mixer> mixer;
    std::unique_ptr<pa::AudioOutput> output;

    explicit OwnMixer(const pa::OutputConfig& config) {
        pa::MixerConfig mixerConfig;
        // The device's own mixer serves the sources alone, so everything but clip voices is set to
        // zero.
        mixerConfig.samplerSlots = 0;
        mixerConfig.players = 0;
        mixerConfig.captureSeconds = 0;
        mixerConfig.clipVoices = AudioDevice::kClipVoices;
        mixer = std::make_unique<pa::Mixer>(mixerConfig);
        output = pa::OpenOutput(config, *mixer);
    }
    ~OwnMixer() { output.reset(); }  // the audio thread ends before the mixer goes
};

// The mutex guards all fields but owners, which is atomic because the AudioSource constructor
// increments it without the lock.
struct DeviceState {
    std::mutex mutex;
    ClipTable table;
    std::unique_ptr<OwnMixer> own;
    pa::Mixer* attached = nullptr;
    std::optional<pa::OutputKind> explicitKind;
    std::atomic<int> owners{0};

    // Call with the mutex held. May create the mixer and open an output, so callers that only want
    // to change playing voices look at attached and own themselves.
    pa::Mixer& Current() {
        if (attached != nullptr) return *attached;
        if (!own) {
            pa::OutputConfig config = pa::OutputConfigFromEnvironment();
            if (explicitKind) config.kind = *explicitKind;
            own = std::make_unique<OwnMixer>(config);
            // The table can outlive a mixer. Without this, a clip already in it would count as
            // unchanged and be played by an index the new mixer does not know.
            own->mixer->SetClips(table.clips);
        }
        return *own->mixer;
    }

    // Sources play on the announced mixer from now on, and the device's own mixer and output
    // close; null lets go of the announced one.
    void Follow(pa::Mixer* announced) {
        // Declared before the lock and so destroyed after it: the old output closes once the mutex
        // is free again. Reset uses the same order.
        std::unique_ptr<OwnMixer> closing;
        std::lock_guard lock(mutex);
        if (announced == nullptr) {
            if (attached != nullptr) attached->SetClips({});
            attached = nullptr;
            return;
        }
        closing = std::move(own);
        attached = announced;
        announced->SetClips(table.clips);
    }
};

DeviceState& State() {
    static DeviceState state;
    // Registered once the state exists: the announcement may call back at once.
    static const bool following = [] {
        pa::MixerAnnouncement::Follow([](pa::Mixer* announced) { state.Follow(announced); });
        return true;
    }();
    (void)following;
    return state;
}

}  // namespace

// Numbers start at 1 and are not reused, not even after Reset, so one source cannot stop another's
// voices.
AudioSource::AudioSource() : owner_(++State().owners) {}

void AudioSource::Play() {
    PlayOneShot(clip, 1.0f);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !oneShot->buffer()) return;
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    pa::Mixer& mixer = s.Current();
    const auto [index, changed] = s.table.IndexOf(oneShot->buffer());
    // The mixer needs the new table before PlayClip uses an index from it.
    if (changed) {
        mixer.SetClips(s.table.clips);
        mixer.CollectGarbage();
    }
    // The product is clamped, not its factors: volume 0.5 with scale 3 plays at 1.
    mixer.PlayClip(index, std::clamp(volume * volumeScale, 0.0f, 1.0f), owner_);
}

void AudioSource::Stop() {
    // Does not go through Current, which would open an output just to find nothing to stop;
    // OnDestroy ends up here even for a source that never played.
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.attached != nullptr)
        s.attached->StopClips(owner_);
    else if (s.own)
        s.own->mixer->StopClips(owner_);
}

void AudioSource::SetVolume(float value) {
    // Writing the public field directly affects later plays only; this call also reaches running
    // voices.
    volume = std::clamp(value, 0.0f, 1.0f);
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.attached != nullptr)
        s.attached->SetClipsGain(owner_, volume);
    else if (s.own)
        s.own->mixer->SetClipsGain(owner_, volume);
}

void AudioDevice::SetOutput(pa::OutputKind kind) {
    std::lock_guard lock(State().mutex);
    State().explicitKind = kind;
}

std::vector<float> AudioDevice::RenderOffline(int frames) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.attached != nullptr)
        throw std::logic_error("AudioDevice: an announced mixer is rendered by its own audio stack");
    // With no announced mixer, Current returns the device's own, so own is set from here on.
    pa::Mixer& mixer = s.Current();
    if (s.own->output)
        throw std::logic_error(
            "AudioDevice: an output device is rendering; offline rendering needs the offline output");
    std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * pa::kChannels, 0.0f);
    mixer.Render(out.data(), frames);
    mixer.CollectGarbage();
    return out;
}

void AudioDevice::Reset() {
    DeviceState& s = State();
    std::unique_ptr<OwnMixer> closing;
    std::lock_guard lock(s.mutex);
    closing = std::move(s.own);
    // The chosen output kind and any announced mixer stay; the latter gets an empty table to match
    // the new one.
    s.table = ClipTable{};
    if (s.attached != nullptr) s.attached->SetClips({});
}

}  // namespace engine::audio
