#pragma once
// The loop both hosts share: frames paced at the engine's target frame rate on the real clock
// (or stepped one frame at a time on a manual clock, for tests), ended by the engine's quit, a
// signal, a frame count or a deadline, with the screenshot taken after its delay.
#include <chrono>
#include <functional>

#include "engine/host/HostOptions.h"

namespace engine {

class Engine;

class HostLoop {
public:
    HostLoop(Engine& engine, const HostOptions& options);

    // False once the loop should end (quitting the engine when the host decided it).
    bool Continue();
    // Runs one frame of the engine.
    void Frame();
    // How a host wakes for input: waits until `deadline` at the latest, handing on the window
    // system's events as they come, and answers true as soon as one is a pointer-down or a key
    // press. A deadline already past only takes what is pending.
    using InputWait = std::function<bool(std::chrono::steady_clock::time_point deadline)>;

    // Waits for the next frame's time (nothing on a manual clock, nor once the loop is ending).
    // With `wait`, a press ends the wait so that its frame runs at once, and the frames after it
    // are paced from then; on a manual clock `wait` only takes what is pending. While the engine
    // wakes for work, work pending ends the wait the same way (a post to the main thread at once).
    void Pace(const InputWait& wait = {});
    // Seconds since the loop started, on the engine's clock when it is manual.
    double Elapsed() const;
    // True once, on the first frame at or after the screenshot delay.
    bool ScreenshotDue();

    long frames() const { return frames_; }
    // Frames run at once for a press instead of at their tick.
    long inputFrames() const { return inputFrames_; }
    // Frames run before their tick for work pending while the engine wakes for it.
    long workFrames() const { return workFrames_; }
    // Raised by SIGINT and SIGTERM once InstallSignalHandlers ran.
    static bool Signalled();
    static void InstallSignalHandlers();

private:
    // The engine quit or the loop reached its end; Continue will answer false.
    bool Ending() const;
    // Until the next frame's time or work pending, whichever comes first.
    void WaitForWork(const InputWait& wait);

    Engine& engine_;
    const HostOptions& options_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point next_;
    double manualStart_ = 0.0;
    long frames_ = 0;
    long inputFrames_ = 0;
    long workFrames_ = 0;
    bool screenshotTaken_ = false;
};

}  // namespace engine
