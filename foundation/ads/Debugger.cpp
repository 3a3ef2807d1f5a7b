/*
 * Filters the ads kit's log lines by one process-wide level and gives two enumerations their
 * texts. The level starts at NONE, so until SetLogLevel is called only errors reach the engine's
 * log.
 */
#include "foundation/ads/Debugger.h"

#include <atomic>

#include "engine/core/Log.h"

namespace OrvixKits {

namespace {
// Set on the main thread, read from wherever the kit logs.
std::atomic<LogLevel> gLevel{LogLevel::NONE};
}  // namespace

std::string ToWireName(AdType type) {
    return type == AdType::REWARD ? "reward" : "interstitial";
}

const char* ToString(GdprStatus status) {
    switch (status) {
        case GdprStatus::NOTCONCERNED:
            return "NOTCONCERNED";
        case GdprStatus::UNDEFINED:
            return "UNDEFINED";
        case GdprStatus::REVOKED:
            return "REVOKED";
        case GdprStatus::GRANTED:
            return "GRANTED";
    }
    // Reached only by a value outside the enumeration, such as a cast integer. With no default
    // case, compilers can warn when a new status is not handled above.
    return "UNDEFINED";
}

void Debugger::SetLogLevel(LogLevel level) {
    gLevel = level;
}
LogLevel Debugger::Level() {
    return gLevel;
}

void Debugger::Log(const std::string& message) {
    if (gLevel == LogLevel::LOG) engine::Log::Info("[Ads-kit Log] " + message);
}

void Debugger::Info(const std::string& message) {
    if (gLevel != LogLevel::NONE) engine::Log::Info("[Ads-kit Info] " + message);
}

void Debugger::LogError(const std::string& message) {
    engine::Log::Error("[Ads-kit Log] " + message);
}

}  // namespace OrvixKits
