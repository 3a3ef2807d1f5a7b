/*
 * Registers the platform's Java classes (build facts, locale, context and player activity) with
 * the bridge and implements the locale and directory methods behind them. EnsurePlatformClasses
 * runs RegisterPlatformClasses once, on demand; the builders there tie Java names to C++ members
 * and lambdas. Device facts and paths are read when a field or method is used, not at
 * registration.
 */
#include "platform/android/PlatformClasses.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/io/Paths.h"
#include "platform/android/DeviceFacts.h"

namespace platform::android {

namespace {
std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
}  // namespace

// Java keeps the language lower-case and the country upper-case.
LocaleObject::LocaleObject(std::string language, std::string country)
    : language_(Lower(std::move(language))), country_(Upper(std::move(country))) {}

std::string LocaleObject::getDisplayCountry() const {
    // The lookup uses the upper-cased code; a region without a known name gives an empty string.
    return DeviceFacts::EnglishRegionName(country_).value_or(std::string());
}

std::string LocaleObject::toString() const {
    // Language "EN" with country "us" gives "en_US"; without a country it is just "en", with no
    // trailing underscore.
    if (country_.empty()) return language_;
    return language_ + "_" + country_;
}

std::string ActivityObject::getFilesDir() const {
    return engine::io::Paths::persistentDataPath();
}
std::string ActivityObject::getCacheDir() const {
    return engine::io::Paths::temporaryCachePath();
}
std::string ActivityObject::getAssetsDir() const {
    const auto roots = engine::io::Paths::assetRoots();
    // Only the first asset root is reported, and an empty string when there are none.
    return roots.empty() ? std::string() : roots.front().string();
}

void RegisterPlatformClasses() {
    ClassBuilder<ObjectBase>("android.os.Build$VERSION")
        .StaticField("SDK_INT", [] { return static_cast<std::int32_t>(DeviceFacts::SdkInt()); })
        .Register();
    ClassBuilder<ObjectBase>("android.os.Build")
        .StaticField("MODEL", [] { return DeviceFacts::Model(); })
        .Register();
    ClassBuilder<LocaleObject>("java.util.Locale")
        .Constructor<std::string, std::string>()
        .StaticMethod("getDefault",
                      [] {
                          // Each call builds a new locale from the current device facts, and Make
                          // binds it to its registered class.
                          return JavaBridge::Make<LocaleObject>("java.util.Locale",
                                                                DeviceFacts::LocaleLanguage(),
                                                                DeviceFacts::LocaleCountry());
                      })
        .Method<&LocaleObject::getCountry>("getCountry")
        .Method<&LocaleObject::getLanguage>("getLanguage")
        .Method<&LocaleObject::getDisplayCountry>("getDisplayCountry")
        .Method<&LocaleObject::toString>("toString")
        .Register();
    ClassBuilder<ActivityObject>("android.content.Context")
        .Method<&ActivityObject::getFilesDir>("getFilesDir")
        .Method<&ActivityObject::getCacheDir>("getCacheDir")
        .Method<&ActivityObject::getAssetsDir>("getAssetsDir")
        .Register();
    // The getter is stored as a copyable std::function, so the activity sits behind a shared
    // holder that all copies see.
    auto activity = std::make_shared<std::shared_ptr<ActivityObject>>();
    ClassBuilder<ObjectBase>("platform.PlayerActivity")
        .StaticField("currentActivity",
                     [activity] {
                         static std::mutex mutex;
                         // Serializes first reads from several threads, so that just one activity
                         // is created and later reads return the same object.
                         std::lock_guard lock(mutex);
                         if (!*activity)
                             *activity = JavaBridge::Make<ActivityObject>("android.content.Context");
                         return *activity;
                     })
        .Register();
}

namespace detail {
// Called before every class lookup and registration; registers the platform's classes the first
// time, so that a later registration under one of their names replaces them.
// Registrations made inside come back here and must not wait on themselves.
void EnsurePlatformClasses() {
    static std::once_flag once;
    // Per thread, so only the registering thread returns early; re-entering call_once on the same
    // flag would deadlock. Other threads wait in call_once until the classes are there.
    thread_local bool registering = false;
    if (registering) return;
    std::call_once(once, [] {
        registering = true;
        RegisterPlatformClasses();
        registering = false;
    });
}
}  // namespace detail

}  // namespace platform::android
