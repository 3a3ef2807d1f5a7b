#pragma once
// What the phone platform would tell about the device, answered from this Linux machine: model,
// locale (language and country), system language, OS level, screen size and density, installed
// fonts and English region names. Each source can be replaced (the desktop host sets the window
// as screen source; tests set everything); Reset() restores the machine's answers.
//
// Screen, locale and language are read at every call, so a window resize or a changed source is
// seen at once. Safe to call from any thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/SystemLanguage.h"

namespace platform::android {

struct ScreenMetrics {
    int width = 1080;
    int height = 1920;
    float dpi = 420.0f;
};

class DeviceFacts {
public:
    // The machine's product name (/sys/devices/virtual/dmi/id/product_name), else its host name,
    // else "Linux".
    static std::string Model();
    static ScreenMetrics Screen();
    // The locale that decides messages: LC_ALL, then LC_MESSAGES, then LANG ("fr_FR.UTF-8").
    static std::string Locale();
    static SystemLanguage Language();
    // The locale's lower-case language ("fr") and upper-case country ("FR", or empty).
    static std::string LocaleLanguage();
    static std::string LocaleCountry();
    // The Android API level the build reports as "SDK_INT".
    static int SdkInt();
    // Paths of the installed font files.
    static std::vector<std::string> InstalledFonts();
    // The English name of a region by ISO 3166 alpha-2 code, from the system's iso-codes data.
    static std::optional<std::string> EnglishRegionName(std::string_view code);
    // Memory sizes in megabytes, as the engine reports them for the quality choice: the machine's
    // physical memory, and the graphics memory the host sets (2048 until it does).
    static int SystemMemorySize();
    static int GraphicsMemorySize();
    // The build-time development flag: chooses the development environment and its back ends.
    static bool IsDevelopmentBuild();

    // Sources.
    static void SetScreenSource(std::function<ScreenMetrics()> source);
    static void SetModel(std::optional<std::string> model);
    static void SetLocale(std::optional<std::string> locale);
    static void SetSdkInt(std::optional<int> sdkInt);
    static void SetInstalledFonts(std::optional<std::vector<std::string>> fonts);
    static void SetRegionDataFile(std::optional<std::string> path);
    static void SetSystemMemorySize(std::optional<int> megabytes);
    static void SetGraphicsMemorySize(std::optional<int> megabytes);
    static void Reset();

    // Pure mappings, for the locale texts POSIX uses ("pt_BR.UTF-8@euro", "C", "zh_TW").
    static SystemLanguage LanguageFromLocale(std::string_view locale);
    static std::string LanguageCodeFromLocale(std::string_view locale);
    static std::string CountryFromLocale(std::string_view locale);

    static constexpr int kDefaultSdkInt = 34;
    static constexpr int kDefaultGraphicsMemory = 2048;
};

}  // namespace platform::android
