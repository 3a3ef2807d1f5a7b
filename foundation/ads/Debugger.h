#pragma once
// The ads kit's logger: "[Ads-kit Info] " lines from INFO on, "[Ads-kit Log] " lines at LOG;
// errors are written whatever the level.
#include <string>

#include "foundation/ads/AdsKitTypes.h"

namespace OrvixKits {

class Debugger {
public:
    static void SetLogLevel(LogLevel level);
    static LogLevel Level();
    static void Log(const std::string& message);
    static void Info(const std::string& message);
    static void LogError(const std::string& message);
};

}  // namespace OrvixKits
