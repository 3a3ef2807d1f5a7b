/*
 * Stands in front of another sampler and lets playing calls through only after a successful load
 * and, where a call takes an id, only for an id of that load. Load notes the ids, passes the work
 * on and opens the gate in the completion. Start and stop events of the wrapped sampler are raised
 * again here, so subscribers need only know the wrapper.
 */
#include "audio/api/StrictSamplerUnitWrapper.h"

#include <algorithm>

#include "engine/core/Exception.h"

namespace Orvix::Audio::Internal::Utils {

StrictSamplerUnitWrapper::StrictSamplerUnitWrapper(SamplerUnit& wrapped) : _wrapped(wrapped) {
    _startedId = _wrapped.SampleStarted.Scoped([this](const std::string& id) { SampleStarted.Raise(id); });
    _stoppedId = _wrapped.SampleStopped.Scoped([this](const std::string& id) { SampleStopped.Raise(id); });
}

StrictSamplerUnitWrapper::~StrictSamplerUnitWrapper() {
    // The wrapped sampler lives on after this object, so the handlers that captured this must be
    // gone first.
    _startedId.Reset();
    _stoppedId.Reset();
}

void StrictSamplerUnitWrapper::Load(const SamplerConfiguration& configuration, LoadingCompletion completion) {
    // Closes the gate until the completion comes, even for samples of the previous load.
    _isLoaded = false;
    _loadedSamples.clear();
    // The ids are copied because the completion may run after the caller's configuration is gone.
    std::vector<std::string> ids;
    for (const auto& [id, path] : configuration.GetExternalSamples()) ids.push_back(id);
    for (const auto& [id, path] : configuration.GetInternalSamples()) ids.push_back(id);
    _wrapped.Load(configuration,
                  [this, ids = std::move(ids), completion = std::move(completion)](const LoadingResult& r) {
                      _loadedSamples.insert(_loadedSamples.end(), ids.begin(), ids.end());
                      // Set before the caller's completion runs, so that completion may already
                      // call Start.
                      _isLoaded = r.IsSuccess();
                      if (completion) completion(r);
                  });
}

void StrictSamplerUnitWrapper::RequireLoaded(const char* operation) const {
    if (!_isLoaded)
        throw engine::InvalidOperationException(std::string("Sampler Unit is not loaded. Cannot call: ") +
                                                operation);
}

void StrictSamplerUnitWrapper::RequireSample(const std::string& sampleId) const {
    if (std::find(_loadedSamples.begin(), _loadedSamples.end(), sampleId) == _loadedSamples.end())
        throw engine::InvalidOperationException("The sample " + sampleId + " is not currently loaded.");
}

void StrictSamplerUnitWrapper::Start(const std::string& sampleId) {
    // The load check comes first, so a call before loading reports the missing load and not an
    // unknown id.
    RequireLoaded("Start");
    RequireSample(sampleId);
    _wrapped.Start(sampleId);
}

void StrictSamplerUnitWrapper::StartAfter(const std::string& sampleId, float delaySeconds) {
    RequireLoaded("StartAfter");
    RequireSample(sampleId);
    _wrapped.StartAfter(sampleId, delaySeconds);
}

void StrictSamplerUnitWrapper::Stop(const std::string& sampleId) {
    RequireLoaded("Stop");
    RequireSample(sampleId);
    _wrapped.Stop(sampleId);
}

float StrictSamplerUnitWrapper::GetTotalTime(const std::string& sampleId) {
    RequireLoaded("GetTotalTime");
    RequireSample(sampleId);
    return _wrapped.GetTotalTime(sampleId);
}

void StrictSamplerUnitWrapper::StopAll() {
    RequireLoaded("StopAll");
    _wrapped.StopAll();
}

}  // namespace Orvix::Audio::Internal::Utils
