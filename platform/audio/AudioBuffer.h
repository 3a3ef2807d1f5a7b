#pragma once
// Decoded audio as the mixer plays it: interleaved stereo float at the mixing rate.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 2;

struct AudioBuffer {
    std::vector<float> samples;  // frames * kChannels values, left then right
    std::size_t Frames() const { return samples.size() / kChannels; }
    double Seconds() const { return static_cast<double>(Frames()) / kSampleRate; }
};

using AudioBufferPtr = std::shared_ptr<const AudioBuffer>;

}  // namespace platform::audio
