#pragma once
// The app's sample service: the current pack, play and stop of pad samples and built-in sounds,
// and the state of every pad of the current pack. Everyone reaches it through the per-frame
// front (DebounceSampleManager). Main thread only; events are raised synchronously.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "pad/content/CatalogFormats.h"
#include "pad/samples/NativeSamplesList.h"
#include "pad/samples/PadSample.h"
#include "services/events/EventEnums.h"
#include "shell/navigation/ScreenNavigationEnum.h"

namespace engine::ui {
struct Sprite;
}

namespace StompwellScripts::Sample {

using Audio::ApplicationSoundIngame;
using Audio::ApplicationSoundOther;
using Audio::ApplicationSoundUI;
using Common::ScreenNavigationEnum;
using Content::Data::SamplePack;
using Content::Data::SampleState;
using Event::EventEnums;
using SamplePackPtr = std::shared_ptr<SamplePack>;

class ISampleManager {
public:
    virtual ~ISampleManager() = default;

    // The new current pack id, at the end of every pack change.
    engine::Event<std::string> CurrentSamplePackIdChangedEvent;
    // Each time a pad sample is asked to play, right after the engine was asked.
    engine::Event<PadSample*> PadSamplePlayingEvent;
    // Each time a pad sample is asked to play, also one that a rule of the front then drops:
    // raised before the sample is played.
    engine::Event<PadSample*> PadSampleAskedToPlayEvent;
    // A playing pad sample stopped by StopAllSamples or reported stopped by the engine.
    engine::Event<PadSample*> PadSampleStoppedEvent;
    engine::Event<PadSample*, SampleState> SampleStateChangedEvent;
    // A pack made current for the first time on this installation.
    engine::Event<std::string> OnNewSamplePackStateChangedEvent;

    virtual void PlaySample(const ISample& sample) = 0;
    // The same, the sound starting `delaySeconds` after the engine's next block: for a press
    // that was due between two frames. Its events are raised now, as PlaySample's.
    virtual void PlaySampleAfter(const ISample& sample, float delaySeconds) = 0;
    virtual void PlaySample(ApplicationSoundIngame id) = 0;
    virtual void PlaySample(ApplicationSoundUI id) = 0;
    virtual void PlaySample(ApplicationSoundOther id) = 0;
    virtual void StopSample(const ISample& sample) = 0;
    virtual void StopSample(ApplicationSoundIngame id) = 0;
    virtual void StopSample(ApplicationSoundUI id) = 0;
    virtual void StopSample(ApplicationSoundOther id) = 0;
    virtual void StopAllSamples() = 0;

    virtual std::string GetCurrentSamplePackId() const = 0;
    // False, with an error logged and nothing changed, when the pack is unknown or its data
    // cannot be used; true once the pack is current (also when it already was).
    virtual bool SetCurrentSamplePackId(const std::string& samplePackId, ScreenNavigationEnum origin,
                                        bool shouldImpactLoadingScreen,
                                        EventEnums::PadScreenArrivedFromDetail fromDetail) = 0;
    // Throws engine::ArgumentException "Unknown pack id " + id for an id no catalogue pack has.
    virtual SamplePackPtr GetSamplePack(const std::string& samplePackId) const = 0;
    virtual bool IsSamplePackAvailable(const std::string& samplePackId) const = 0;
    // A new list, in catalogue order.
    virtual std::vector<SamplePackPtr> GetAllSamplePacks() const = 0;

    virtual std::shared_ptr<engine::ui::Sprite> GetDefaultSprite(const PadSample& padSample) const = 0;
    // Throws engine::ArgumentException for a pad sample that is not of the current pack.
    virtual SampleState GetSampleState(const PadSample& padSample) const = 0;
    virtual void SetSampleState(PadSample* padSample, SampleState state) = 0;

    // Throw engine::ArgumentException "Could not find application sample " + id for a sound
    // the built-in list lacks.
    virtual std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundIngame id) const = 0;
    virtual std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundUI id) const = 0;
    virtual std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundOther id) const = 0;

    // Deactivates every pad of the current pack that the list does not hold (same object).
    virtual void DisableUnusedPads(const std::vector<PadSample*>& activeSamples) = 0;
    virtual void EnableAllPads() = 0;
};

}  // namespace StompwellScripts::Sample
