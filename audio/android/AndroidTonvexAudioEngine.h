#pragma once
// The engine over the SDK: the shared base with the adapters, plus the SDK's engine object,
// released by Destroy (once).
#include <memory>

#include "audio/android/tonvex/AudioEngineImpl.h"
#include "audio/api/TonvexAudioEngineImpl.h"
#include "engine/core/Component.h"

namespace Orvix::Audio::Internal::Android {

class AndroidTonvexAudioEngine final : public TonvexAudioEngineImpl {
public:
    AndroidTonvexAudioEngine(std::unique_ptr<Tonvex::AudioEngineImpl> audioEngine,
                             std::unique_ptr<MultiPlayerUnit> multiPlayerUnit,
                             std::unique_ptr<SamplerUnit> samplerUnit,
                             std::unique_ptr<SamplingSynthUnit> samplingSynthUnit,
                             std::unique_ptr<RecorderUnit> recorderUnit);

    void Destroy() override;
    Tonvex::AudioEngineImpl& GetAudioEngine() { return *_audioEngine; }

private:
    std::unique_ptr<Tonvex::AudioEngineImpl> _audioEngine;
    bool _destroyed = false;
};

// Builds the SDK's configurations and engine and wraps each unit in its adapter. `host` runs
// the load routines and parents the per-frame hand-offs. Bridge errors propagate.
struct AndroidEngineFactory {
    static std::unique_ptr<TonvexAudioEngine> Create(engine::Behaviour& host, int nbPlayers, int nbSamples,
                                                     int preferredNbTracks, bool enableRecorder);
};

}  // namespace Orvix::Audio::Internal::Android
