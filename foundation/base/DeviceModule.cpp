/*
 * Builds the device manager from two facts read at that moment, the model and the default locale's
 * country. A later locale change therefore does not reach a manager that already exists.
 */
#include "foundation/base/DeviceModule.h"

#include <algorithm>
#include <cctype>

#include "foundation/base/DeviceManagerImpl.h"
#include "platform/android/DeviceFacts.h"
#include "platform/android/JavaBridge.h"

namespace Orvix::Kit::BaseKit::Devices {

namespace {
std::string DefaultLocaleCountry() {
    using platform::android::JavaClass;
    using platform::android::JavaObject;
    JavaObject locale = JavaClass("java.util.Locale").CallStatic<JavaObject>("getDefault");
    if (!locale) return {};
    std::string country = locale.Call<std::string>("getCountry");
    // Country codes are compared exactly elsewhere, as with "CN" for the China distribution, so
    // their case must be uniform. The lambda takes unsigned char because toupper is undefined for
    // negative values.
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return country;
}
}  // namespace

std::unique_ptr<DeviceManager> DeviceModule::ProvideDeviceManager() const {
    return std::make_unique<DeviceManagerImpl>(platform::android::DeviceFacts::Model(),
                                               DefaultLocaleCountry());
}

}  // namespace Orvix::Kit::BaseKit::Devices
