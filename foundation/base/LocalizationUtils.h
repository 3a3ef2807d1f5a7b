#pragma once
// The two-letter code of a system language, as the device facts report it.
#include <string>

#include "platform/android/SystemLanguage.h"

namespace Orvix::Kit::BaseKit::Utils {

class LocalizationUtils {
public:
    // "by" for Belarusian, "iw" for Hebrew and "in" for Indonesian, as the platform's codes have
    // it; every value outside 0 to 41 gives "en".
    static std::string GetISOCodeForLanguage(platform::android::SystemLanguage lang);
    static std::string GetISOCodeFromSystemLanguage();
};

}  // namespace Orvix::Kit::BaseKit::Utils
