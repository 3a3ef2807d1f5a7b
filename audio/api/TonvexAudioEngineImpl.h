#pragma once
// The shared engine base: owns the units it was built with; asking for a unit it lacks is a
// programming error.
#include <memory>

#include "audio/api/TonvexAudioEngine.h"

namespace Orvix::Audio::Internal {

class TonvexAudioEngineImpl : public TonvexAudioEngine {
public:
    TonvexAudioEngineImpl(std::unique_ptr<MultiPlayerUnit> multiPlayerUnit,
                          std::unique_ptr<SamplerUnit> samplerUnit,
                          std::unique_ptr<SamplingSynthUnit> samplingSynthUnit,
                          std::unique_ptr<RecorderUnit> recorderUnit);

    MultiPlayerUnit& GetMultiPlayerUnit() override;
    SamplerUnit& GetSamplerUnit() override;
    SamplingSynthUnit& GetSamplingSynthUnit() override;
    RecorderUnit& GetRecorderUnit() override;
    void SetAudioRendering(bool) override {}
    void Destroy() override {}

protected:
    std::unique_ptr<MultiPlayerUnit> _multiPlayerUnit;
    std::unique_ptr<SamplerUnit> _samplerUnit;
    std::unique_ptr<SamplingSynthUnit> _samplingSynthUnit;
    std::unique_ptr<RecorderUnit> _recorderUnit;
};

}  // namespace Orvix::Audio::Internal
