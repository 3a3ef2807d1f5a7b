#pragma once
// The platform's own Java classes, answered from this machine through DeviceFacts:
//   "android.os.Build$VERSION"  static int SDK_INT
//   "android.os.Build"          static String MODEL
//   "java.util.Locale"          Locale(String, String), static getDefault(), getCountry(),
//                               getLanguage(), getDisplayCountry(), toString()
//   "platform.PlayerActivity"   static Context currentActivity: the app's one activity
//   "android.content.Context"   getFilesDir(), getCacheDir(), getAssetsDir() (absolute paths)
// They are registered before the first class lookup; RegisterPlatformClasses() registers them
// again (after a test replaced one).
#include <string>

#include "platform/android/JavaBridge.h"

namespace platform::android {

class LocaleObject : public ObjectBase {
public:
    LocaleObject(std::string language, std::string country);
    std::string getLanguage() const { return language_; }
    std::string getCountry() const { return country_; }
    std::string getDisplayCountry() const;
    std::string toString() const;

private:
    std::string language_;
    std::string country_;
};

// The activity as an Android context. Its folders are read at each call, so tests that move the
// data and cache roots are seen.
class ActivityObject : public ObjectBase {
public:
    std::string getFilesDir() const;
    std::string getCacheDir() const;
    // The first folder of packaged assets.
    std::string getAssetsDir() const;
};

void RegisterPlatformClasses();

}  // namespace platform::android
