#pragma once
// The engine's system-language enumeration: the values the platform reports for the device's
// language, 0 to 41, and Unknown 42.
#include <cstdint>

namespace platform::android {

enum class SystemLanguage : std::int32_t {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

// The member's name ("French", "ChineseSimplified"); "Unknown" for values outside the table.
const char* ToString(SystemLanguage language);
// The language's code in upper case, as the platform gives it: "FR", "BY" for Belarusian, "IW"
// for Hebrew, "IN" for Indonesian, "ZH" for Chinese, "ZH_CN" and "ZH_TW"; "EN" for values outside
// the table.
const char* LanguageCode(SystemLanguage language);

}  // namespace platform::android
