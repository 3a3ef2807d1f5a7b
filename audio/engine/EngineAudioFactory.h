#pragma once
// Builds the engine that plays through the game engine's own sources and clips, needing no
// native audio SDK. The app does not use it unless asked to (ORVIX_AUDIO_ENGINE=engine).
#include <memory>

#include "audio/api/TonvexAudioEngine.h"
#include "audio/engine/EngineAudioRecorderUnit.h"
#include "engine/core/Component.h"

namespace Orvix::Audio::Internal::EngineAudio {

class EngineAudioFactory {
public:
    static constexpr int kSimultaneousNotesPerTrack = 6;

    // The units create their sources on the host's object and run their routines on it, so the
    // host must outlive the engine. A count of 0 or less leaves its unit out; the sampler's
    // count only decides whether there is one. The recorder encodes on `jobs`.
    static std::unique_ptr<TonvexAudioEngine> Create(engine::Behaviour& host, int nbPlayers, int nbSamples,
                                                     int preferredNbTracks, bool enableRecorder,
                                                     JobExecutorSource jobs = {});
};

}  // namespace Orvix::Audio::Internal::EngineAudio
