#pragma once
// The records of a take: a saved performance (immutable; a rename makes a new object), a take
// stopped but not yet saved with its captured pad hits, and the two stored forms.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pad/samples/PadSample.h"

namespace StompwellScripts::Performances {

using Sample::PadSample;

class Performance {
public:
    Performance(std::string id, std::string samplePackId, std::string displayName, std::string audioFilePath,
                std::int64_t creationTimestamp, std::int32_t duration)
        : _id(std::move(id)),
          _samplePackId(std::move(samplePackId)),
          _displayName(std::move(displayName)),
          _audioFilePath(std::move(audioFilePath)),
          _creationTimestamp(creationTimestamp),
          _duration(duration) {}

    const std::string& GetId() const { return _id; }
    const std::string& GetSamplePackId() const { return _samplePackId; }
    const std::string& GetDisplayName() const { return _displayName; }
    const std::string& GetAudioFilePath() const { return _audioFilePath; }
    std::int64_t GetCreationTimestamp() const { return _creationTimestamp; }
    std::int32_t GetDuration() const { return _duration; }

private:
    std::string _id;
    std::string _samplePackId;
    std::string _displayName;
    std::string _audioFilePath;
    std::int64_t _creationTimestamp;
    std::int32_t _duration;
};

// Performances are compared by object: a renamed one is another object.
using PerformancePtr = std::shared_ptr<const Performance>;

// One moment of a take: the pad samples heard at that time since the start, in the order heard.
// The samples belong to the pack data, which lives as long as the sample service.
class SamplesTimeStep {
public:
    SamplesTimeStep(float time, std::vector<PadSample*> samples)
        : _time(time), _samples(std::move(samples)) {}
    float GetTime() const { return _time; }
    std::vector<PadSample*> GetSamples() const { return _samples; }

private:
    float _time;
    std::vector<PadSample*> _samples;
};

class PendingPerformance {
public:
    PendingPerformance(std::string id, std::string samplePackId, std::string defaultName,
                       std::int32_t duration, std::vector<SamplesTimeStep> recordedSteps)
        : _id(std::move(id)),
          _samplePackId(std::move(samplePackId)),
          _displayName(std::move(defaultName)),
          _duration(duration),
          _recordedSteps(std::move(recordedSteps)) {}

    const std::string& GetId() const { return _id; }
    const std::string& GetSamplePackId() const { return _samplePackId; }
    std::int32_t GetDuration() const { return _duration; }
    const std::string& GetDisplayName() const { return _displayName; }
    // Throws engine::Exception "The display name cannot be empty." for "".
    void SetDisplayName(const std::string& newName);
    std::vector<SamplesTimeStep> GetSteps() const { return _recordedSteps; }

private:
    std::string _id;
    std::string _samplePackId;
    std::string _displayName;
    std::int32_t _duration;
    std::vector<SamplesTimeStep> _recordedSteps;
};

struct RawCatalogPerformances {
    std::vector<std::string> availablePerformancesIds;
};

struct RawPerformance {
    std::string id;
    std::string samplePackId;
    std::string displayName;
    std::int64_t creationTimestamp = 0;
    std::int32_t duration = 0;
};

}  // namespace StompwellScripts::Performances
