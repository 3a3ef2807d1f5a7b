#pragma once
// Base fixture: an engine on the manual clock, its own folders and a log capture.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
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
};

}  // namespace engine::testing
