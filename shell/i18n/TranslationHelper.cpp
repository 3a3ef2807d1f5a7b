/*
 * Gives the resource code of a language and renumbers placeholders in translated format strings.
 * The two repairs are independent: one numbers by position between pieces of text, the other
 * rewrites only the "x/y" form. Neither touches a text that lacks its pattern.
 */
#include "shell/i18n/TranslationHelper.h"

#include <vector>

#include "platform/android/DeviceFacts.h"

namespace StompwellScripts::i18n {

namespace {
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Steps over the inserted text, so a replacement that contains the searched string is not
        // matched again.
        pos += to.size();
    }
    return text;
}
}  // namespace

std::string TranslationHelper::GetISOCodeForLanguage(platform::android::SystemLanguage lang) {
    return platform::android::LanguageCode(lang);
}

std::string TranslationHelper::GetISOCodeFromSystemLanguage() {
    return GetISOCodeForLanguage(platform::android::DeviceFacts::Language());
}

std::string TranslationHelper::FixTranslationStringWithFormatArtifact(std::string_view text) {
    constexpr std::string_view placeholder = "{0}";
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    while (true) {
        const std::size_t next = text.find(placeholder, pos);
        const std::string_view piece =
            text.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
        if (!piece.empty()) pieces.push_back(piece);
        if (next == std::string_view::npos) break;
        pos = next + placeholder.size();
    }
    if (pieces.size() < 3) return std::string(text);
    std::string out = std::string(pieces[0]) + "{0}";
    // The placeholder after piece i gets number i: "a", "b", "c", "d" become "a{0}b{1}c{2}d", with
    // none after the last piece.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        out += pieces[i];
        if (i + 1 < pieces.size()) out += "{" + std::to_string(i) + "}";
    }
    return out;
}

// The tight form is replaced first; its result holds "{1}", so the second pass leaves it alone.
std::string LokalizeUtils::FixLokalizeParameters(std::string_view toFix) {
    return ReplaceAll(ReplaceAll(std::string(toFix), "{0}/{0}", "{0} / {1}"), "{0} / {0}", "{0} / {1}");
}

}  // namespace StompwellScripts::i18n
