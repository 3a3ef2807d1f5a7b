#pragma once
// The platform's haptic feedback service. A desktop has no vibration motor: requests are
// recorded (and traced at debug level) so the app's haptics rules can be seen and tested.
#include <mutex>
#include <string>
#include <vector>

namespace platform::os {

enum class HapticType {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9
};

class HapticFeedback {
public:
    static bool HapticsSupported();
    static void Haptic(HapticType type);
    static void ContinuousHaptic(float intensity, float sharpness, float duration, HapticType fallbackOldiOS);
    static void UpdateContinuousHaptic(float intensity, float sharpness);
    static void StopContinuousHaptic();

    // What was asked so far, one text per request ("Haptic 6", "Continuous 0.4 0.4 10", ...).
    static std::vector<std::string> Requests();
    static void ClearRequests();
};

}  // namespace platform::os
