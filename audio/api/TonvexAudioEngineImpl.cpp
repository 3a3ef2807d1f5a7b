/*
 * Holds the four units of an engine and hands them out by reference. Each getter goes through one
 * shared check, which turns a missing unit into an exception with that unit's own message.
 */
#include "audio/api/TonvexAudioEngineImpl.h"

#include "engine/core/Exception.h"

namespace Orvix::Audio::Internal {

// A null pointer is accepted here and means the engine lacks that unit; the error comes only when
// the unit is asked for.
TonvexAudioEngineImpl::TonvexAudioEngineImpl(std::unique_ptr<MultiPlayerUnit> multiPlayerUnit,
                                             std::unique_ptr<SamplerUnit> samplerUnit,
                                             std::unique_ptr<SamplingSynthUnit> samplingSynthUnit,
                                             std::unique_ptr<RecorderUnit> recorderUnit)
    : _multiPlayerUnit(std::move(multiPlayerUnit)),
      _samplerUnit(std::move(samplerUnit)),
      _samplingSynthUnit(std::move(samplingSynthUnit)),
      _recorderUnit(std::move(recorderUnit)) {}

namespace {
// Returns a reference into the engine's own unit: ownership stays with the engine, and the
// reference must not be used after it is gone.
template <class T>
T& Require(const std::unique_ptr<T>& unit, const char* message) {
    if (!unit) throw engine::Exception(message);
    return *unit;
}
}  // namespace

MultiPlayerUnit& TonvexAudioEngineImpl::GetMultiPlayerUnit() {
    return Require(_multiPlayerUnit, "Multi player unit not initialized.");
}
SamplerUnit& TonvexAudioEngineImpl::GetSamplerUnit() {
    return Require(_samplerUnit, "Sampler unit not initialized.");
}
SamplingSynthUnit& TonvexAudioEngineImpl::GetSamplingSynthUnit() {
    return Require(_samplingSynthUnit, "Sampling synth unit not initialized.");
}
RecorderUnit& TonvexAudioEngineImpl::GetRecorderUnit() {
    return Require(_recorderUnit, "Recorder unit not initialized.");
}

}  // namespace Orvix::Audio::Internal
