/*
 * Passes haptic requests on to HapticFeedback only while the runtime is iOS and the user's switch
 * is on. The constructor reads both conditions: the platform is then fixed for the object's life,
 * while SetEnabled can still change the switch, in memory and in PlayerPrefs together. The
 * parameters left unnamed in the request methods have no effect.
 */
#include "shell/settings/HapticsManager.h"

#include "engine/io/PlayerPrefs.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Haptics {

using Orvix::Kit::BaseKit::RuntimeType;
using Orvix::Kit::BaseKit::Devices::DeviceTarget;
using platform::os::HapticFeedback;

HapticsManager::HapticsManager(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager)
    : _deviceManager(deviceManager) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(_deviceManager);
    _isIos = _deviceManager->GetRuntimeType() == RuntimeType::Ios;
    // A missing key reads as 1, so haptics start switched on; a stored 0, 2 or -1 reads as off.
    _enabled = engine::io::PlayerPrefs::GetInt(_playerPrefsHapticsEnabledKey, 1) == 1;
}

void HapticsManager::Haptic(HapticType type, bool, bool, engine::Behaviour*, int) {
    if (Acts()) HapticFeedback::Haptic(type);
}

void HapticsManager::ContinuousHaptic(float intensity, float sharpness, float duration,
                                      HapticType fallbackOldiOS, engine::Behaviour*, bool, int, bool, bool) {
    if (Acts()) HapticFeedback::ContinuousHaptic(intensity, sharpness, duration, fallbackOldiOS);
}

void HapticsManager::UpdateContinuousHaptic(float intensity, float sharpness, bool, int, bool) {
    if (Acts()) HapticFeedback::UpdateContinuousHaptic(intensity, sharpness);
}

void HapticsManager::StopContinuousHaptic(bool) {
    if (Acts()) HapticFeedback::StopContinuousHaptic();
}

bool HapticsManager::AreHapticsExpected() const {
    // Leaves the user's switch out, so this can be true while requests are being dropped.
    return _deviceManager->GetDeviceTarget() == DeviceTarget::Ios && HapticFeedback::HapticsSupported();
}

void HapticsManager::SetEnabled(bool enabled) {
    _enabled = enabled;
    engine::io::PlayerPrefs::SetInt(_playerPrefsHapticsEnabledKey, enabled ? 1 : 0);
}

}  // namespace StompwellScripts::Haptics
