#pragma once
// A sample manager that knows no pack and plays nothing: every command does nothing and every
// query answers its empty value, except that a pack looked up by id is unknown, as the real one
// says of an id it lacks. Test fakes derive from it and keep only what their test needs.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "pad/sample_manager/ISampleManager.h"

namespace StompwellScripts::Sample::testing {

class SilentSampleManager : public ISampleManager {
public:
    void PlaySample(const ISample&) override {}
    // Plays as PlaySample does, so that a fake's own PlaySample sees every play.
    void PlaySampleAfter(const ISample& sample, float) override { PlaySample(sample); }
    void PlaySample(ApplicationSoundIngame) override {}
    void PlaySample(ApplicationSoundUI) override {}
    void PlaySample(ApplicationSoundOther) override {}
    void StopSample(const ISample&) override {}
    void StopSample(ApplicationSoundIngame) override {}
    void StopSample(ApplicationSoundUI) override {}
    void StopSample(ApplicationSoundOther) override {}
    void StopAllSamples() override {}

    std::string GetCurrentSamplePackId() const override { return {}; }
    bool SetCurrentSamplePackId(const std::string&, ScreenNavigationEnum, bool,
                                EventEnums::PadScreenArrivedFromDetail) override {
        return false;
    }
    SamplePackPtr GetSamplePack(const std::string& samplePackId) const override {
        throw engine::ArgumentException("Unknown pack id " + samplePackId);
    }
    bool IsSamplePackAvailable(const std::string&) const override { return false; }
    std::vector<SamplePackPtr> GetAllSamplePacks() const override { return {}; }

    std::shared_ptr<engine::ui::Sprite> GetDefaultSprite(const PadSample&) const override { return nullptr; }
    SampleState GetSampleState(const PadSample&) const override { return {}; }
    void SetSampleState(PadSample*, SampleState) override {}

    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundIngame) const override {
        return nullptr;
    }
    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundUI) const override {
        return nullptr;
    }
    std::shared_ptr<ApplicationSample> GetApplicationSample(ApplicationSoundOther) const override {
        return nullptr;
    }

    void DisableUnusedPads(const std::vector<PadSample*>&) override {}
    void EnableAllPads() override {}
};

// A silent sample manager that knows the packs a test puts in `packs`, by id, and names
// `current` as the current pack.
class PackShelfSampleManager : public SilentSampleManager {
public:
    std::map<std::string, SamplePackPtr> packs;
    std::string current;

    std::string GetCurrentSamplePackId() const override { return current; }
    SamplePackPtr GetSamplePack(const std::string& samplePackId) const override {
        auto it = packs.find(samplePackId);
        return it != packs.end() ? it->second : SilentSampleManager::GetSamplePack(samplePackId);
    }
    bool IsSamplePackAvailable(const std::string& samplePackId) const override {
        return packs.count(samplePackId) > 0;
    }
};

}  // namespace StompwellScripts::Sample::testing
