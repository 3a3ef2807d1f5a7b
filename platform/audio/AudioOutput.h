#pragma once
// Output devices that pull blocks from the mixer: SDL2 audio for the sound card, and a null
// device that renders at the real-time pace on its own thread when there is no card.
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"

namespace platform::audio {

enum class OutputKind {
    Sdl,      // the sound card; falls back to Null with a warning when SDL cannot open one
    Null,     // real-time pacing without a card
    Offline,  // no device: the caller renders
};

struct OutputConfig {
    OutputKind kind = OutputKind::Sdl;
    int bufferFrames = 256;
};

// Reads overrides from the environment: ORVIX_AUDIO_OUTPUT ("sdl", "null" or "offline") and
// ORVIX_AUDIO_BUFFER_FRAMES (32 to 8192). A value that does not parse is logged and ignored.
OutputConfig OutputConfigFromEnvironment(OutputConfig defaults = {});

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual std::string Name() const = 0;
    virtual int BufferFrames() const = 0;
};

// Starts rendering `mixer` at once; the mixer must outlive the output. Null for Offline.
std::unique_ptr<AudioOutput> OpenOutput(const OutputConfig& config, Mixer& mixer);
std::unique_ptr<AudioOutput> OpenNullOutput(Mixer& mixer, int bufferFrames);
// Null when SDL has no device to give; the reason is in `error`.
std::unique_ptr<AudioOutput> OpenSdlOutput(Mixer& mixer, int bufferFrames, std::string& error);

}  // namespace platform::audio
