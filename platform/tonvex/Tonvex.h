#pragma once
// The native audio SDK stand-in: the SDK's Java classes (package "com.orvix.sdk.audioengine.tonvex")
// registered on the Java bridge, over the Linux audio path of platform/audio.
//
//   AudioEngineConfig(int nbChannels, int sharedMode, boolean enableRecorder), isEnableRecorder()
//   MultiPlayerConfig(int numberPlayers)
//   SamplerConfig(int nbSamplePlayer, int nbChannelsInput)
//   SamplingSynthConfig(int numberTracks, int maxNumberSimultaneousNotes)
//   AudioEngine(Context, AudioEngineConfig, SamplerConfig, SamplingSynthConfig, MultiPlayerConfig)
//       every configuration nullable; getMultiPlayerUnit(), getSamplerUnit(),
//       getSamplingSynthUnit(), getAudioRecorderUnit() (null when not configured), destroy()
//   MultiPlayerUnit, SamplerUnit (+ $SamplePathHolder), SamplingSynthUnit (+ $Instrument),
//   AudioRecorderUnit (+ $Result, $State), Extraction (+ $Request, $Job, $Status)
//
// Listeners are called on the engine's notifier thread, never on the audio thread, in the order
// the events happened. Unit methods are meant for one control thread (the app's main thread);
// getRecorderState and the recorder's time and progress may be read from any thread.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/ExtractionCache.h"

namespace platform::tonvex {

// The defaults follow ORVIX_AUDIO_OUTPUT and ORVIX_AUDIO_BUFFER_FRAMES when they are set.
struct TonvexSettings {
    audio::OutputKind output = audio::OutputKind::Sdl;
    int bufferFrames = 256;
    int extractionWorkers = 0;  // decoder threads of each extraction cache; 0 picks from the cores
};

class Tonvex {
public:
    // Registers the real classes, replacing whatever is registered under their names (the
    // scripted back end, for instance).
    static void Register();

    // Read when an engine is created. Tests choose OutputKind::Offline and render by hand.
    static void SetSettings(const TonvexSettings& settings);
    static TonvexSettings Settings();

    // The extraction caches of sampler files and of synth files. `removeUnusedFiles` of one kind
    // of request never drops the other kind's data.
    static std::shared_ptr<audio::ExtractionCache> SamplerCache();
    static std::shared_ptr<audio::ExtractionCache> SynthCache();
    // Drops both caches (tests start from nothing).
    static void ResetCaches();

    // How many times an engine's destroy() released a live engine.
    static std::uint64_t DestroyCount();
    static void CountDestroy();
};

}  // namespace platform::tonvex
