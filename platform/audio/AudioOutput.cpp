#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace platform::audio {

namespace {

const engine::Logger kLog("AudioOutput");

int SaneBufferFrames(int frames) { return std::clamp(frames, 32, 8192); }

class NullOutput final : public AudioOutput {
public:
    NullOutput(Mixer& mixer, int bufferFrames)
        : mixer_(mixer), frames_(SaneBufferFrames(bufferFrames)),
          block_(static_cast<std::size_t>(frames_) * kChannels), thread_([this] { Run(); }) {}
    ~NullOutput() override {
        stop_.store(true);
        thread_.join();
    }
    std::string Name() const override { return "null"; }
    int BufferFrames() const override { return frames_; }

private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
            static_cast<double>(frames_) / kSampleRate));
        auto next = Clock::now();
        while (!stop_.load(std::memory_order_relaxed)) {
            mixer_.Render(block_.data(), frames_);
            next += period;
            // After a long stall, carry on from now instead of racing to catch up.
            if (Clock::now() > next + 10 * period) next = Clock::now();
            std::this_thread::sleep_until(next);
        }
    }

    Mixer& mixer_;
    int frames_;
    std::vector<float> block_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class SdlOutput final : public AudioOutput {
public:
    SdlOutput(SDL_AudioDeviceID device, int frames, std::string driver)
        : device_(device), frames_(frames), driver_(std::move(driver)) {}
    ~SdlOutput() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::string Name() const override { return "sdl:" + driver_; }
    int BufferFrames() const override { return frames_; }

    static void Callback(void* user, Uint8* stream, int bytes) {
        auto* mixer = static_cast<Mixer*>(user);
        mixer->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * kChannels));
    }

private:
    SDL_AudioDeviceID device_;
    int frames_;
    std::string driver_;
};

}  // namespace

OutputConfig OutputConfigFromEnvironment(OutputConfig defaults) {
    if (const char* kind = std::getenv("ORVIX_AUDIO_OUTPUT"); kind != nullptr && *kind != '\0') {
        const std::string value(kind);
        if (value == "sdl") defaults.kind = OutputKind::Sdl;
        else if (value == "null") defaults.kind = OutputKind::Null;
        else if (value == "offline") defaults.kind = OutputKind::Offline;
        else kLog.Warning("ORVIX_AUDIO_OUTPUT=\"" + value + "\" is not sdl, null or offline; ignored");
    }
    if (const char* frames = std::getenv("ORVIX_AUDIO_BUFFER_FRAMES"); frames != nullptr && *frames != '\0') {
        char* end = nullptr;
        const long value = std::strtol(frames, &end, 10);
        if (end != nullptr && *end == '\0' && value >= 32 && value <= 8192)
            defaults.bufferFrames = static_cast<int>(value);
        else
            kLog.Warning(std::string("ORVIX_AUDIO_BUFFER_FRAMES=\"") + frames + "\" is not a frame count from 32 to 8192; ignored");
    }
    return defaults;
}

std::unique_ptr<AudioOutput> OpenNullOutput(Mixer& mixer, int bufferFrames) {
    return std::make_unique<NullOutput>(mixer, bufferFrames);
}

std::unique_ptr<AudioOutput> OpenSdlOutput(Mixer& mixer, int bufferFrames, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = static_cast<Uint16>(SaneBufferFrames(bufferFrames));
    want.callback = &SdlOutput::Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the card wants another format, so the mixer always
    // sees 48 kHz stereo float.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    auto output = std::make_unique<SdlOutput>(device, have.samples, driver != nullptr ? driver : "unknown");
    SDL_PauseAudioDevice(device, 0);
    return output;
}

std::unique_ptr<AudioOutput> OpenOutput(const OutputConfig& config, Mixer& mixer) {
    switch (config.kind) {
        case OutputKind::Offline:
            return nullptr;
        case OutputKind::Null:
            return OpenNullOutput(mixer, config.bufferFrames);
        case OutputKind::Sdl: {
            std::string error;
            if (auto output = OpenSdlOutput(mixer, config.bufferFrames, error)) return output;
            kLog.Warning("No sound card (" + error + "); playing on the null device");
            return OpenNullOutput(mixer, config.bufferFrames);
        }
    }
    return nullptr;
}

}  // namespace platform::audio
