/*
 * Answers device questions from two sources: the model and country handed to the constructor, and
 * the platform, asked through DeviceFacts or the Java bridge. Screen answers take the current
 * figures and pass them to static rules, which need no device and can be tried on given numbers.
 * The version number alone is kept after its first reading.
 */
#include "foundation/base/DeviceManagerImpl.h"

#include "foundation/base/LocalizationUtils.h"
#include "platform/android/DeviceFacts.h"
#include "platform/android/JavaBridge.h"

namespace Orvix::Kit::BaseKit {

std::string_view ToString(ScreenRatio ratio) {
    switch (ratio) {
        case ScreenRatio::ratio_16_9:
            return "ratio_16_9";
        case ScreenRatio::ratio_4_3:
            return "ratio_4_3";
        case ScreenRatio::ratio_18_9:
            return "ratio_18_9";
    }
    // Reached only by a value cast from outside the enumeration, which gives empty text rather
    // than an error.
    return "";
}

std::string_view ToString(ScreenQuality quality) {
    switch (quality) {
        case ScreenQuality::Poor:
            return "Poor";
        case ScreenQuality::Average:
            return "Average";
        case ScreenQuality::Good:
            return "Good";
    }
    return "";
}

std::string_view ToString(RuntimeType runtime) {
    switch (runtime) {
        case RuntimeType::Android:
            return "Android";
        case RuntimeType::Ios:
            return "Ios";
        case RuntimeType::Editor:
            return "Editor";
        case RuntimeType::NotSupported:
            return "NotSupported";
    }
    return "";
}

}  // namespace Orvix::Kit::BaseKit

namespace Orvix::Kit::BaseKit::Devices {

using platform::android::DeviceFacts;

std::string_view ToString(DeviceTarget target) {
    switch (target) {
        case DeviceTarget::Android:
            return "Android";
        case DeviceTarget::Ios:
            return "Ios";
        case DeviceTarget::NotSupported:
            return "NotSupported";
    }
    return "";
}

DeviceManagerImpl::DeviceManagerImpl(std::string deviceType, std::string deviceCountry)
    : _deviceType(std::move(deviceType)), _deviceCountry(std::move(deviceCountry)) {}

std::string DeviceManagerImpl::GetLangCode() const {
    std::string code = Utils::LocalizationUtils::GetISOCodeFromSystemLanguage();
    // With no country the language code stands alone, "pt" for example, without a trailing hyphen.
    if (!_deviceCountry.empty()) code += "-" + _deviceCountry;
    return code;
}

std::string DeviceManagerImpl::GetDeviceCountryName() const {
    if (auto name = DeviceFacts::EnglishRegionName(_deviceCountry)) return *name;
    // Without region data the name of "US" is still known.
    return DeviceFacts::EnglishRegionName("US").value_or("United States");
}

ScreenRatio DeviceManagerImpl::RatioOf(float width, float height) {
    // One precision throughout, so that exactly 1.7 and 1.9 land where the thresholds say.
    float r = width / height;
    // Portrait is turned to landscape first, so both orientations give one answer: 1080 by 1920 is
    // 0.56, becomes 1.78 and lands in 16:9. By the same limits 2048 by 1536 (1.33) is 4:3 and 2400
    // by 1080 (2.22) is 18:9.
    if (r < 1.0f) r = height / width;
    if (r < 1.7f) return ScreenRatio::ratio_4_3;
    if (r < 1.9f) return ScreenRatio::ratio_16_9;
    return ScreenRatio::ratio_18_9;
}

// Both limits are exclusive: exactly 400 is still Average and exactly 200 is still Poor.
ScreenQuality DeviceManagerImpl::QualityOf(float dpi) {
    if (dpi > 400.0f) return ScreenQuality::Good;
    if (dpi > 200.0f) return ScreenQuality::Average;
    return ScreenQuality::Poor;
}

ScreenRatio DeviceManagerImpl::GetScreenRatio() const {
    const auto screen = DeviceFacts::Screen();
    return RatioOf(static_cast<float>(screen.width), static_cast<float>(screen.height));
}

bool DeviceManagerImpl::IsLandscape() const {
    const auto screen = DeviceFacts::Screen();
    // Dividing as floats keeps the fraction: 1920 by 1080 gives 1.78, where whole-number division
    // would give 1 and fail the test. A square screen does not count as landscape.
    return static_cast<float>(screen.width) / static_cast<float>(screen.height) > 1.0f;
}

ScreenQuality DeviceManagerImpl::ReadScreenQuality() const {
    return QualityOf(DeviceFacts::Screen().dpi);
}

bool DeviceManagerImpl::IsDevelopmentBuild() const {
    return DeviceFacts::IsDevelopmentBuild();
}

// Asked for every analytics event; the platform's version does not change while the app runs.
std::string DeviceManagerImpl::GetDeviceVersion() const {
    // Empty text marks "not read yet", which works because a printed number is never empty. If the
    // bridge throws, the field stays empty and the next call tries again.
    if (_deviceVersion.empty()) _deviceVersion = std::to_string(GetAndroidSDKInt());
    return _deviceVersion;
}

int DeviceManagerImpl::GetAndroidSDKInt() {
    // The dollar sign is Java's binary name for the nested class VERSION inside Build.
    return platform::android::JavaClass("android.os.Build$VERSION").GetStatic<std::int32_t>("SDK_INT");
}

}  // namespace Orvix::Kit::BaseKit::Devices
