#pragma once
// The single gate to haptic feedback. It acts only on iOS with the user's switch on; this app
// reports itself as Android, so every request is dropped, as on the phones it was made for.
#include "engine/core/Component.h"
#include "foundation/base/DeviceManager.h"
#include "platform/os/HapticFeedback.h"

namespace StompwellScripts::Haptics {

using platform::os::HapticType;

class HapticsManager {
public:
    static constexpr const char* _playerPrefsHapticsEnabledKey = "HapticsEnabled";

    // The device manager must outlive this one.
    explicit HapticsManager(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);

    void Haptic(HapticType type, bool defaultToRegularVibrate = false, bool alsoRumble = false,
                engine::Behaviour* coroutineSupport = nullptr, int controllerID = -1);
    void ContinuousHaptic(float intensity, float sharpness, float duration, HapticType fallbackOldiOS,
                          engine::Behaviour* coroutineSupport, bool alsoRumble = false, int controllerID = -1,
                          bool threaded = false, bool fullIntensity = true);
    void UpdateContinuousHaptic(float intensity, float sharpness, bool alsoRumble = false,
                                int controllerID = -1, bool threaded = false);
    void StopContinuousHaptic(bool alsoRumble = false);

    bool AreHapticsExpected() const;
    bool AreHapticsEnabled() const { return _enabled; }
    // Sets the switch and stores 1 or 0 at once.
    void SetEnabled(bool enabled);

private:
    bool Acts() const { return _isIos && _enabled; }

    const Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    bool _isIos;
    bool _enabled;
};

}  // namespace StompwellScripts::Haptics
