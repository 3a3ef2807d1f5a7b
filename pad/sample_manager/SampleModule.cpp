/*
 * Wires one SampleManager to the collaborators it is given and moves it into the front, so that
 * the front is the sole owner afterwards. The same front is returned for the caller to use.
 */
#include "pad/sample_manager/SampleModule.h"

#include "foundation/base/Precondition.h"

namespace StompwellScripts::Sample {

using Orvix::Kit::BaseKit::Utils::Precondition;

DebounceSampleManager* SampleModule::SetupDebounceSampleManager(
    DebounceSampleManager* debounceSampleManager, Audio::NativeAudioManager* nativeAudioManager,
    ISamplePackManager* samplePackManager,
    const std::vector<Content::Data::Raw::SamplePackRaw>* samplePackRaws, const SampleConfigs* sampleConfigs,
    ILastUsedSamplePackStorage* lastUsedSamplePackStorage,
    ISamplePacksIdsPlayedStorage* samplePacksIdsPlayedStorage, Analytics::AmplitudeSender* amplitudeSender,
    Event::EventManager* eventManager, const Audio::EngineAudioManager* audioManager,
    const std::string& defaultSamplePackId) {
    Precondition::CheckNotNull(debounceSampleManager);
    // This list is dereferenced below to make the constructor's reference argument, so a null has
    // to be caught before that line.
    Precondition::CheckNotNull(samplePackRaws);
    // Building comes before adopting, so a constructor that throws leaves the front as it was.
    auto manager = std::make_unique<SampleManager>(
        nativeAudioManager, samplePackManager, *samplePackRaws, sampleConfigs, lastUsedSamplePackStorage,
        samplePacksIdsPlayedStorage, amplitudeSender, eventManager, audioManager, defaultSamplePackId);
    debounceSampleManager->AdoptSampleManager(std::move(manager));
    return debounceSampleManager;
}

}  // namespace StompwellScripts::Sample
