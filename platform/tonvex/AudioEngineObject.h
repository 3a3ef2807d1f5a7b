#pragma once
// The C++ objects behind the SDK's engine and unit classes. The app reaches them only through
// the bridge; tests also hold them to render the offline mixer by hand.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/android/JavaBridge.h"
#include "platform/audio/AudioSystem.h"
#include "platform/tonvex/surface/TonvexConfigs.h"

namespace platform::tonvex {

namespace jb = platform::android;

// What the engine and its units share. The audio system goes away at destroy(); every unit call
// after that does nothing and answers a neutral value.
class EngineCore {
public:
    std::string assetsRoot;
    int players = 0;
    int samplerSlots = 0;
    int synthTracks = 0;

    // Runs `f(system)` while the system is alive, else answers `fallback`.
    template <class F, class R>
    R With(F&& f, R fallback) {
        std::shared_lock lock(mutex_);
        if (!system_) return fallback;
        return f(*system_);
    }
    template <class F>
    void With(F&& f) {
        std::shared_lock lock(mutex_);
        if (system_) f(*system_);
    }

    void Start(audio::AudioSystemConfig config);
    // Releases the audio system; true when it was alive.
    bool Stop();
    ~EngineCore();

    void SetSamplerListener(jb::ObjectRef l);
    // Told of every sample start with its mixer frame, on the notifier's thread, before the listener.
    void SetSampleStartWatch(std::function<void(int index, std::uint64_t frame)> watch);
    void SetPlayerListener(jb::ObjectRef l);
    void SetRecorderListener(jb::ObjectRef l);

private:
    void Deliver(const audio::AudioEvent& event);

    std::shared_mutex mutex_;
    std::unique_ptr<audio::AudioSystem> system_;
    std::mutex listenerMutex_;
    jb::ObjectRef samplerListener_;
    std::function<void(int, std::uint64_t)> startWatch_;
    jb::ObjectRef playerListener_;
    jb::ObjectRef recorderListener_;
};

using CorePtr = std::shared_ptr<EngineCore>;

class MultiPlayerUnitObject : public jb::ObjectBase {
public:
    explicit MultiPlayerUnitObject(CorePtr core) : core_(std::move(core)) {}
    // "file:///abs" (any run of slashes) or "asset:///rel". Every load ends with
    // onLoadingStateChanged(i, false); after a failed one getDuration(i) is negative.
    void loadMusic(std::int32_t player, std::string uri);
    void playMusic(std::int32_t player);
    void pauseMusic(std::int32_t player);
    void seek(std::int32_t player, float seconds);
    void setVolume(std::int32_t player, float volume);
    float getVolume(std::int32_t player);
    void setSpeed(std::int32_t player, float speed);
    float getSpeed(std::int32_t player);
    double getDuration(std::int32_t player);
    double getPosition(std::int32_t player);
    bool isPlaying(std::int32_t player);
    void setRepeat(std::int32_t player, bool repeat);
    bool isRepeat(std::int32_t player);
    void setListener(std::shared_ptr<jb::ObjectBase> listener) {
        core_->SetPlayerListener(std::move(listener));
    }

private:
    bool Valid(std::int32_t player) const { return player >= 0 && player < core_->players; }
    CorePtr core_;
};

class SamplePathHolderObject : public jb::ObjectBase {
public:
    struct Entry {
        bool asset;
        std::string path;
    };
    void addAssetPath(std::string path) { entries_.push_back({true, std::move(path)}); }
    void addDiskPath(std::string path) { entries_.push_back({false, std::move(path)}); }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

class SamplerUnitObject : public jb::ObjectBase {
public:
    explicit SamplerUnitObject(CorePtr core) : core_(std::move(core)) {}
    // Replaces every sample, numbered in the holder's order; decoded data comes from the
    // extraction cache. A file the cache is still decoding joins the mixer once decoded, and a
    // play of its number sounds then; what the cache neither holds nor decodes is decoded now. A
    // file that cannot be read is logged and leaves its number silent.
    void load(std::shared_ptr<SamplePathHolderObject> holder);
    void playSample(std::int32_t index);
    // Starts the sample `seconds` after the start of the next rendered block, to the frame; zero
    // or less is the same as playSample.
    void playSampleAfter(std::int32_t index, float seconds);
    void stopSample(std::int32_t index);
    float getDuration(std::int32_t index);
    void setListener(std::shared_ptr<jb::ObjectBase> listener) {
        core_->SetSamplerListener(std::move(listener));
    }

    // The latest load's samples as they arrive; the decoders fill it in from their threads.
    struct Arrivals {
        std::mutex mutex;
        std::uint64_t load = 0;
        std::vector<audio::AudioBufferPtr> samples;
        std::vector<bool> coming;
    };

private:
    static void Arrive(Arrivals& a, const CorePtr& core, std::uint64_t load, std::size_t index,
                       audio::AudioBufferPtr buffer);

    CorePtr core_;
    std::shared_ptr<Arrivals> arrivals_ = std::make_shared<Arrivals>();
};

// An instrument read from its "instrument_config.json":
//   {"notes": [{"note": 60, "file": "060_127.mp3"}, ...]}
// with each file relative to the configuration's folder. A configuration that cannot be read
// names itself as the instrument's one file, so that its extraction ends in Error.
class InstrumentObject : public jb::ObjectBase {
public:
    InstrumentObject(bool internal, std::string configPath, const std::string& assetsRoot);
    std::vector<std::string> getNoteFilePaths() const;
    bool isInternalInstrument() const { return internal_; }
    const std::vector<std::pair<int, std::string>>& Notes() const { return notes_; }
    bool Readable() const { return error_.empty(); }

private:
    bool internal_;
    std::string configPath_;
    std::vector<std::pair<int, std::string>> notes_;  // note, path (asset-relative when internal)
    std::string error_;
};

class SamplingSynthUnitObject : public jb::ObjectBase {
public:
    explicit SamplingSynthUnitObject(CorePtr core) : core_(std::move(core)) {}
    std::shared_ptr<InstrumentObject> createInternalInstrument(std::string configPath);
    std::shared_ptr<InstrumentObject> createExternalInstrument(std::string configPath);
    void load(std::shared_ptr<InstrumentObject> instrument);
    void playNote(std::int32_t track, std::int32_t midiNote, std::int32_t velocity);
    void stopNote(std::int32_t track, std::int32_t midiNote);
    void setPedalStatus(std::int32_t track, bool down);
    void setNumberOfTracks(std::int32_t tracks);
    void stopAllNotes(std::int32_t track);

private:
    CorePtr core_;
};

class AudioRecorderUnitObject : public jb::ObjectBase {
public:
    explicit AudioRecorderUnitObject(CorePtr core) : core_(std::move(core)) {}
    std::shared_ptr<jb::EnumObject> startRecord();
    std::shared_ptr<jb::EnumObject> stopRecord();
    std::shared_ptr<jb::EnumObject> encodePendingRecord(std::string outputPath);
    void deletePendingRecord();
    std::shared_ptr<jb::EnumObject> getRecorderState();
    float getRecordingTimeInSeconds();
    float getEncodingProgress();
    void setListener(std::shared_ptr<jb::ObjectBase> listener) {
        core_->SetRecorderListener(std::move(listener));
    }

private:
    CorePtr core_;
};

class AudioEngineObject : public jb::ObjectBase {
public:
    AudioEngineObject(std::shared_ptr<jb::ObjectBase> context,
                      std::shared_ptr<AudioEngineConfigObject> engine,
                      std::shared_ptr<SamplerConfigObject> sampler,
                      std::shared_ptr<SamplingSynthConfigObject> synth,
                      std::shared_ptr<MultiPlayerConfigObject> players);
    ~AudioEngineObject() override;

    std::shared_ptr<MultiPlayerUnitObject> getMultiPlayerUnit() const { return multiPlayer_; }
    std::shared_ptr<SamplerUnitObject> getSamplerUnit() const { return sampler_; }
    std::shared_ptr<SamplingSynthUnitObject> getSamplingSynthUnit() const { return synth_; }
    std::shared_ptr<AudioRecorderUnitObject> getAudioRecorderUnit() const { return recorder_; }
    void destroy();

    // With TonvexSettings::output Offline: renders `frames` frames of the mix on the calling
    // thread and returns them (interleaved stereo). Empty after destroy().
    std::vector<float> RenderOffline(int frames);
    // Returns once every event raised so far has reached the listeners.
    void FlushEvents();
    // For tests and benchmarks: where in the mix each sample started (see EngineCore).
    void SetSampleStartWatch(std::function<void(int index, std::uint64_t frame)> watch) {
        core_->SetSampleStartWatch(std::move(watch));
    }
    // The recorder's raw take while one is pending (empty otherwise).
    std::string PendingTakePath();
    // Runs `f(mixer)` while the engine is alive (benchmarks watch its output).
    template <class F>
    void WithMixer(F&& f) {
        core_->With([&](audio::AudioSystem& system) { f(system.GetMixer()); });
    }

private:
    CorePtr core_;
    std::shared_ptr<MultiPlayerUnitObject> multiPlayer_;
    std::shared_ptr<SamplerUnitObject> sampler_;
    std::shared_ptr<SamplingSynthUnitObject> synth_;
    std::shared_ptr<AudioRecorderUnitObject> recorder_;
};

}  // namespace platform::tonvex
