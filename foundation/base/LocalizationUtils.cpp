#include "foundation/base/LocalizationUtils.h"

#include "platform/android/DeviceFacts.h"

namespace Orvix::Kit::BaseKit::Utils {

std::string LocalizationUtils::GetISOCodeForLanguage(platform::android::SystemLanguage lang) {
    static const char* const codes[] = {"af", "ar", "eu", "by", "bg", "ca", "zh", "cs", "da", "nl", "en",
                                        "et", "fo", "fi", "fr", "de", "el", "iw", "hu", "is", "in", "it",
                                        "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "sh", "sk",
                                        "sl", "es", "sv", "th", "tr", "uk", "vi", "zh", "zh"};
    const auto v = static_cast<int>(lang);
    if (v < 0 || v > 41) return "en";
    return codes[v];
}

std::string LocalizationUtils::GetISOCodeFromSystemLanguage() {
    return GetISOCodeForLanguage(platform::android::DeviceFacts::Language());
}

}  // namespace Orvix::Kit::BaseKit::Utils
