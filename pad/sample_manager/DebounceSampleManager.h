#pragma once
// The sample service the app uses: a pad-scene component in front of the SampleManager that
// adds two per-frame rules. Once a pad sample that interrupts its group has been played, further
// pad samples of that group are dropped until the frame's updates are over; and pad state
// changes are announced once per pad, with its last state, at the end of the frame. Everything
// else passes straight through. PadSampleAskedToPlayEvent is the front's own, raised for every pad
// sample asked to play before the rule above.
//
// It relies on the engine's frame order: input, updates and update-phase routines first, then
// the post-update hooks (the closed groups are cleared), then the end-of-frame routines (the
// states are announced).
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "pad/sample_manager/ISampleManager.h"

namespace StompwellScripts::Sample {

class DebounceSampleManager final : public engine::Behaviour, public ISampleManager {
public:
    DebounceSampleManager() = default;
    ~DebounceSampleManager() override;

    // Moves the front's handlers from the previous manager, if any, to this one; the same
    // manager again changes nothing. The manager must outlive the front or be replaced first.
    void SetSampleManager(ISampleManager* sampleManager);
    // The same, and the front keeps the manager for its own life.
    void AdoptSampleManager(std::unique_ptr<ISampleManager> sampleManager);
    ISampleManager* GetInnerSampleManager() const { return _sampleManager; }

    void PlaySample(const ISample& sample) override;
    void PlaySampleAfter(const ISample& sample, float delaySeconds) override;
    void PlaySample(ApplicationSoundIngame id) override { Inner().PlaySample(id); }
    void PlaySample(ApplicationSoundUI id) override { Inner().PlaySample(id); }
    void PlaySample(ApplicationSoundOther id) override { Inner().PlaySample(id); }
    void StopSample(const ISample& sample) override { Inner().StopSample(sample); }
    void StopSample(ApplicationSoundIngame id) override { Inner().StopSample(id); }
    void StopSample(ApplicationSoundUI id) override { Inner().StopSample(id); }
    void StopSample(ApplicationSoundOther id) override { Inner().StopSample(id); }
    void StopAllSamples() override { Inner().StopAllSamples(); }

    std::string GetCurrentSamplePackId() const override { return Inner().GetCurrentSamplePackId(); }
    bool SetCurrentSamplePackId(const std::string& samplePackId, ScreenNavigationEnum origin,
                                bool shouldImpactLoadingScreen,
                                EventEnums::PadScreenArrivedFromDetail fromDetail) override {
        return Inner().SetCurrentSamplePackId(samplePackId, origin, shouldImpactLoadingScreen, fromDetail);
    }
    SamplePackPtr GetSamplePack(const std::string& id) const override { return Inner().GetSamplePack(id); }
    bool IsSamplePackAvailable(const std::string& id) const override {
        return Inner().IsSamplePackAvailable(id);
    }
    std::vector<SamplePackPtr> GetAllSamplePacks() const override { return Inner().GetAllSamplePacks(); }

    std::shared_ptr<engine::ui::Sprite> GetDefaultSprite(const PadSample& pad) const override {
        return Inner().GetDefaultSprite(pad);
    }
    SampleState GetSampleState(const PadSample& pad) const override { return Inner().GetSampleState(pad); }
    void SetSampleState(PadSample* pad, SampleState state) override { Inner().SetSampleState(pad, state); }

    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundIngame id) const override {
        return Inner().GetApplicationSample(id);
    }
    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundUI id) const override {
        return Inner().GetApplicationSample(id);
    }
    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundOther id) const override {
        return Inner().GetApplicationSample(id);
    }

    void DisableUnusedPads(const std::vector<PadSample*>& activeSamples) override {
        Inner().DisableUnusedPads(activeSamples);
    }
    void EnableAllPads() override { Inner().EnableAllPads(); }

    // Groups closed for the rest of the current frame.
    const std::vector<SampleGroup>& ClosedGroups() const { return _closedGroups; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Using the front before a manager is set is a programming error.
    ISampleManager& Inner() const;
    // Raises the asked event of a pad sample; false when the same-frame rule drops it.
    bool PassesFrameRule(const ISample& sample);
    void Unsubscribe();
    void OnInnerStateChanged(PadSample* padSample, SampleState state);
    engine::Routine DeliverStatesAtEndOfFrame();

    ISampleManager* _sampleManager = nullptr;
    std::unique_ptr<ISampleManager> _ownedSampleManager;
    engine::Subscription _subscriptions[5];
    // In the order in which the pads were first entered this frame.
    std::vector<std::pair<PadSample*, SampleState>> _lastStatesOfFrame;
    std::vector<SampleGroup> _closedGroups;
    engine::RoutineHandle _delivery;
    int _postUpdateHook = 0;
};

}  // namespace StompwellScripts::Sample
