#pragma once
// Builds the sample manager and puts it behind the per-frame front.
#include "pad/sample_manager/DebounceSampleManager.h"
#include "pad/sample_manager/SampleManager.h"

namespace StompwellScripts::Sample {

class SampleModule {
public:
    // Every argument must be given ("Object is null"); the front keeps the manager it builds.
    static DebounceSampleManager* SetupDebounceSampleManager(
        DebounceSampleManager* debounceSampleManager, Audio::NativeAudioManager* nativeAudioManager,
        ISamplePackManager* samplePackManager,
        const std::vector<Content::Data::Raw::SamplePackRaw>* samplePackRaws,
        const SampleConfigs* sampleConfigs, ILastUsedSamplePackStorage* lastUsedSamplePackStorage,
        ISamplePacksIdsPlayedStorage* samplePacksIdsPlayedStorage,
        Analytics::AmplitudeSender* amplitudeSender, Event::EventManager* eventManager,
        const Audio::EngineAudioManager* audioManager, const std::string& defaultSamplePackId);
};

}  // namespace StompwellScripts::Sample
