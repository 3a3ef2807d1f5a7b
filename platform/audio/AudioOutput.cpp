/*
 * Moves mixed audio from the mixer to a sound card through SDL, or to a null output that renders
 * at real-time pace and drops the result. A card output runs a watch thread that polls the device,
 * reopens it when it is lost, and falls back to the null output until the card opens again. The
 * mixer is held by reference and rendered from other threads, so it must outlive the output. The
 * environment can override the output kind and the buffer size before anything is opened.
 */
#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace platform::audio {

namespace {

const engine::Logger kLog("AudioOutput");

// Keeps a frame count within 32 to 8192, so 10 becomes 32 and 100000 becomes 8192. The upper bound
// also keeps the cast to Uint16 in the SDL driver from cutting the value.
int SaneBufferFrames(int frames) {
    return std::clamp(frames, 32, 8192);
}

class NullOutput final : public AudioOutput {
public:
    NullOutput(Mixer& mixer, int bufferFrames)
        : mixer_(mixer),
          frames_(SaneBufferFrames(bufferFrames)),
          block_(static_cast<std::size_t>(frames_) * kChannels),
          thread_([this] { Run(); }) {}
    ~NullOutput() override {
        // The thread looks at the flag once per block, so the join can wait for about one period:
        // 8192 frames are some 171 ms.
        stop_.store(true);
        thread_.join();
    }
    std::string Name() const override { return "null"; }
    int BufferFrames() const override { return frames_; }

private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        // The time one block lasts at the mixing rate: 480 frames at 48000 Hz are 10 ms.
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(frames_) / kSampleRate));
        auto next = Clock::now();
        while (!stop_.load(std::memory_order_relaxed)) {
            mixer_.Render(block_.data(), frames_);
            // The deadline moves on from the previous deadline and not from the current time, so
            // the time spent rendering does not add up to a drift.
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
    // Declared last because it starts running in the constructor, and Run uses the members above,
    // which must be initialised by then.
    std::thread thread_;
};

// SDL2's default device. A lost device reads as stopped (SDL keeps calling back into nothing).
// Each open holds its own reference to SDL's audio subsystem, so a reopen after the sound server
// restarted starts the backend afresh.
class SdlDriver final : public CardDriver {
public:
    // Takes the wanted frame count in frames and replaces it with the one the device was opened
    // with. Returns 0 with the reason in error if it fails, having given back the subsystem
    // reference it took.
    std::uint32_t Open(Mixer& mixer, int& frames, std::string& error) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return 0;
        }
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = kChannels;
        want.samples = static_cast<Uint16>(SaneBufferFrames(frames));
        want.callback = &Callback;
        want.userdata = &mixer;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts if the card wants another format, so the mixer always
        // sees 48 kHz stereo float.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return 0;
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        driver_ = driver != nullptr ? driver : "unknown";
        frames = have.samples;
        // SDL opens a device paused, so callbacks into the mixer start here.
        SDL_PauseAudioDevice(device, 0);
        return device;
    }
    bool Lost(std::uint32_t device) override { return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; }
    void Close(std::uint32_t device) override {
        // The device is closed first, while this open still holds its reference to the subsystem.
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::string Name() override { return "sdl:" + driver_; }

private:
    static void Callback(void* user, Uint8* stream, int bytes) {
        auto* mixer = static_cast<Mixer*>(user);
        // SDL counts in bytes and the mixer in frames. A stereo float frame takes 8 bytes, so 4096
        // bytes are 512 frames.
        mixer->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * kChannels));
    }
    std::string driver_;
};

// Takes over a device that is already open. The mutex guards what Name and BufferFrames report and
// the stop flag, and the slow driver calls are made without it so that those two are not held up.
class CardOutput final : public AudioOutput {
public:
    CardOutput(Mixer& mixer, int frames, std::unique_ptr<CardDriver> driver, std::uint32_t device,
               std::chrono::milliseconds poll, std::chrono::milliseconds retry)
        : mixer_(mixer),
          wished_(frames),
          frames_(frames),
          driver_(std::move(driver)),
          device_(device),
          name_(driver_->Name()),
          poll_(poll),
          retry_(retry),
          watch_([this] { Watch(); }) {}
    ~CardOutput() override {
        {
            // The flag is set under the lock so that the watch thread cannot miss the wake-up
            // between testing it and going to sleep.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // Once the watch thread has ended nothing else changes the device or the null renderer, so
        // both can be released without the lock.
        watch_.join();
        if (device_ != 0) driver_->Close(device_);
        null_.reset();
    }
    std::string Name() const override {
        std::lock_guard lock(mutex_);
        return name_;
    }
    int BufferFrames() const override {
        std::lock_guard lock(mutex_);
        return frames_;
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            // A playing card is checked at the poll interval, and a missing one is tried again at
            // the retry interval. The predicate ends the wait early on shutdown.
            wake_.wait_for(lock, device_ != 0 ? poll_ : retry_, [this] { return stop_; });
            if (stop_) return;
            // Check takes the same mutex through Name, Reopen and SetNull, and the mutex is not
            // recursive, so holding it here would deadlock.
            lock.unlock();
            Check();
            lock.lock();
        }
    }

    // Runs on the watch thread only, which alone changes the device and the null renderer.
    void Check() {
        if (device_ != 0) {
            if (!driver_->Lost(device_)) return;
            // The lost device is closed before anything else is opened, so its callback cannot
            // render the mixer beside the new output.
            driver_->Close(device_);
            device_ = 0;
            std::string error;
            if (Reopen(error)) {
                kLog.Warning("The audio device was lost; reopened " + Name());
                return;
            }
            SetNull(OpenNullOutput(mixer_, wished_));
            kLog.Warning("The audio device was lost and cannot be reopened (" + error +
                         "); playing on the null device");
            return;
        }
        // On the null device: back to the card once it opens again. The null renderer has
        // stopped before the card is opened, since an opened card renders at once: one thread
        // renders the mixer at any time. A refused open starts a null renderer again.
        std::string error;
        // The renderer is moved out under the lock but destroyed after it is released, so waiting
        // for its thread does not block Name or BufferFrames.
        TakeNull().reset();
        if (Reopen(error)) {
            kLog.Info("The audio device is back: " + Name());
            return;
        }
        SetNull(nullptr);
    }

    // On failure the device, frame count and name stay as they were, and the caller has to start a
    // null renderer.
    bool Reopen(std::string& error) {
        int frames = wished_;
        const std::uint32_t device = driver_->Open(mixer_, frames, error);
        if (device == 0) return false;
        std::lock_guard lock(mutex_);
        device_ = device;
        frames_ = frames;
        name_ = driver_->Name();
        return true;
    }
    std::unique_ptr<AudioOutput> TakeNull() {
        std::lock_guard lock(mutex_);
        return std::move(null_);
    }
    // An empty pointer asks for a new null renderer. The reported name and frame count change
    // together with it under one lock.
    void SetNull(std::unique_ptr<AudioOutput> null) {
        std::lock_guard lock(mutex_);
        if (!null) null = OpenNullOutput(mixer_, wished_);
        frames_ = null->BufferFrames();
        name_ = null->Name();
        null_ = std::move(null);
    }

    Mixer& mixer_;
    // The frame count the driver returned at the first open, not the one the caller asked for.
    // Later opens and null renderers start from it.
    const int wished_;
    int frames_;
    std::unique_ptr<CardDriver> driver_;
    std::uint32_t device_;  // 0 while the null device plays
    std::unique_ptr<AudioOutput> null_;
    std::string name_;
    const std::chrono::milliseconds poll_;
    const std::chrono::milliseconds retry_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watch_;
};

}  // namespace

// An unset or empty variable leaves its default in place. A bad value is logged and skipped, and
// the other variable still applies.
OutputConfig OutputConfigFromEnvironment(OutputConfig defaults) {
    if (const char* kind = std::getenv("ORVIX_AUDIO_OUTPUT"); kind != nullptr && *kind != '\0') {
        const std::string value(kind);
        if (value == "sdl")
            defaults.kind = OutputKind::Sdl;
        else if (value == "null")
            defaults.kind = OutputKind::Null;
        else if (value == "offline")
            defaults.kind = OutputKind::Offline;
        else
            kLog.Warning("ORVIX_AUDIO_OUTPUT=\"" + value + "\" is not sdl, null or offline; ignored");
    }
    if (const char* frames = std::getenv("ORVIX_AUDIO_BUFFER_FRAMES"); frames != nullptr && *frames != '\0') {
        char* end = nullptr;
        const long value = std::strtol(frames, &end, 10);
        // The whole text must be a number, so 512 is taken and 512x is refused. A number too large
        // for long comes back as its limit and fails the range check.
        if (end != nullptr && *end == '\0' && value >= 32 && value <= 8192)
            defaults.bufferFrames = static_cast<int>(value);
        else
            kLog.Warning(std::string("ORVIX_AUDIO_BUFFER_FRAMES=\"") + frames +
                         "\" is not a frame count from 32 to 8192; ignored");
    }
    return defaults;
}

std::unique_ptr<AudioOutput> OpenNullOutput(Mixer& mixer, int bufferFrames) {
    return std::make_unique<NullOutput>(mixer, bufferFrames);
}

// Returns null with the driver's reason in error if the first open fails. No watch thread exists
// then, so nothing tries again.
std::unique_ptr<AudioOutput> OpenCardOutput(Mixer& mixer, int bufferFrames,
                                            std::unique_ptr<CardDriver> driver, std::string& error,
                                            std::chrono::milliseconds poll, std::chrono::milliseconds retry) {
    int frames = SaneBufferFrames(bufferFrames);
    const std::uint32_t device = driver->Open(mixer, frames, error);
    if (device == 0) return nullptr;
    return std::make_unique<CardOutput>(mixer, frames, std::move(driver), device, poll, retry);
}

std::unique_ptr<AudioOutput> OpenSdlOutput(Mixer& mixer, int bufferFrames, std::string& error) {
    return OpenCardOutput(mixer, bufferFrames, std::make_unique<SdlDriver>(), error);
}

// Returns null for offline, where no thread renders the mixer, so callers must expect an empty
// pointer.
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
            // This is a plain null output without a watch thread, so a card that appears later is
            // not picked up.
            return OpenNullOutput(mixer, config.bufferFrames);
        }
    }
    return nullptr;
}

}  // namespace platform::audio
