/*
 * Turns each haptic request into a short text and keeps it in a list instead of playing it. The
 * request methods all go through Record, which logs the text and appends it under the lock that
 * Requests and ClearRequests also take.
 */
#include "platform/os/HapticFeedback.h"

#include <cstdio>

#include "engine/core/Log.h"

namespace platform::os {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_requests;

void Record(std::string request) {
    engine::Log::Debug("[Haptics] " + request);
    std::lock_guard lock(g_mutex);
    g_requests.push_back(std::move(request));
}

std::string Format(const char* f, double a, double b, double c = 0) {
    // Unused trailing arguments are ignored by snprintf, so "Update" can pass two values. With %g
    // a float 0.4 prints as 0.4, without the digits that widening to double brings out.
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}
}  // namespace

bool HapticFeedback::HapticsSupported() {
    return false;
}
void HapticFeedback::Haptic(HapticType type) {
    Record("Haptic " + std::to_string(static_cast<int>(type)));
}
void HapticFeedback::ContinuousHaptic(float intensity, float sharpness, float duration, HapticType) {
    Record(Format("Continuous %g %g %g", intensity, sharpness, duration));
}
void HapticFeedback::UpdateContinuousHaptic(float intensity, float sharpness) {
    Record(Format("Update %g %g", intensity, sharpness));
}
void HapticFeedback::StopContinuousHaptic() {
    Record("Stop");
}

std::vector<std::string> HapticFeedback::Requests() {
    std::lock_guard lock(g_mutex);
    return g_requests;
}

void HapticFeedback::ClearRequests() {
    std::lock_guard lock(g_mutex);
    g_requests.clear();
}

}  // namespace platform::os
