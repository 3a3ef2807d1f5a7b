#pragma once
// One pad's sample. Pad samples have no value equality: the pack data loader makes each once
// and everything else refers to those objects.
#include <string>

#include "pad/samples/ISample.h"
#include "pad/samples/SampleGroup.h"

namespace StompwellScripts::Sample {

class PadSample final : public ISample {
public:
    static constexpr int PadsPerDeck = 12;

    PadSample(SampleGroup group, std::string fileName, int position, float duration,
              bool shouldStopOtherSampleWithinSameGroup)
        : Group(group),
          _fileName(std::move(fileName)),
          ShouldStopOtherSampleWithinSameGroup(shouldStopOtherSampleWithinSameGroup),
          Position(position),
          Duration(duration) {}
    PadSample(const PadSample&) = delete;
    PadSample& operator=(const PadSample&) = delete;

    const std::string& FileName() const override { return _fileName; }
    const std::string& FullPath() const override { return _fullPath; }
    // The pack's samples folder + "/" + file name + ".opus".
    void SetFullPath(const std::string& samplePackId);

    bool IsDeckB() const { return Position >= PadsPerDeck; }
    int PadIndexInDeck() const { return Position % PadsPerDeck; }

    const SampleGroup Group;

private:
    std::string _fileName;
    std::string _fullPath;

public:
    const bool ShouldStopOtherSampleWithinSameGroup;
    const int Position;
    const float Duration;
};

// One built-in sound: its sampler id and its asset name.
class ApplicationSample final : public ISample {
public:
    ApplicationSample(std::string id, std::string filepath)
        : _id(std::move(id)), _filepath(std::move(filepath)) {}
    const std::string& FileName() const override { return _id; }
    const std::string& FullPath() const override { return _filepath; }

private:
    std::string _id;
    std::string _filepath;
};

}  // namespace StompwellScripts::Sample
