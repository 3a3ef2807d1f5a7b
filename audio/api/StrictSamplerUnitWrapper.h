#pragma once
// A sampler decorator that turns misuse (playing before a successful load, an id that is not
// loaded) into errors.
#include <string>
#include <vector>

#include "audio/api/TonvexAudioEngine.h"

namespace Orvix::Audio::Internal::Utils {

class StrictSamplerUnitWrapper final : public SamplerUnit {
public:
    // The wrapped sampler must outlive the wrapper.
    explicit StrictSamplerUnitWrapper(SamplerUnit& wrapped);
    ~StrictSamplerUnitWrapper() override;

    void Load(const SamplerConfiguration& configuration, LoadingCompletion completion) override;
    void Start(const std::string& sampleId) override;
    void StartAfter(const std::string& sampleId, float delaySeconds) override;
    void Stop(const std::string& sampleId) override;
    float GetTotalTime(const std::string& sampleId) override;
    void StopAll() override;

private:
    void RequireLoaded(const char* operation) const;
    void RequireSample(const std::string& sampleId) const;

    SamplerUnit& _wrapped;
    std::vector<std::string> _loadedSamples;
    bool _isLoaded = false;
    engine::Subscription _startedId;
    engine::Subscription _stoppedId;
};

}  // namespace Orvix::Audio::Internal::Utils
