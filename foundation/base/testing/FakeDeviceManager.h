/*
 * Serves device facts from plain public fields, so a test can change them between calls, while the
 * device type, country name, editor flag, runtime and version are constants. Setting `country` to
 * another code therefore leaves GetDeviceCountryName at "France".
 */
#pragma once
// Device facts fixed by the test.
#include "foundation/base/DeviceManager.h"

namespace Orvix::Kit::BaseKit::Devices::testing {

struct FakeDeviceManager : DeviceManager {
    DeviceTarget target = DeviceTarget::Android;
    bool development = true;
    std::string country = "FR";
    std::string lang = "fr";
    ScreenRatio ratio = ScreenRatio::ratio_16_9;
    ScreenQuality quality = ScreenQuality::Good;

    std::string GetDeviceType() const override { return "Linux test device"; }
    std::string GetDeviceCountryCode() const override { return country; }
    std::string GetLangCode() const override { return lang; }
    std::string GetDeviceCountryName() const override { return "France"; }
    bool IsEditor() const override { return false; }
    ScreenRatio GetScreenRatio() const override { return ratio; }
    bool IsDevelopmentBuild() const override { return development; }
    // Independent of `target`: a test that sets another target still gets the Android runtime
    // here, so the two can differ.
    RuntimeType GetRuntimeType() const override { return RuntimeType::Android; }
    DeviceTarget GetDeviceTarget() const override { return target; }
    std::string GetDeviceVersion() const override { return "14"; }
    ScreenQuality ReadScreenQuality() const override { return quality; }
};

}  // namespace Orvix::Kit::BaseKit::Devices::testing
