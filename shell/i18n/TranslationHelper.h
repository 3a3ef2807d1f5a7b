#pragma once
// Language codes of the localisation resources, and the repair of placeholders that translation
// tools leave in format strings.
#include <string>
#include <string_view>

#include "platform/android/SystemLanguage.h"

namespace StompwellScripts::i18n {

class TranslationHelper {
public:
    // Upper-case codes: "FR", "IW" for Hebrew, "ZH_CN" and "ZH_TW"; "EN" for Unknown and beyond.
    static std::string GetISOCodeForLanguage(platform::android::SystemLanguage lang);
    static std::string GetISOCodeFromSystemLanguage();

    // Numbers repeated "{0}" placeholders in order: "a{0}b{0}c" gives "a{0}b{1}c". Empty pieces
    // are dropped first, so a text with fewer than three non-empty pieces is returned unchanged.
    static std::string FixTranslationStringWithFormatArtifact(std::string_view textWithArtifacts);
};

class LokalizeUtils {
public:
    // "{0}/{0}" and "{0} / {0}" become "{0} / {1}".
    static std::string FixLokalizeParameters(std::string_view toFix);
};

}  // namespace StompwellScripts::i18n
