#pragma once
// The app's single entry to the audio engine: loads a pack's pad samples with the built-in
// sounds, plays and stops them by sample, raises their started and stopped events, plays the
// pack preview on player 0 and hands the recorder and the players to the performance features.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/api/TonvexAudioEngine.h"
#include "engine/core/Event.h"
#include "engine/core/Liveness.h"
#include "pad/samples/ISample.h"

namespace Orvix::Audio {
class AudioEngineFactory;
}
namespace StompwellScripts::AdditionalContent {
class ISamplePackContentManager;
}
namespace StompwellScripts::Content::Data {
class SamplePack;
}

namespace StompwellScripts::Audio {

using SamplePtr = std::shared_ptr<Sample::ISample>;

// What the manager asks of the loading screen: shown and hidden with navigation origin none and
// no transition.
class LoadingScreenControl {
public:
    virtual ~LoadingScreenControl() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The pack preview music, on player 0.
class MusicPlayback {
public:
    virtual ~MusicPlayback() = default;
    virtual void LoadMusic(const Content::Data::SamplePack& samplePack,
                           std::function<void()> continuation) = 0;
    // The same, telling the continuation whether player 0 could load the preview. A player that
    // cannot tell reports every load as loaded.
    virtual void LoadMusicWithResult(const Content::Data::SamplePack& samplePack,
                                     std::function<void(bool loaded)> continuation) {
        LoadMusic(samplePack, [continuation = std::move(continuation)] {
            if (continuation) continuation(true);
        });
    }
    virtual void PlayMusic() = 0;
    virtual void PauseMusic() = 0;
    virtual void StopMusic() = 0;
};

class NativeAudioManager : public MusicPlayback {
public:
    engine::Event<SamplePtr> SampleStoppedEvent;
    engine::Event<SamplePtr> SampleStartedEvent;
    // Raised when the latest LoadSamplesPack could not be loaded (a file missing or not audio).
    engine::Event<> SamplesLoadFailedEvent;

    virtual void LoadSamplesPack(const std::vector<SamplePtr>& samples, bool shouldImpactLoadingScreen) = 0;
    virtual void PlaySample(const Sample::ISample& sample) = 0;
    // Starts it `delaySeconds` after the engine's next block: a start due between two frames.
    virtual void PlaySampleAfter(const Sample::ISample& sample, float delaySeconds) = 0;
    virtual void StopSample(const Sample::ISample& sample) = 0;
    virtual void SetAudioRendering(bool enable) = 0;
    virtual void ResetAudioRendering() = 0;
    virtual void Destroy() = 0;
    virtual Orvix::Audio::RecorderUnit& GetRecorderUnit() = 0;
    virtual Orvix::Audio::MultiPlayerUnit& GetMultiPlayerUnit() = 0;
};

class NativeAudioManagerImpl final : public NativeAudioManager {
public:
    static inline const std::string SamplesResourcesPath = "SamplesOrvix/";

    // Creates the engine with CreateForApp(2, 56, -1, true). The loading screen may be null
    // (nothing shown); the factory and the content manager must outlive the manager.
    NativeAudioManagerImpl(Orvix::Audio::AudioEngineFactory& audioEngineFactory,
                           LoadingScreenControl* loadingScreen,
                           AdditionalContent::ISamplePackContentManager& samplePackContentManager);
    // Over an engine made elsewhere (the engine-audio one, for instance).
    NativeAudioManagerImpl(std::unique_ptr<Orvix::Audio::TonvexAudioEngine> engine,
                           LoadingScreenControl* loadingScreen,
                           AdditionalContent::ISamplePackContentManager& samplePackContentManager);
    ~NativeAudioManagerImpl() override;

    // A list the sampler cannot take (two samples of one id) is refused with an error in the
    // log and the samples loaded before stay. When loads overlap the later one wins. A failed
    // load leaves nothing loaded; the loading screen comes down either way.
    void LoadSamplesPack(const std::vector<SamplePtr>& samples, bool shouldImpactLoadingScreen) override;
    void PlaySample(const Sample::ISample& sample) override;
    void PlaySampleAfter(const Sample::ISample& sample, float delaySeconds) override;
    void StopSample(const Sample::ISample& sample) override;
    // Player 0 loads the pack's preview, downloaded when needed; the continuation runs once the
    // player has loaded (or failed to, which is logged). Only the latest call's continuation runs.
    void LoadMusic(const Content::Data::SamplePack& samplePack, std::function<void()> continuation) override;
    // Loaded is false when player 0 could not load the preview file.
    void LoadMusicWithResult(const Content::Data::SamplePack& samplePack,
                             std::function<void(bool loaded)> continuation) override;
    void PlayMusic() override;
    void PauseMusic() override;
    void StopMusic() override;
    void SetAudioRendering(bool enable) override;
    void ResetAudioRendering() override;
    void Destroy() override;
    Orvix::Audio::RecorderUnit& GetRecorderUnit() override;
    Orvix::Audio::MultiPlayerUnit& GetMultiPlayerUnit() override;

    // The engine this manager made.
    Orvix::Audio::TonvexAudioEngine& GetTonvexAudioEngine() { return *_tonvexAudioEngine; }

    // The asset path of a built-in sound: "SamplesOrvix/" + its path in lower case.
    static std::string InternalPathOf(const Sample::ISample& sample);
    // Starts decoding the pad samples, in the order given, then the built-in sounds into the SDK's
    // cache, ahead of the LoadSamplesPack that will ask for them; that load then waits for no
    // decode of its own.
    static void PrepareSamplesPack(const std::vector<SamplePtr>& padSamples);

private:
    void OnSampleStarted(const std::string& sampleId);
    void OnSampleStopped(const std::string& sampleId);

    std::map<std::string, SamplePtr> _loadedSamples;
    std::unique_ptr<Orvix::Audio::TonvexAudioEngine> _tonvexAudioEngine;
    LoadingScreenControl* _loadingScreen;
    AdditionalContent::ISamplePackContentManager& _samplePackContentManager;
    std::uint64_t _loadGeneration = 0;
    bool _loadingScreenShown = false;
    std::uint64_t _musicGeneration = 0;
    engine::Liveness _liveness;
    engine::Subscription _stoppedId;
    engine::Subscription _startedId;
};

}  // namespace StompwellScripts::Audio
