#pragma once
// Encoding stereo float at the mixing rate into a file through libavcodec and libavformat.
// The recorder uses it for AAC in ADTS; tests and benchmarks use it to make their media.
#include <atomic>
#include <functional>
#include <string>

#include "platform/audio/AudioBuffer.h"

namespace platform::audio {

enum class EncodeError {
    None,
    CreateOutputFile,  // the output (or its temporary file beside it) cannot be created
    ReadInputFile,     // the recorded input cannot be read
    Codec,             // the codec or the muxer refused or failed
    Unknown,
};

struct EncodeOutcome {
    EncodeError error = EncodeError::None;
    std::string message;
    long frames = 0;  // input frames encoded
    bool Ok() const { return error == EncodeError::None; }
};

struct EncodeSettings {
    std::string container = "adts";  // libavformat muxer name
    std::string codec = "aac";       // libavcodec encoder name
    int bitRate = 128000;
};

// Fills `interleaved` with up to `maxFrames` frames; returns how many, 0 at the end, -1 on a read
// error.
using PcmSource = std::function<long(float* interleaved, int maxFrames)>;
using EncodeProgress = std::function<void(double fraction)>;

// Writes to a temporary file beside `outPath` and renames it into place only on success, so a
// failed encode leaves no partial file. `totalFrames` drives the progress (0 when unknown).
EncodeOutcome EncodeStream(const PcmSource& source, long totalFrames, const std::string& outPath,
                           const EncodeSettings& settings = {}, const EncodeProgress& progress = {},
                           const std::atomic<bool>* cancel = nullptr);

EncodeOutcome EncodeBuffer(const AudioBuffer& buffer, const std::string& outPath,
                           const EncodeSettings& settings = {});

// The input is raw interleaved float32 stereo, as the recorder writes it.
EncodeOutcome EncodePcmFile(const std::string& pcmPath, const std::string& outPath,
                            const EncodeSettings& settings = {}, const EncodeProgress& progress = {},
                            const std::atomic<bool>* cancel = nullptr);

}  // namespace platform::audio
