#pragma once
// The frame clock of the running engine, read the way the engine's scripts read it.
#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0.0;  // scaled seconds since start
    double unscaledTime = 0.0;
    double deltaTime = 0.0;  // scaled seconds of the current frame
    double unscaledDeltaTime = 0.0;
    double realtimeSinceStartup = 0.0;
    double timeScale = 1.0;
    double maximumDeltaTime = 1.0 / 3.0;
    std::uint64_t frameCount = 0;
};

class Time {
public:
    static float time();
    static float unscaledTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static double timeAsDouble();
    static double realtimeSinceStartupAsDouble();
    static float timeScale();
    static void SetTimeScale(float scale);
    static std::uint64_t frameCount();
};

}  // namespace engine
