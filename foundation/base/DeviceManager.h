/*
 * Defines the read-only interface for device facts, the enumerations its answers use and a text
 * form for each of them. Callers hold the abstract class, so the platform's way of getting the
 * facts stays out of their code.
 */
#pragma once
// Device and build facts that screens and services ask about: model, locale, screen shape and
// density, target platform and runtime, development build.
#include <string>
#include <string_view>

namespace Orvix::Kit::BaseKit {

// The numbers do not follow the shape: 4:3 is the squarest yet sits in the middle, so compare
// members by name, not by size.
enum class ScreenRatio { ratio_16_9 = 0, ratio_4_3 = 1, ratio_18_9 = 2 };
enum class ScreenQuality { Poor = 0, Average = 1, Good = 2 };
enum class RuntimeType { Android = 0, Ios = 1, Editor = 2, NotSupported = 3 };

std::string_view ToString(ScreenRatio ratio);
std::string_view ToString(ScreenQuality quality);
std::string_view ToString(RuntimeType runtime);

}  // namespace Orvix::Kit::BaseKit

namespace Orvix::Kit::BaseKit::Devices {

// Without an Editor member NotSupported is 2 here but 3 in RuntimeType, so a cast between the two
// would mix them up.
enum class DeviceTarget { Android = 0, Ios = 1, NotSupported = 2 };

std::string_view ToString(DeviceTarget target);

class DeviceManager {
public:
    // Owners may delete an implementation through this base, as the unique_ptr from DeviceModule
    // does.
    virtual ~DeviceManager() = default;
    virtual std::string GetDeviceType() const = 0;
    virtual std::string GetDeviceCountryCode() const = 0;
    virtual std::string GetLangCode() const = 0;
    virtual std::string GetDeviceCountryName() const = 0;
    virtual bool IsEditor() const = 0;
    virtual ScreenRatio GetScreenRatio() const = 0;
    virtual bool IsDevelopmentBuild() const = 0;
    virtual RuntimeType GetRuntimeType() const = 0;
    virtual DeviceTarget GetDeviceTarget() const = 0;
    virtual std::string GetDeviceVersion() const = 0;
    virtual ScreenQuality ReadScreenQuality() const = 0;
};

}  // namespace Orvix::Kit::BaseKit::Devices
