#include "engine/host/HeadlessHost.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/core/Engine.h"

namespace engine {

namespace {
std::atomic<bool> g_signalled{false};
void OnSignal(int) { g_signalled = true; }
}  // namespace

void HeadlessHost::InstallSignalHandlers() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

long HeadlessHost::Run(const Options& options) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto next = start;
    long frames = 0;
    while (!engine_.quitRequested()) {
        if (g_signalled) {
            engine_.Quit();
            break;
        }
        if (options.quitAfterSeconds &&
            std::chrono::duration<double>(clock::now() - start).count() >= *options.quitAfterSeconds) {
            engine_.Quit();
            break;
        }
        engine_.RunFrame();
        ++frames;
        const int fps = engine_.targetFrameRate > 0 ? engine_.targetFrameRate : 60;
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
        const auto now = clock::now();
        if (next < now) next = now;  // running late: do not try to catch up in a burst
        std::this_thread::sleep_until(next);
    }
    return frames;
}

}  // namespace engine
