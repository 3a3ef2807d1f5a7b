#include "engine/host/HostLoop.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include "engine/core/Engine.h"

namespace engine {

namespace {
std::atomic<bool> g_signalled{false};
void OnSignal(int) {
    g_signalled = true;
}
}  // namespace

bool HostLoop::Signalled() {
    return g_signalled;
}

void HostLoop::InstallSignalHandlers() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

HostLoop::HostLoop(Engine& engine, const HostOptions& options)
    : engine_(engine), options_(options), start_(std::chrono::steady_clock::now()), next_(start_) {
    if (engine_.manualClock()) manualStart_ = engine_.manualClock()->Now();
}

double HostLoop::Elapsed() const {
    if (engine_.manualClock()) return engine_.manualClock()->Now() - manualStart_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool HostLoop::Ending() const {
    return engine_.quitRequested() || g_signalled || (options_.maxFrames && frames_ >= *options_.maxFrames) ||
           (options_.quitAfterSeconds && Elapsed() >= *options_.quitAfterSeconds);
}

bool HostLoop::Continue() {
    if (engine_.quitRequested()) return false;
    if (Ending()) {
        engine_.Quit();
        return false;
    }
    return true;
}

void HostLoop::Frame() {
    const int fps = engine_.targetFrameRate > 0 ? engine_.targetFrameRate : 60;
    if (engine_.manualClock())
        engine_.Step(1.0 / fps);
    else
        engine_.RunFrame();
    ++frames_;
}

void HostLoop::Pace(const InputWait& wait) {
    // No wait for a frame that will not come: the host ends right after its last frame.
    if (Ending()) return;
    using clock = std::chrono::steady_clock;
    if (engine_.manualClock()) {
        if (wait && wait(clock::now())) ++inputFrames_;
        return;
    }
    const int fps = engine_.targetFrameRate > 0 ? engine_.targetFrameRate : 60;
    next_ += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto now = clock::now();
    if (next_ < now) next_ = now;  // running late: do not try to catch up in a burst
    if (engine_.wakesForWork()) {
        WaitForWork(wait);
        return;
    }
    if (!wait) {
        std::this_thread::sleep_until(next_);
        return;
    }
    if (wait(next_)) {
        // The press's frame runs now; the next one comes a whole period after it.
        ++inputFrames_;
        next_ = clock::now();
    }
}

void HostLoop::WaitForWork(const InputWait& wait) {
    using clock = std::chrono::steady_clock;
    // Not every source of work can wake the wait (an answer on a socket only shows when asked):
    // it is looked at again after each slice.
    constexpr auto kSlice = std::chrono::milliseconds(1);
    for (;;) {
        if (engine_.WorkPending()) {
            ++workFrames_;
            next_ = clock::now();
            return;
        }
        const auto now = clock::now();
        if (now >= next_) return;
        const auto until = std::min(next_, now + kSlice);
        if (!wait) {
            engine_.mainThread().WaitForPost(until);
        } else if (wait(until)) {
            ++inputFrames_;
            next_ = clock::now();
            return;
        }
    }
}

bool HostLoop::ScreenshotDue() {
    if (screenshotTaken_ || !options_.screenshotPath || Elapsed() < options_.screenshotAfterSeconds)
        return false;
    screenshotTaken_ = true;
    return true;
}

}  // namespace engine
