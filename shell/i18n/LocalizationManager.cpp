/*
 * Loads key-to-text tables from JSON resources and answers a lookup from the current language,
 * then from English, then with the key itself. LoadLanguageFile fills both tables, and
 * ChangeLanguage reloads them before it has the registered elements translate themselves. The free
 * Text functions wrap the lookups for callers that may run before any load. All this state is
 * static and has no lock, so calls belong on one thread.
 */
#include "shell/i18n/LocalizationManager.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/Assets.h"
#include "shell/i18n/TranslatableElement.h"
#include "shell/i18n/TranslationHelper.h"

namespace StompwellScripts::i18n {

namespace {
const engine::Logger logger("LocalizationManager");

std::string Lower(std::string s) {
    // The parameter is unsigned because std::tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string ResourceOf(platform::android::SystemLanguage language) {
    return "i18n/" + Lower(TranslationHelper::GetISOCodeForLanguage(language));
}
}  // namespace

// Adds to the given table, so callers pass an empty one. Missing and Damaged return before
// anything is inserted. Bad items are skipped and counted, and the result is still Loaded, even if
// no item was usable.
LocalizationManager::ReadResult LocalizationManager::ReadItems(const std::string& resource, Table& into) {
    auto text = engine::io::Resources::LoadText(resource);
    if (!text) return ReadResult::Missing;
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        logger.Error(resource + " is damaged (syntax error at byte " + std::to_string(e.byte) +
                     "); it is not used");
        return ReadResult::Damaged;
    }
    if (!json.is_object() || !json.contains("items") || !json["items"].is_array()) {
        logger.Error(resource + " is damaged (no \"items\" array); it is not used");
        return ReadResult::Damaged;
    }
    int badItems = 0;
    int repeated = 0;
    for (const auto& item : json["items"]) {
        if (!item.is_object() || !item.contains("key") || !item.contains("value") ||
            !item["key"].is_string() || !item["value"].is_string()) {
            ++badItems;
            continue;
        }
        // try_emplace leaves an existing entry alone: "a" = "x" followed by "a" = "y" keeps "x"
        // and counts one repeat.
        if (!into.try_emplace(item["key"].get<std::string>(), item["value"].get<std::string>()).second)
            ++repeated;
    }
    if (badItems > 0)
        logger.Error(resource + ": " + std::to_string(badItems) +
                     " items without a text key and value skipped");
    if (repeated > 0)
        logger.Error(resource + ": " + std::to_string(repeated) +
                     " repeated keys; the first text of each is kept");
    return ReadResult::Loaded;
}

LocalizationManager::ReadResult LocalizationManager::ReadFlat(const std::string& resource, Table& into) {
    auto text = engine::io::Resources::LoadText(resource);
    if (!text) return ReadResult::Missing;
    try {
        auto json = nlohmann::json::parse(*text);
        if (!json.is_object()) throw std::runtime_error("not an object");
        // Filled aside and moved over at the end, so a damaged file leaves the caller's table as
        // it was. Values that are not text are skipped without a log.
        Table table;
        for (const auto& [key, value] : json.items())
            if (value.is_string()) table.emplace(key, value.get<std::string>());
        into = std::move(table);
        return ReadResult::Loaded;
    } catch (const std::exception&) {
        logger.Error(resource + " is damaged; it is not used");
        return ReadResult::Damaged;
    }
}

void LocalizationManager::LoadLanguageFile(Language language, bool isLongestMode) {
    // Set before anything can fail: from here on lookups fall back to the key and no longer throw.
    _loadAttempted = true;
    _localizedText.clear();
    _defaultLocalizedText.clear();

    if (isLongestMode) {
        Table longest;
        if (ReadFlat("i18n/debug_longest", longest) == ReadResult::Loaded) {
            _loadedLanguage = "DebugLongest";
            // Both tables get the same texts, so a key missing here shows as itself and not as
            // English. If the file cannot be used, the normal load below goes ahead.
            _localizedText = longest;
            _defaultLocalizedText = std::move(longest);
            return;
        }
    }

    const std::string resource = ResourceOf(language);
    const ReadResult read = ReadItems(resource, _localizedText);
    if (read != ReadResult::Loaded) {
        _localizedText.clear();
        if (language == Language::English) {
            if (read == ReadResult::Missing) logger.Warning("Cannot find file!");
            return;
        }
        // Damage has already been logged by ReadItems, so only a missing file is reported here.
        if (read == ReadResult::Missing) logger.Warning("Cannot find file! Using English");
        // Goes one level deep at most, since the English call returns in its own branch above. If
        // French is missing, the loaded language becomes English.
        LoadLanguageFile(Language::English, false);
        return;
    }

    _loadedLanguage = platform::android::ToString(language);
    if (language == Language::English) {
        // English is its own fallback, which saves a second read.
        _defaultLocalizedText = _localizedText;
        return;
    }
    if (ReadItems("i18n/en", _defaultLocalizedText) == ReadResult::Missing)
        logger.Warning("Cannot find the English file: no fallback texts");
}

std::string LocalizationManager::GetLocalizedValue(std::string_view key) {
    // A load whose resources were all missing or damaged has been reported; the keys stand in.
    if (!_loadAttempted) throw engine::Exception("LocalizationManager : No language loaded !");
    if (auto it = _localizedText.find(key); it != _localizedText.end()) return it->second;
    if (auto it = _defaultLocalizedText.find(key); it != _defaultLocalizedText.end()) return it->second;
    return std::string(key);
}

// For key "beats" and count 1 this tries "beats_one", then "beats", in the current language, and
// only then the same two in English. A plain text in the right language therefore wins over an
// English singular.
std::string LocalizationManager::GetLocalizedCount(std::string_view key, long long count) {
    if (!_loadAttempted) throw engine::Exception("LocalizationManager : No language loaded !");
    // These two languages use the singular for zero as well, so 0 picks the "_one" text there and
    // the plain text elsewhere.
    const bool zeroIsOne = _loadedLanguage == "French" || _loadedLanguage == "Portuguese";
    const bool singular = count == 1 || (zeroIsOne && count == 0);
    const std::string one = std::string(key) + "_one";
    auto pick = [&](const Table& table) -> const std::string* {
        if (auto it = table.find(singular ? std::string_view(one) : key); it != table.end())
            return &it->second;
        if (auto it = table.find(key); it != table.end()) return &it->second;
        return nullptr;
    };
    const std::string* text = pick(_localizedText);
    if (!text) text = pick(_defaultLocalizedText);
    std::string out = text ? *text : std::string(key);
    const std::string number = std::to_string(count);
    // The search resumes behind the inserted number: "{0} / {0}" with 12 becomes "12 / 12". The 3
    // is the length of the placeholder.
    for (std::size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + number.size()))
        out.replace(at, 3, number);
    return out;
}

void LocalizationManager::ChangeLanguage(Language language, bool isLongestMode) {
    LoadLanguageFile(language, isLongestMode);
    // A copy: translating may register or unregister elements.
    const auto elements = _translatableElements;
    // Looked up again before each call because an earlier Translate may have removed the element,
    // and its pointer may no longer be valid. Elements added meanwhile are not visited in this
    // pass.
    for (auto* element : elements)
        if (std::find(_translatableElements.begin(), _translatableElements.end(), element) !=
            _translatableElements.end())
            element->Translate();
}

// Null and repeated elements are ignored, so each is translated once per change. The list holds
// raw pointers and owns nothing; an element must be removed before it is destroyed.
void LocalizationManager::AddElement(TranslatableElement* element) {
    if (!element) return;
    if (std::find(_translatableElements.begin(), _translatableElements.end(), element) ==
        _translatableElements.end())
        _translatableElements.push_back(element);
}

void LocalizationManager::RemoveElement(TranslatableElement* element) {
    std::erase(_translatableElements, element);
}

const std::string& LocalizationManager::LoadedLanguage() {
    return _loadedLanguage;
}

// Returns the key while no language has loaded, where GetLocalizedValue would throw if no load had
// been tried.
std::string Text(std::string_view key) {
    if (LocalizationManager::LoadedLanguage().empty()) return std::string(key);
    return LocalizationManager::GetLocalizedValue(key);
}

std::string Text(std::string_view key, long long count) {
    if (LocalizationManager::LoadedLanguage().empty())
        return Format(std::string(key), {std::to_string(count)});
    return LocalizationManager::GetLocalizedCount(key, count);
}

std::string Format(std::string text, const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        // Continuing behind the inserted argument keeps one that contains its own placeholder from
        // being replaced forever. Placeholders without an argument stay in the text.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + arguments[i].size()))
            text.replace(at, placeholder.size(), arguments[i]);
    }
    return text;
}

// Also forgets the registered elements, which have to be added again. Lookups throw until the next
// load.
void LocalizationManager::Reset() {
    _localizedText.clear();
    _defaultLocalizedText.clear();
    _translatableElements.clear();
    _loadedLanguage.clear();
    _loadAttempted = false;
}

}  // namespace StompwellScripts::i18n
