#pragma once
// File decoders. ".opus" goes through opusfile; everything else (".mp3", ".aac", ...) through
// libavformat and libavcodec, converted by libswresample. All give 48 kHz stereo float.
#include <atomic>
#include <string>

#include "platform/audio/AudioBuffer.h"

namespace platform::audio {

struct DecodeResult {
    AudioBufferPtr buffer;  // null on failure
    std::string error;      // why it failed, naming the file
    bool Ok() const { return buffer != nullptr; }
};

// Decodes a whole file. A missing, truncated, empty or non-audio file gives an error, never a
// partial buffer. `cancel`, when given, ends the decode early with an error.
DecodeResult DecodeFile(const std::string& path, const std::atomic<bool>* cancel = nullptr);

DecodeResult DecodeOpusFile(const std::string& path, const std::atomic<bool>* cancel = nullptr);
DecodeResult DecodeMediaFile(const std::string& path, const std::atomic<bool>* cancel = nullptr);

}  // namespace platform::audio
