/*
 * Turns the requested counts into units and hands them to one engine that owns them. A unit that
 * was not asked for stays a null pointer, and the engine's getter for it then throws.
 */
#include "audio/engine/EngineAudioFactory.h"

#include "audio/api/TonvexAudioEngineImpl.h"
#include "audio/engine/EngineAudioPlayer.h"
#include "audio/engine/EngineAudioSamplerUnit.h"
#include "audio/engine/EngineAudioSamplingSynthUnit.h"

namespace Orvix::Audio::Internal::EngineAudio {

// With 2 players, 0 samples, 0 tracks and no recorder, the engine has only its multi player, and
// GetSamplerUnit throws.
std::unique_ptr<TonvexAudioEngine> EngineAudioFactory::Create(engine::Behaviour& host, int nbPlayers,
                                                              int nbSamples, int preferredNbTracks,
                                                              bool enableRecorder, JobExecutorSource jobs) {
    std::unique_ptr<MultiPlayerUnit> players;
    if (nbPlayers > 0) players = std::make_unique<EngineAudioMultiPlayer>(host, nbPlayers);
    std::unique_ptr<SamplerUnit> sampler;
    // The count is not passed on; the unit gets its samples from the configuration given to Load.
    if (nbSamples > 0) sampler = std::make_unique<EngineAudioSamplerUnit>(host);
    std::unique_ptr<SamplingSynthUnit> synth;
    if (preferredNbTracks > 0)
        synth = std::make_unique<EngineAudioSamplingSynthUnit>(host, preferredNbTracks,
                                                               kSimultaneousNotesPerTrack);
    std::unique_ptr<RecorderUnit> recorder;
    // The executor source goes to the recorder alone and is dropped when there is none.
    if (enableRecorder) recorder = std::make_unique<EngineAudioRecorderUnit>(std::move(jobs));
    return std::make_unique<TonvexAudioEngineImpl>(std::move(players), std::move(sampler), std::move(synth),
                                                   std::move(recorder));
}

}  // namespace Orvix::Audio::Internal::EngineAudio
