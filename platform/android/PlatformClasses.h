#pragma once
// The platform's own Java classes, answered from this machine through DeviceFacts:
//   "android.os.Build$VERSION"  static int SDK_INT
//   "android.os.Build"          static String MODEL
//   "java.util.Locale"          Locale(String, String), static getDefault(), getCountry(),
//                               getLanguage(), getDisplayCountry(), toString()
// They are registered before the first class lookup; RegisterPlatformClasses() registers them
// again (after a test replaced one).
#include <string>

#include "platform/android/JavaBridge.h"

namespace platform::android {

class LocaleObject : public ObjectBase {
public:
    LocaleObject(std::string language, std::string country);
    std::string getLanguage() const { return language_; }
    std::string getCountry() const { return country_; }
    std::string getDisplayCountry() const;
    std::string toString() const;

private:
    std::string language_;
    std::string country_;
};

void RegisterPlatformClasses();

}  // namespace platform::android
