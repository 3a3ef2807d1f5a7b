/*
 * Registers the working SDK classes on the Java bridge and keeps the process-wide state they
 * share: the settings, one extraction cache for sampler files, one for synth files, and a count of
 * destroyed engines. RealClasses gives RegisterSurface the types and the functions that construct
 * them. The state is built on first use, and each cache only when first asked for, with the worker
 * count set at that moment. Settings therefore have to be in place before the first extraction to
 * affect it.
 */
#include "platform/tonvex/Tonvex.h"

#include <atomic>
#include <mutex>

#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Extraction.h"
#include "platform/tonvex/surface/TonvexSurface.h"

namespace platform::tonvex {

namespace jb = platform::android;

namespace {
TonvexSettings DefaultSettings() {
    TonvexSettings settings;
    // The struct's own values, Sdl and 256 frames, go in as the starting point and the result
    // replaces both. The worker count is not part of this and stays 0.
    const audio::OutputConfig output =
        audio::OutputConfigFromEnvironment({settings.output, settings.bufferFrames});
    settings.output = output.kind;
    settings.bufferFrames = output.bufferFrames;
    return settings;
}

// The mutex guards the settings and both cache pointers; the counter is atomic and is used without
// it.
struct SdkState {
    std::mutex mutex;
    TonvexSettings settings = DefaultSettings();
    std::shared_ptr<audio::ExtractionCache> samplerCache;
    std::shared_ptr<audio::ExtractionCache> synthCache;
    std::atomic<std::uint64_t> destroyed{0};
};

// A function-local static is initialised once, even with several threads arriving together, so
// DefaultSettings runs at the first call and never again.
SdkState& State() {
    static SdkState state;
    return state;
}

// The real implementations behind the SDK's surface.
struct RealClasses {
    using Engine = AudioEngineObject;
    using MultiPlayer = MultiPlayerUnitObject;
    using PathHolder = SamplePathHolderObject;
    using Sampler = SamplerUnitObject;
    using Instrument = InstrumentObject;
    using Synth = SamplingSynthUnitObject;
    using Recorder = AudioRecorderUnitObject;
    using Request = ExtractionRequestObject;
    using Job = ExtractionJobObject;

    std::shared_ptr<AudioEngineConfigObject> NewEngineConfig(std::int32_t nbChannels, std::int32_t sharedMode,
                                                             bool enableRecorder) const {
        return std::make_shared<AudioEngineConfigObject>(nbChannels, sharedMode, enableRecorder);
    }
    std::shared_ptr<MultiPlayerConfigObject> NewMultiPlayerConfig(std::int32_t numberPlayers) const {
        return std::make_shared<MultiPlayerConfigObject>(numberPlayers);
    }
    std::shared_ptr<SamplerConfigObject> NewSamplerConfig(std::int32_t slots, std::int32_t inputs) const {
        return std::make_shared<SamplerConfigObject>(slots, inputs);
    }
    std::shared_ptr<SamplingSynthConfigObject> NewSynthConfig(std::int32_t tracks, std::int32_t notes) const {
        return std::make_shared<SamplingSynthConfigObject>(tracks, notes);
    }
    // Null configurations are passed on as they are; the engine object receives all five arguments
    // by move.
    std::shared_ptr<AudioEngineObject> NewEngine(std::shared_ptr<jb::ObjectBase> context,
                                                 std::shared_ptr<AudioEngineConfigObject> engine,
                                                 std::shared_ptr<SamplerConfigObject> sampler,
                                                 std::shared_ptr<SamplingSynthConfigObject> synth,
                                                 std::shared_ptr<MultiPlayerConfigObject> players) const {
        return std::make_shared<AudioEngineObject>(std::move(context), std::move(engine), std::move(sampler),
                                                   std::move(synth), std::move(players));
    }
    std::shared_ptr<SamplePathHolderObject> NewPathHolder() const {
        return std::make_shared<SamplePathHolderObject>();
    }
    std::shared_ptr<ExtractionRequestObject> ExtractionRequestForSamplerFiles() const {
        // The kind chosen here later decides which of the two caches serves the request.
        return NewExtractionRequest(ExtractionRequestObject::Kind::Sampler);
    }
    std::shared_ptr<ExtractionRequestObject> ExtractionRequestForSamplingSynthFiles() const {
        return NewExtractionRequest(ExtractionRequestObject::Kind::SamplingSynth);
    }
    void ExtractionRemoveUnusedFiles(std::shared_ptr<jb::ObjectBase> context,
                                     std::shared_ptr<ExtractionRequestObject> request) const {
        RemoveUnusedFiles(context, request);
    }
    std::shared_ptr<ExtractionJobObject> ExtractionExtract(
        std::shared_ptr<jb::ObjectBase> context, std::shared_ptr<ExtractionRequestObject> request) const {
        return Extract(context, request);
    }
};

// The member pointer selects the cache. The lock covers both the test and the creation, so two
// threads asking first at the same time get the same cache. An existing cache keeps its worker
// count: going from 2 to 4 by SetSettings shows only in a cache created after ResetCaches.
std::shared_ptr<audio::ExtractionCache> Cache(std::shared_ptr<audio::ExtractionCache> SdkState::*which) {
    SdkState& s = State();
    std::lock_guard lock(s.mutex);
    auto& cache = s.*which;
    if (!cache) cache = std::make_shared<audio::ExtractionCache>(s.settings.extractionWorkers);
    return cache;
}
}  // namespace

void Tonvex::SetSettings(const TonvexSettings& settings) {
    std::lock_guard lock(State().mutex);
    State().settings = settings;
}

// Returns a copy, so the caller's value does not follow later SetSettings calls.
TonvexSettings Tonvex::Settings() {
    std::lock_guard lock(State().mutex);
    return State().settings;
}

std::shared_ptr<audio::ExtractionCache> Tonvex::SamplerCache() {
    return Cache(&SdkState::samplerCache);
}
std::shared_ptr<audio::ExtractionCache> Tonvex::SynthCache() {
    return Cache(&SdkState::synthCache);
}

void Tonvex::ResetCaches() {
    // Freed outside the lock: a cache's destructor waits for its running jobs.
    std::shared_ptr<audio::ExtractionCache> sampler;
    std::shared_ptr<audio::ExtractionCache> synth;
    {
        std::lock_guard lock(State().mutex);
        // Moving leaves the members null, and the next request for a cache builds a new one.
        // Someone who still holds the old pointer keeps that cache alive.
        sampler = std::move(State().samplerCache);
        synth = std::move(State().synthCache);
    }
}

std::uint64_t Tonvex::DestroyCount() {
    return State().destroyed.load();
}
// Adds one at each call without any check, so the caller must call it only when a live engine was
// really released.
void Tonvex::CountDestroy() {
    State().destroyed.fetch_add(1);
}

void Tonvex::Register() {
    RegisterSurface(RealClasses{});
}

}  // namespace platform::tonvex
