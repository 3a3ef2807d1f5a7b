#pragma once
// A sampler whose samples are audio clips, one source per loaded sample. It has no slot limit.
#include <map>
#include <memory>
#include <string>

#include "audio/engine/EngineAudioClips.h"

namespace Orvix::Audio::Internal::EngineAudio {

class EngineAudioSamplerUnit final : public SamplerUnit {
public:
    explicit EngineAudioSamplerUnit(engine::Behaviour& host) : _host(host) {}
    ~EngineAudioSamplerUnit() override;

    // Throws engine::ArgumentException for a missing asset or an unreadable file; the samples
    // entered before it stay loaded. Clips are cached by id for the unit's life: a known id
    // given another path keeps its first clip.
    void Load(const SamplerConfiguration& configuration, LoadingCompletion completion) override;
    // Start, Stop and GetTotalTime of an id not loaded throw engine::Exception.
    void Start(const std::string& sampleId) override;
    // Starts at once: the engine's sources start at a block's edge, and a wait would be a frame's.
    void StartAfter(const std::string& sampleId, float delaySeconds) override;
    void Stop(const std::string& sampleId) override;
    float GetTotalTime(const std::string& sampleId) override;
    void StopAll() override;

private:
    TrackedSource& SourceOf(const std::string& sampleId);
    void StopLoaded(const std::string& sampleId, TrackedSource& source);
    engine::Routine StopAtEnd(std::string sampleId, float seconds);
    void Enter(const std::string& sampleId, std::shared_ptr<engine::audio::AudioClip> clip);

    engine::Behaviour& _host;
    std::map<std::string, std::unique_ptr<TrackedSource>> _loaded;
    std::map<std::string, std::shared_ptr<engine::audio::AudioClip>> _clipCache;
    std::map<std::string, engine::RoutineHandle> _pendingStops;
    engine::RoutineHandle _loading;
};

}  // namespace Orvix::Audio::Internal::EngineAudio
