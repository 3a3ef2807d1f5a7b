/*
 * Plays each loaded sample on a source of its own and raises an event when it starts and when it
 * stops. Load fills the sample map from cached or freshly read clips, and the other calls look the
 * id up there. Start also sets a routine going on the host that reports the end after the clip's
 * length; a stop or restart cancels that routine so it cannot report a later play.
 */
#include "audio/engine/EngineAudioSamplerUnit.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"

namespace Orvix::Audio::Internal::EngineAudio {

namespace {
const engine::Logger kLog("EngineAudioSampler");
}

// The waiting routines run on the host, which can outlive the unit, and StopAtEnd reaches back
// into the unit's map and event.
EngineAudioSamplerUnit::~EngineAudioSamplerUnit() {
    for (auto& [id, routine] : _pendingStops) routine.Stop();
    _loading.Stop();
}

TrackedSource& EngineAudioSamplerUnit::SourceOf(const std::string& sampleId) {
    const auto it = _loaded.find(sampleId);
    if (it == _loaded.end()) throw engine::Exception("No sample loaded for id: " + sampleId);
    return *it->second;
}

// A source that is not playing raises nothing. The waiting end report is cancelled first, or the
// same play would be reported stopped twice.
void EngineAudioSamplerUnit::StopLoaded(const std::string& sampleId, TrackedSource& source) {
    if (!source.IsPlaying()) return;
    if (const auto it = _pendingStops.find(sampleId); it != _pendingStops.end()) {
        it->second.Stop();
        _pendingStops.erase(it);
    }
    source.Stop();
    SampleStopped.Raise(sampleId);
}

void EngineAudioSamplerUnit::Enter(const std::string& sampleId,
                                   std::shared_ptr<engine::audio::AudioClip> clip) {
    auto source = std::make_unique<TrackedSource>(_host);
    source->SetClip(clip);
    _clipCache[sampleId] = std::move(clip);
    _loaded[sampleId] = std::move(source);
}

void EngineAudioSamplerUnit::Load(const SamplerConfiguration& configuration, LoadingCompletion completion) {
    // Ids absent from the new configuration are unknown afterwards, though their clips stay
    // cached.
    for (auto& [id, source] : _loaded) StopLoaded(id, *source);
    _loaded.clear();

    for (const auto& [id, path] : configuration.GetInternalSamples()) {
        auto cached = _clipCache.find(id);
        auto clip = cached != _clipCache.end() ? cached->second : LoadResourceClip(path);
        if (!clip) throw engine::ArgumentException("Internal sample not found. Asset path: " + path);
        Enter(id, std::move(clip));
    }
    for (const auto& [id, path] : configuration.GetExternalSamples()) {
        auto cached = _clipCache.find(id);
        auto clip = cached != _clipCache.end() ? cached->second : ReadDiskClip(path, id);
        if (!clip) throw engine::ArgumentException("External sample not found. Disk path: " + path);
        Enter(id, std::move(clip));
    }
    // A later load replaces the one still waiting.
    _loading.Stop();
    _loading =
        _host.StartRoutine(FakeLoading([completion = std::move(completion)](const LoadingResult& result) {
            kLog.Info("loading finished");
            if (completion) completion(result);
        }));
}

void EngineAudioSamplerUnit::Start(const std::string& sampleId) {
    TrackedSource& source = SourceOf(sampleId);
    StopLoaded(sampleId, source);
    // A source can run out before its routine wakes. StopLoaded then returns early, and the old
    // wait would report the new play's end too soon.
    if (auto it = _pendingStops.find(sampleId); it != _pendingStops.end()) it->second.Stop();
    source.Play();
    SampleStarted.Raise(sampleId);
    _pendingStops[sampleId] = _host.StartRoutine(StopAtEnd(sampleId, source.Length()));
}

void EngineAudioSamplerUnit::StartAfter(const std::string& sampleId, float) {
    Start(sampleId);
}

// The id is taken by value because the routine outlives the caller's string.
engine::Routine EngineAudioSamplerUnit::StopAtEnd(std::string sampleId, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Erased before the event, so a handler that restarts the sample keeps its new handle.
    _pendingStops.erase(sampleId);
    SampleStopped.Raise(sampleId);
}

void EngineAudioSamplerUnit::Stop(const std::string& sampleId) {
    StopLoaded(sampleId, SourceOf(sampleId));
}

float EngineAudioSamplerUnit::GetTotalTime(const std::string& sampleId) {
    return SourceOf(sampleId).Length();
}

void EngineAudioSamplerUnit::StopAll() {
    for (auto& [id, source] : _loaded) StopLoaded(id, *source);
}

}  // namespace Orvix::Audio::Internal::EngineAudio
