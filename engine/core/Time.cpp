/*
 * Each read goes to the current engine's TimeState, which is kept in double; the float getters
 * narrow it on the way out.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
const TimeState& T() {
    return Engine::Current().time();
}
}  // namespace

float Time::time() {
    return static_cast<float>(T().time);
}
float Time::unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::deltaTime() {
    return static_cast<float>(T().deltaTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(T().unscaledDeltaTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(T().realtimeSinceStartup);
}
double Time::timeAsDouble() {
    // Keeps what a float loses as time grows: from 131072 s on, neighbouring floats are 1/64 s
    // apart.
    return T().time;
}
double Time::realtimeSinceStartupAsDouble() {
    return T().realtimeSinceStartup;
}
float Time::timeScale() {
    return static_cast<float>(T().timeScale);
}
void Time::SetTimeScale(float scale) {
    // A negative scale is stored as 0, so SetTimeScale(-2) makes timeScale() return 0.
    Engine::Current().mutableTime().timeScale = scale < 0 ? 0 : scale;
}
std::uint64_t Time::frameCount() {
    return T().frameCount;
}

}  // namespace engine
