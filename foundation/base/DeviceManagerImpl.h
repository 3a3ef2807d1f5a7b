#pragma once
// The Android build's device facts. Model and country are fixed when it is built; screen,
// density and system language are read from the platform at every call.
#include <string>

#include "foundation/base/DeviceManager.h"

namespace Orvix::Kit::BaseKit::Devices {

class DeviceManagerImpl : public DeviceManager {
public:
    DeviceManagerImpl(std::string deviceType, std::string deviceCountry);

    std::string GetDeviceType() const override { return _deviceType; }
    std::string GetDeviceCountryCode() const override { return _deviceCountry; }
    // The system language's code, followed by "-" and the country when there is one ("pt-BR").
    std::string GetLangCode() const override;
    // The English name of the country's region; that of "US" when the country is empty or unknown.
    std::string GetDeviceCountryName() const override;
    bool IsEditor() const override { return false; }
    ScreenRatio GetScreenRatio() const override;
    bool IsDevelopmentBuild() const override;
    RuntimeType GetRuntimeType() const override { return RuntimeType::Android; }
    DeviceTarget GetDeviceTarget() const override { return DeviceTarget::Android; }
    std::string GetDeviceVersion() const override;
    ScreenQuality ReadScreenQuality() const override;

    bool IsLandscape() const;
    // "SDK_INT" of "android.os.Build$VERSION" through the Java bridge; its failures pass on.
    static int GetAndroidSDKInt();

    // The rules, on given figures.
    static ScreenRatio RatioOf(float width, float height);
    static ScreenQuality QualityOf(float dpi);

private:
    std::string _deviceType;
    std::string _deviceCountry;
    mutable std::string _deviceVersion;  // read once
};

}  // namespace Orvix::Kit::BaseKit::Devices
