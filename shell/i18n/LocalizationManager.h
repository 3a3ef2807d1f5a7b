#pragma once
// The string table of the app's language: loaded once at start from the resource
// "i18n/<lower-case code>" (JSON {"items": [{"key": ..., "value": ...}]}), with English as
// fallback, and the key itself when neither has it.
//
// A missing resource falls back to English with a warning; a damaged one (not JSON, wrong shape)
// does the same with one error. Items that are not two texts, and repeated keys (the first one
// stays), are reported once per resource.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/SystemLanguage.h"

namespace StompwellScripts::i18n {

class TranslatableElement;

class LocalizationManager {
public:
    using Language = platform::android::SystemLanguage;

    // Longest mode, where the resource "i18n/debug_longest" exists, serves its texts for every
    // language (a layout check).
    static void LoadLanguageFile(Language language, bool isLongestMode);
    // The text of key in the loaded language, else in English, else key. Throws a general
    // exception "LocalizationManager : No language loaded !" before the first load.
    static std::string GetLocalizedValue(std::string_view key);
    // The text of key for a count, "{0}" replaced by the count: the variant key + "_one" where
    // the loaded language says the count is singular (1; 0 and 1 in French and Portuguese) and
    // the variant exists, else key's own text; the loaded language's table first, then English.
    static std::string GetLocalizedCount(std::string_view key, long long count);
    // Loads, then re-translates every registered element in registration order.
    static void ChangeLanguage(Language language, bool isLongestMode);

    static void AddElement(TranslatableElement* element);
    static void RemoveElement(TranslatableElement* element);

    // "French", "English", "DebugLongest"; empty until a resource has been loaded.
    static const std::string& LoadedLanguage();
    // Forgets everything, as at process start.
    static void Reset();

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    enum class ReadResult { Loaded, Missing, Damaged };
    static ReadResult ReadItems(const std::string& resource, Table& into);
    static ReadResult ReadFlat(const std::string& resource, Table& into);

    static inline Table _localizedText;
    static inline Table _defaultLocalizedText;
    static inline std::vector<TranslatableElement*> _translatableElements;
    static inline std::string _loadedLanguage;
    static inline bool _loadAttempted = false;
};

// The key's text in the loaded language; the key itself before a language is loaded.
std::string Text(std::string_view key);
// The key's text for the count, as GetLocalizedCount gives it; before a language is loaded, the key
// with the count for "{0}".
std::string Text(std::string_view key, long long count);
// The text with each "{i}" replaced by the i-th argument.
std::string Format(std::string text, const std::vector<std::string>& arguments);

}  // namespace StompwellScripts::i18n
