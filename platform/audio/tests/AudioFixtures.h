#pragma once
// Media for the audio tests and benchmarks, made from code at run time.
#include <string>

#include "platform/audio/AudioBuffer.h"

namespace platform::audio::fixtures {

// A stereo sine (the right channel at half the amplitude, so channel swaps show).
AudioBufferPtr Sine(double seconds, double hz, float amplitude = 0.5f);
// Every frame holds (left, right): sums of constants are exact in float.
AudioBufferPtr Constant(std::size_t frames, float left, float right);

// Encodes a sine into `path`; the codec follows the extension (".opus", ".mp3", ".aac").
// Throws std::runtime_error when the encoder fails.
std::string WriteSine(const std::string& path, double seconds, double hz = 440.0);
std::string WriteBuffer(const std::string& path, const AudioBuffer& buffer);
// A copy of `source` cut to `fraction` of its length.
std::string WriteTruncated(const std::string& source, const std::string& path, double fraction = 0.5);
std::string WriteText(const std::string& path, const std::string& text);

}  // namespace platform::audio::fixtures
