#pragma once
// Base fixture: an engine on the manual clock, its own folders and a log capture.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/testing/TestFolders.h"

namespace engine::testing {

class EngineTest : public ::testing::Test {
protected:
    TestFolders folders;
    LogCapture log;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    void Frame(double seconds = 1.0 / 60.0) { engine->Step(seconds); }
    void Frames(int n, double seconds = 1.0 / 60.0) { engine->StepFrames(n, seconds); }

    // For work that waits on real I/O (loopback HTTP, worker threads): runs frames of the given
    // length, sleeping a little between them, until done() holds or the real-time limit passes.
    bool PumpUntil(const std::function<bool()>& done, double realSecondsLimit = 10.0,
                   double frameSeconds = 1.0 / 60.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSecondsLimit);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame(frameSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

}  // namespace engine::testing
