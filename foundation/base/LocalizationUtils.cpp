#include "foundation/base/LocalizationUtils.h"

#include <algorithm>
#include <cctype>

#include "platform/android/DeviceFacts.h"

namespace Orvix::Kit::BaseKit::Utils {

std::string LocalizationUtils::GetISOCodeForLanguage(platform::android::SystemLanguage lang) {
    // The platform's code without its region, in lower case: both Chinese scripts give "zh".
    std::string code = platform::android::LanguageCode(lang);
    code.erase(std::min(code.find('_'), code.size()));
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return code;
}

std::string LocalizationUtils::GetISOCodeFromSystemLanguage() {
    return GetISOCodeForLanguage(platform::android::DeviceFacts::Language());
}

}  // namespace Orvix::Kit::BaseKit::Utils
