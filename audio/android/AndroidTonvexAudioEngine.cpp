/*
 * Turns counts and a recorder flag into an SDK engine whose units are wrapped in adapters. Create
 * works in a fixed order: configurations, the SDK's engine, an adapter for each configured unit,
 * and last the object that takes them over. Destroy ends the base part first and the SDK's engine
 * after it.
 */
#include "audio/android/AndroidTonvexAudioEngine.h"

#include <optional>

#include "audio/android/AndroidMultiPlayer.h"
#include "audio/android/AndroidRecorder.h"
#include "audio/android/AndroidSampler.h"
#include "audio/android/AndroidSamplingSynthUnit.h"
#include "audio/android/tonvex/ExtractorImpl.h"

namespace Orvix::Audio::Internal::Android {

AndroidTonvexAudioEngine::AndroidTonvexAudioEngine(std::unique_ptr<Tonvex::AudioEngineImpl> audioEngine,
                                                   std::unique_ptr<MultiPlayerUnit> multiPlayerUnit,
                                                   std::unique_ptr<SamplerUnit> samplerUnit,
                                                   std::unique_ptr<SamplingSynthUnit> samplingSynthUnit,
                                                   std::unique_ptr<RecorderUnit> recorderUnit)
    : TonvexAudioEngineImpl(std::move(multiPlayerUnit), std::move(samplerUnit), std::move(samplingSynthUnit),
                            std::move(recorderUnit)),
      _audioEngine(std::move(audioEngine)) {}

void AndroidTonvexAudioEngine::Destroy() {
    // Runs on each call, even a repeated one: the flag below guards only the SDK's engine.
    TonvexAudioEngineImpl::Destroy();
    if (_destroyed) return;
    _destroyed = true;
    _audioEngine->Destroy();
}

std::unique_ptr<TonvexAudioEngine> AndroidEngineFactory::Create(engine::Behaviour& host, int nbPlayers,
                                                                int nbSamples, int preferredNbTracks,
                                                                bool enableRecorder) {
    Tonvex::AudioEngineConfig engineConfig(2, 0, enableRecorder);
    // An optional left empty becomes a null pointer for the SDK and a missing adapter further
    // down. With (2, 56, -1, true) the players and the sampler are configured, while -1 is not
    // above 0 and leaves synthConfig empty.
    std::optional<Tonvex::MultiPlayerConfig> multiPlayerConfig;
    if (nbPlayers > 0) multiPlayerConfig.emplace(nbPlayers);
    std::optional<Tonvex::SamplerConfig> samplerConfig;
    if (nbSamples > 0) samplerConfig.emplace(nbSamples, 2);
    std::optional<Tonvex::SamplingSynthConfig> synthConfig;
    if (preferredNbTracks > 0) synthConfig.emplace(preferredNbTracks, 30);

    const platform::android::JavaObject context = Tonvex::ExtractorImpl::CurrentActivity();
    // The configuration pointers lead to locals of this function, so they hold only until it
    // returns.
    auto audioEngine = std::make_unique<Tonvex::AudioEngineImpl>(
        context, &engineConfig, samplerConfig ? &*samplerConfig : nullptr,
        synthConfig ? &*synthConfig : nullptr, multiPlayerConfig ? &*multiPlayerConfig : nullptr);

    std::unique_ptr<MultiPlayerUnit> multiPlayer;
    if (multiPlayerConfig)
        multiPlayer =
            std::make_unique<AndroidMultiPlayer>(host, audioEngine->GetMultiPlayerUnit(), nbPlayers);
    std::unique_ptr<SamplerUnit> sampler;
    if (samplerConfig) sampler = std::make_unique<AndroidSampler>(host, audioEngine->GetSamplerUnit());
    std::unique_ptr<SamplingSynthUnit> synth;
    if (synthConfig)
        synth = std::make_unique<AndroidSamplingSynthUnit>(host, preferredNbTracks,
                                                           audioEngine->GetSamplingSynthUnit());
    std::unique_ptr<RecorderUnit> recorder;
    // The flag alone is not enough: the recorder also stays null when the SDK's engine gives no
    // recorder unit.
    if (enableRecorder && audioEngine->GetAudioRecorderUnit())
        recorder = std::make_unique<AndroidRecorder>(host, audioEngine->GetAudioRecorderUnit());

    // The SDK's engine is moved only here because the adapters above still fetch their units
    // through it.
    return std::make_unique<AndroidTonvexAudioEngine>(std::move(audioEngine), std::move(multiPlayer),
                                                      std::move(sampler), std::move(synth),
                                                      std::move(recorder));
}

}  // namespace Orvix::Audio::Internal::Android
