#pragma once
// The scene component that builds audio engines. It hosts the engines' load routines and
// parents their per-frame hand-offs, so it must outlive every engine it built.
#include <memory>

#include "audio/api/TonvexAudioEngine.h"
#include "engine/core/Component.h"

namespace Orvix::Audio {

class AudioEngineFactory final : public engine::Behaviour {
public:
    // A count of 0 or less leaves the unit out; no recorder when enableRecorder is false. The
    // app makes its one engine with CreateForApp(2, 56, -1, true).
    std::unique_ptr<TonvexAudioEngine> CreateForApp(int nbPlayers, int nbSamples, int preferredNbTracks,
                                                    bool enableRecorder);
    std::unique_ptr<TonvexAudioEngine> CreateForGame(int nbPlayers, int nbSamples, int preferredNbTracks,
                                                     bool enableRecorder);
};

}  // namespace Orvix::Audio
