/*
 * Answers questions about the device: model, screen, locale, fonts, memory and names of regions. A
 * value put in by a setter comes first, then what the host tells or a fixed default. The values
 * sit in one State behind one mutex, and Reset takes the set ones away again. Language and country
 * are worked out from the locale string, which Split cuts into its parts. The functions at the end
 * turn a language into its code or name by its place in a table.
 */
#include "platform/android/DeviceFacts.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

#ifndef ORVIX_DEVELOPMENT_BUILD
// A build counts as a development build unless it defines this as 0.
#define ORVIX_DEVELOPMENT_BUILD 1
#endif

namespace platform::android {

namespace {

// The JSON list of countries from the iso-codes package, read unless SetRegionDataFile names
// another.
constexpr const char* kRegionDataFile = "/usr/share/iso-codes/json/iso_3166-1.json";

// An empty optional means that nothing was set and the getter falls back. The mutex guards all the
// other fields.
struct State {
    std::mutex mutex;
    std::function<ScreenMetrics()> screen;
    std::optional<std::string> model;
    std::optional<std::string> locale;
    std::optional<int> sdkInt;
    std::optional<std::vector<std::string>> fonts;
    std::optional<std::string> regionFile;
    std::optional<int> systemMemory;
    std::optional<int> graphicsMemory;
    // Region names are loaded once per data file.
    std::string loadedRegionFile;
    // Two-letter code to English name, with the codes in capitals as the lookup asks for them.
    std::map<std::string, std::string> regions;
    // Also true after a load that failed, so an unreadable data file is tried and logged once and
    // not at each lookup.
    bool regionsLoaded = false;
};

// Made on first use, so it is ready even when another static object asks for a fact while the
// program starts.
State& S() {
    static State s;
    return s;
}

// The reverse search ends on the last character that is no space, and base() points just behind
// it, so " ab " becomes "ab". Text of spaces alone is emptied by the first erase. The character
// goes in as unsigned because isspace is undefined for negative values.
std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Tries the product name from the firmware, then the host's name, then settles for "Linux", so the
// result is never empty.
std::string MachineModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string line;
    if (in && std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty()) return line;
    }
    // One byte less than the buffer is offered, so the zeros it was filled with end a name that
    // was cut off.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return host;
    return "Linux";
}

// The order is the one POSIX gives these variables, with LC_ALL over the rest. One that is set but
// empty counts as not set, and with none the result is empty, which LanguageFromLocale reads as
// English.
std::string EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}

// "pt_BR.UTF-8@euro" gives language "pt", territory "BR", modifier "euro".
struct LocaleParts {
    std::string language;
    std::string territory;
    std::string modifier;
};

// The modifier is cut off first, because it stands behind the encoding and would be lost with it.
// Dashes then become underscores, so "pt-BR" and "pt_BR" give the same parts.
LocaleParts Split(std::string_view locale) {
    LocaleParts p;
    std::string s(locale);
    if (auto at = s.find('@'); at != std::string::npos) {
        p.modifier = Lower(s.substr(at + 1));
        s.erase(at);
    }
    if (auto dot = s.find('.'); dot != std::string::npos) s.erase(dot);
    std::replace(s.begin(), s.end(), '-', '_');
    auto us = s.find('_');
    // Without an underscore the position is npos and substr takes the whole string, so "fr" is all
    // language. The territory keeps its case, and callers raise it before comparing.
    p.language = Lower(s.substr(0, us));
    if (us != std::string::npos) p.territory = s.substr(us + 1);
    // "C.UTF-8" has lost its encoding by now and is "c" here. It names no language, so the field
    // is left empty.
    if (p.language == "c" || p.language == "posix") p.language.clear();
    return p;
}

// The caller holds the mutex. The table counts as loaded before the data file is opened, which
// keeps a bad path from being read again each time.
void LoadRegions(State& s, const std::string& file) {
    s.regions.clear();
    s.regionsLoaded = true;
    s.loadedRegionFile = file;
    std::ifstream in(file);
    if (!in) {
        engine::Log::Warning("[DeviceFacts] region data not found: " + file);
        return;
    }
    try {
        auto json = nlohmann::json::parse(in);
        for (const auto& entry : json.at("3166-1")) {
            if (!entry.contains("alpha_2")) continue;
            // The common name is preferred to the formal one. An entry with neither throws and
            // ends the whole load.
            const auto& name = entry.contains("common_name") ? entry["common_name"] : entry.at("name");
            s.regions[entry["alpha_2"].get<std::string>()] = name.get<std::string>();
        }
    } catch (const std::exception& e) {
        // Drops the entries read before the error, so the table is either complete or empty.
        s.regions.clear();
        engine::Log::Error("[DeviceFacts] region data unreadable: " + file + ": " + e.what());
    }
}

}  // namespace

std::string DeviceFacts::Model() {
    {
        // The lock covers only the set value. The host's model is read once, on the first call
        // without one, and kept, and a model set later still wins.
        std::lock_guard lock(S().mutex);
        if (S().model) return *S().model;
    }
    static const std::string machine = MachineModel();
    return machine;
}

ScreenMetrics DeviceFacts::Screen() {
    std::function<ScreenMetrics()> source;
    {
        // The source is copied under the lock and called after it is released. A source that
        // itself asks for a fact would otherwise wait forever on a mutex its own thread holds.
        std::lock_guard lock(S().mutex);
        source = S().screen;
    }
    return source ? source() : ScreenMetrics{};
}

// Without a set locale the environment is read anew on each call, so a change in it shows at once.
std::string DeviceFacts::Locale() {
    std::lock_guard lock(S().mutex);
    return S().locale ? *S().locale : EnvironmentLocale();
}

SystemLanguage DeviceFacts::Language() {
    return LanguageFromLocale(Locale());
}
std::string DeviceFacts::LocaleLanguage() {
    return LanguageCodeFromLocale(Locale());
}
std::string DeviceFacts::LocaleCountry() {
    return CountryFromLocale(Locale());
}

int DeviceFacts::SdkInt() {
    std::lock_guard lock(S().mutex);
    return S().sdkInt.value_or(kDefaultSdkInt);
}

std::vector<std::string> DeviceFacts::InstalledFonts() {
    std::lock_guard lock(S().mutex);
    if (S().fonts) return *S().fonts;
    // The fonts every Android device ships; the check of missing fonts only runs on a device.
    return {"/system/fonts/Roboto-Regular.ttf", "/system/fonts/NotoSansCJK-Regular.ttc"};
}

std::optional<std::string> DeviceFacts::EnglishRegionName(std::string_view code) {
    // A code of another length can't match, so it returns before the lock and the load.
    if (code.size() != 2) return std::nullopt;
    std::lock_guard lock(S().mutex);
    State& s = S();
    const std::string file = s.regionFile.value_or(kRegionDataFile);
    // Loads on the first lookup, and again when the path is no longer the one the table came from.
    // This is how a call to SetRegionDataFile takes effect, as it only stores the path.
    if (!s.regionsLoaded || s.loadedRegionFile != file) LoadRegions(s, file);
    auto it = s.regions.find(Upper(std::string(code)));
    if (it == s.regions.end()) return std::nullopt;
    return it->second;
}

// In megabytes, from the host unless set. The result is 0 when the system can't tell.
int DeviceFacts::SystemMemorySize() {
    {
        std::lock_guard lock(S().mutex);
        if (S().systemMemory) return *S().systemMemory;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, as the bytes don't fit in 32 bits: 4194304 pages of 4096 bytes
    // are 17179869184 bytes, which is 16384 megabytes.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int DeviceFacts::GraphicsMemorySize() {
    std::lock_guard lock(S().mutex);
    return S().graphicsMemory.value_or(kDefaultGraphicsMemory);
}

// As with the other setters that take an optional, nullopt removes the set value and brings the
// fallback back.
void DeviceFacts::SetSystemMemorySize(std::optional<int> megabytes) {
    std::lock_guard lock(S().mutex);
    S().systemMemory = megabytes;
}

void DeviceFacts::SetGraphicsMemorySize(std::optional<int> megabytes) {
    std::lock_guard lock(S().mutex);
    S().graphicsMemory = megabytes;
}

bool DeviceFacts::IsDevelopmentBuild() {
    return ORVIX_DEVELOPMENT_BUILD != 0;
}

// An empty function removes the source, and Screen then returns default metrics.
void DeviceFacts::SetScreenSource(std::function<ScreenMetrics()> source) {
    std::lock_guard lock(S().mutex);
    S().screen = std::move(source);
}
void DeviceFacts::SetModel(std::optional<std::string> model) {
    std::lock_guard lock(S().mutex);
    S().model = std::move(model);
}
void DeviceFacts::SetLocale(std::optional<std::string> locale) {
    std::lock_guard lock(S().mutex);
    S().locale = std::move(locale);
}
void DeviceFacts::SetSdkInt(std::optional<int> sdkInt) {
    std::lock_guard lock(S().mutex);
    S().sdkInt = sdkInt;
}
void DeviceFacts::SetInstalledFonts(std::optional<std::vector<std::string>> fonts) {
    std::lock_guard lock(S().mutex);
    S().fonts = std::move(fonts);
}
void DeviceFacts::SetRegionDataFile(std::optional<std::string> path) {
    std::lock_guard lock(S().mutex);
    S().regionFile = std::move(path);
}

// The loaded region table stays. It remembers its path, so the next lookup reloads it only if the
// path to use has changed.
void DeviceFacts::Reset() {
    std::lock_guard lock(S().mutex);
    State& s = S();
    s.screen = nullptr;
    s.model.reset();
    s.locale.reset();
    s.sdkInt.reset();
    s.fonts.reset();
    s.regionFile.reset();
    s.systemMemory.reset();
    s.graphicsMemory.reset();
}

std::string DeviceFacts::LanguageCodeFromLocale(std::string_view locale) {
    return Split(locale).language;
}

// Gives the country in capitals, "BR" for "pt_br.UTF-8", or an empty string when the locale has
// none.
std::string DeviceFacts::CountryFromLocale(std::string_view locale) {
    std::string t = Split(locale).territory;
    // Only a two-letter region is a country; "419" (Latin America) and scripts are not.
    if (t.size() != 2 || !std::isalpha(static_cast<unsigned char>(t[0])) ||
        !std::isalpha(static_cast<unsigned char>(t[1])))
        return {};
    return Upper(t);
}

SystemLanguage DeviceFacts::LanguageFromLocale(std::string_view locale) {
    const LocaleParts p = Split(locale);
    // No locale, "C" and "POSIX" are the system's default messages: English.
    if (p.language.empty()) return SystemLanguage::English;
    // Chinese is settled before the table, since its variant depends on the territory or modifier:
    // "zh_TW" and "zh@hant" are traditional, "zh_SG" is simplified, and "zh" alone stays plain
    // Chinese.
    if (p.language == "zh") {
        std::string t = Upper(p.territory);
        if (t == "TW" || t == "HK" || t == "MO" || t == "HANT" || p.modifier == "hant")
            return SystemLanguage::ChineseTraditional;
        if (t == "CN" || t == "SG" || t == "HANS" || p.modifier == "hans")
            return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    // Several codes share a value: the old "iw" and "in" stand beside "he" and "id", "nb" and "nn"
    // are Norwegian, and "sr", "hr" and "bs" fall under SerboCroatian.
    static const std::map<std::string, SystemLanguage, std::less<>> table = {
        {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
        {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
        {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
        {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
        {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
        {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
        {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
        {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
        {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
        {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
        {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
        {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},
        {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
        {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
        {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
        {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
        {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
        {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
        {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
        {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
        {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
    };
    auto it = table.find(p.language);
    // A language that is named but not listed is Unknown, while a locale without one was English
    // above.
    return it == table.end() ? SystemLanguage::Unknown : it->second;
}

// The enum's value is the index, so the 42 codes must stay in the enum's order. They are not all
// locale codes: Belarusian is "BY" here and "be" in LanguageFromLocale, so a result can't be read
// back there.
const char* LanguageCode(SystemLanguage language) {
    static const char* const codes[] = {"AF", "AR", "EU", "BY", "BG", "CA", "ZH", "CS",    "DA",   "NL", "EN",
                                        "ET", "FO", "FI", "FR", "DE", "EL", "IW", "HU",    "IS",   "IN", "IT",
                                        "JA", "KO", "LV", "LT", "NO", "PL", "PT", "RO",    "RU",   "SH", "SK",
                                        "SL", "ES", "SV", "TH", "TR", "UK", "VI", "ZH_CN", "ZH_TW"};
    const auto v = static_cast<int>(language);
    // Unknown stands at 42, just past the table, and gets "EN" like a value out of range.
    if (v < 0 || v > 41) return "EN";
    return codes[v];
}

// Indexed by the enum's value like the codes, with one more entry at 42 for Unknown, so the two
// limits differ by one. An entry added to the enum needs its place in both tables and both limits.
const char* ToString(SystemLanguage language) {
    static const char* const names[] = {"Afrikaans",
                                        "Arabic",
                                        "Basque",
                                        "Belarusian",
                                        "Bulgarian",
                                        "Catalan",
                                        "Chinese",
                                        "Czech",
                                        "Danish",
                                        "Dutch",
                                        "English",
                                        "Estonian",
                                        "Faroese",
                                        "Finnish",
                                        "French",
                                        "German",
                                        "Greek",
                                        "Hebrew",
                                        "Hungarian",
                                        "Icelandic",
                                        "Indonesian",
                                        "Italian",
                                        "Japanese",
                                        "Korean",
                                        "Latvian",
                                        "Lithuanian",
                                        "Norwegian",
                                        "Polish",
                                        "Portuguese",
                                        "Romanian",
                                        "Russian",
                                        "SerboCroatian",
                                        "Slovak",
                                        "Slovenian",
                                        "Spanish",
                                        "Swedish",
                                        "Thai",
                                        "Turkish",
                                        "Ukrainian",
                                        "Vietnamese",
                                        "ChineseSimplified",
                                        "ChineseTraditional",
                                        "Unknown"};
    auto v = static_cast<int>(language);
    if (v < 0 || v > 42) return "Unknown";
    return names[v];
}

}  // namespace platform::android
