#pragma once
// The sample service behind the per-frame front. Making a pack current stops everything, loads
// the pack's pad samples and the built-in sounds into the sampler, records the pack as played
// and as last used, and reports the load to analytics. When the engine reports that an
// interrupting pad sample started, the other playing pad samples of its group are stopped.
#include <map>
#include <set>
#include <unordered_map>

#include "audio/services/EngineAudioManager.h"
#include "audio/services/NativeAudioManager.h"
#include "pad/content/PackStores.h"
#include "pad/content/SamplePackManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "pad/samples/SampleConfigs.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"

namespace StompwellScripts::Sample {

class SampleManager final : public ISampleManager {
public:
    using SamplePtr = Audio::SamplePtr;

    // Every collaborator must be given ("Object is null") and outlive the manager.
    SampleManager(Audio::NativeAudioManager* nativeAudioManager, ISamplePackManager* samplePackManager,
                  const std::vector<Content::Data::Raw::SamplePackRaw>& samplePackRaws,
                  const SampleConfigs* sampleConfigs, ILastUsedSamplePackStorage* lastUsedSamplePackStorage,
                  ISamplePacksIdsPlayedStorage* samplePacksPlayedStorage,
                  Analytics::AmplitudeSender* amplitudeManager, Event::EventManager* eventManager,
                  const Audio::EngineAudioManager* audioManager, std::string defaultSamplePackId);
    ~SampleManager() override;
    SampleManager(const SampleManager&) = delete;
    SampleManager& operator=(const SampleManager&) = delete;

    void PlaySample(const ISample& sample) override;
    void PlaySampleAfter(const ISample& sample, float delaySeconds) override;
    void PlaySample(ApplicationSoundIngame id) override;
    void PlaySample(ApplicationSoundUI id) override;
    void PlaySample(ApplicationSoundOther id) override;
    void StopSample(const ISample& sample) override;
    void StopSample(ApplicationSoundIngame id) override;
    void StopSample(ApplicationSoundUI id) override;
    void StopSample(ApplicationSoundOther id) override;
    void StopAllSamples() override;

    std::string GetCurrentSamplePackId() const override { return _currentSamplePackId; }
    bool SetCurrentSamplePackId(const std::string& samplePackId, ScreenNavigationEnum origin,
                                bool shouldImpactLoadingScreen,
                                EventEnums::PadScreenArrivedFromDetail fromDetail) override;
    SamplePackPtr GetSamplePack(const std::string& samplePackId) const override;
    bool IsSamplePackAvailable(const std::string& samplePackId) const override;
    std::vector<SamplePackPtr> GetAllSamplePacks() const override { return _samplePacks; }

    std::shared_ptr<engine::ui::Sprite> GetDefaultSprite(const PadSample& padSample) const override;
    SampleState GetSampleState(const PadSample& padSample) const override;
    void SetSampleState(PadSample* padSample, SampleState state) override;

    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundIngame id) const override;
    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundUI id) const override;
    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundOther id) const override;

    void DisableUnusedPads(const std::vector<PadSample*>& activeSamples) override;
    void EnableAllPads() override;

    // The event source of a pack load by its origin; none for an origin the reports do not know.
    static std::optional<EventEnums::SamplePackClickedFrom> SourceOf(
        ScreenNavigationEnum origin, EventEnums::PadScreenArrivedFromDetail fromDetail);

    // What the sampler was last asked to load, and what sounds at the moment (start order).
    const std::vector<SamplePtr>& LoadedSamples() const { return _loadedSamples; }
    const std::vector<SamplePtr>& PlayingSamples() const { return _playingSamples; }

private:
    const std::shared_ptr<ApplicationSample>& FindApplicationSample(const std::string& id) const;
    void OnSampleStarted(const SamplePtr& sample);
    void OnSampleStopped(const SamplePtr& sample);
    void ReportPackLoad(const SamplePack& pack, ScreenNavigationEnum origin,
                        EventEnums::PadScreenArrivedFromDetail fromDetail);

    Audio::NativeAudioManager* _nativeAudioManager;
    ISamplePackManager* _samplePackManager;
    const SampleConfigs* _sampleConfigs;
    ILastUsedSamplePackStorage* _lastUsedSamplePackStorage;
    ISamplePacksIdsPlayedStorage* _samplePacksPlayedStorage;
    Analytics::AmplitudeSender* _amplitudeSender;
    Event::EventManager* _eventManager;
    const Audio::EngineAudioManager* _audioManager;
    std::string _defaultSamplePackId;

    std::vector<SamplePackPtr> _samplePacks;
    std::vector<std::pair<std::string, std::shared_ptr<ApplicationSample>>>
        _applicationSamples;  // table order
    std::map<std::string, std::shared_ptr<ApplicationSample>, std::less<>> _applicationSamplesById;
    std::vector<SamplePtr> _loadedSamples;
    std::vector<SamplePtr> _playingSamples;
    std::unordered_map<const PadSample*, SampleState> _padStates;
    std::string _currentSamplePackId = SamplePack::INVALID_ID;
    std::set<std::string> _playedSamplePackIds;
    engine::Subscription _stoppedId;
    engine::Subscription _startedId;
};

}  // namespace StompwellScripts::Sample
