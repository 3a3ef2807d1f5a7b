#pragma once
// Output devices that pull blocks from the mixer: SDL2 audio for the sound card, and a null
// device that renders at the real-time pace on its own thread when there is no card.
#include <chrono>
#include <cstdint>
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

// What a sound-card output needs of its driver; SDL2 is the app's, tests use a fake.
class CardDriver {
public:
    virtual ~CardDriver() = default;
    // Opens a device that renders `mixer` from its own thread and starts it; 0 with `error`
    // when there is none. `frames` is the wished buffer size and becomes the granted one.
    virtual std::uint32_t Open(Mixer& mixer, int& frames, std::string& error) = 0;
    // True once the device is gone (unplugged, or its sound server went away).
    virtual bool Lost(std::uint32_t device) = 0;
    // Returns once the device no longer calls into the mixer.
    virtual void Close(std::uint32_t device) = 0;
    virtual std::string Name() = 0;
};

// A sound card watched every `poll`: when its device is lost, it is opened again; when that
// fails, the null device takes over with one warning, and the card is tried again every
// `retry` until it is back. One thread renders the mixer at any time. Null, with `error`, when
// the card cannot be opened at the start.
std::unique_ptr<AudioOutput> OpenCardOutput(Mixer& mixer, int bufferFrames,
                                            std::unique_ptr<CardDriver> driver, std::string& error,
                                            std::chrono::milliseconds poll = std::chrono::milliseconds(250),
                                            std::chrono::milliseconds retry = std::chrono::seconds(2));

// Starts rendering `mixer` at once; the mixer must outlive the output. Null for Offline.
std::unique_ptr<AudioOutput> OpenOutput(const OutputConfig& config, Mixer& mixer);
std::unique_ptr<AudioOutput> OpenNullOutput(Mixer& mixer, int bufferFrames);
// Null when SDL has no device to give; the reason is in `error`. A lost device is reopened, as
// OpenCardOutput says.
std::unique_ptr<AudioOutput> OpenSdlOutput(Mixer& mixer, int bufferFrames, std::string& error);

}  // namespace platform::audio
