/*
 * Builds the texts and paths that identify a performance: its id, default name, display times,
 * file locations and share message. Times start as Unix milliseconds and are split into calendar
 * fields by one UTC helper; local time is obtained by shifting the moment first. The record and
 * its audio file share a folder and a base name, and differ only in extension. The one piece of
 * mutable state here is the replaceable offset source, guarded by a mutex.
 */
#include "performances/core/PerformanceUtils.h"

#include <ctime>
#include <mutex>

#include "engine/core/Exception.h"
#include "engine/core/WallClock.h"
#include "engine/io/Paths.h"
#include "platform/os/ShareSheet.h"
#include "shell/config/ApplicationConstants.h"

namespace StompwellScripts::Performances {

namespace {

// Held while the replacement runs, so a replacement that calls SetUtcOffsetForTests would
// deadlock.
std::mutex g_offsetMutex;
PerformanceUtils::UtcOffset g_offset;

std::chrono::seconds LocalOffset(std::int64_t unixMilliseconds) {
    {
        std::lock_guard lock(g_offsetMutex);
        if (g_offset) return g_offset(unixMilliseconds);
    }
    const std::time_t seconds = static_cast<std::time_t>(unixMilliseconds / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Seconds east of UTC at that moment, daylight saving included, so the offset can differ
    // between two dates.
    return std::chrono::seconds(local.tm_gmtoff);
}

// The UTC calendar fields of a moment.
std::tm UtcFields(std::int64_t unixMilliseconds) {
    std::int64_t seconds = unixMilliseconds / 1000;
    // Division truncates towards zero, so a moment before 1970 needs a step down: -1 ms gives 0,
    // then -1, which is 23:59:59 on 31 December 1969.
    if (unixMilliseconds % 1000 < 0) --seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&t, &fields);
    return fields;
}

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// A key that is not found gives an empty string, not an error.
std::string ConfigValue(std::string_view key) {
    using namespace Orvix::Kit::BaseKit;
    const AppConfig& config = ApplicationPackage::ApplicationConstants::Config();
    return config.Find(ConfigEnvironment::Production, ConfigDistribution::WorldWide, key).value_or("");
}

}  // namespace

std::string PerformanceUtils::BuildPerformanceId(const std::string& samplePackId) {
    std::string id;
    id.reserve(samplePackId.size() + 16);
    // Only ASCII capitals change, whatever the locale; other bytes pass through. "Devevuz" at
    // 1700000000000 gives "devevuz_1700000000000". Two calls for one pack within the same
    // millisecond give the same id.
    for (char c : samplePackId) id += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return id + "_" + std::to_string(engine::WallClock::NowUnixMilliseconds());
}

std::string PerformanceUtils::BuildPerformanceDefaultName(const std::string& samplePackId) {
    const std::int64_t now = engine::WallClock::NowUnixMilliseconds();
    // With an offset of 3600 s, 23:30:05 UTC becomes 00:30:05, and the name ends in
    // "_record_003005".
    const std::int64_t localMs =
        now + std::chrono::duration_cast<std::chrono::milliseconds>(LocalOffset(now)).count();
    const std::tm local = UtcFields(localMs);
    return samplePackId + "_record_" + TwoDigits(local.tm_hour) + TwoDigits(local.tm_min) +
           TwoDigits(local.tm_sec);
}

bool PerformanceUtils::IsValidDisplayName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

std::string PerformanceUtils::GetTimeFormat(std::int32_t timeInSeconds) {
    const std::int32_t minutes = timeInSeconds / 60;
    const std::int32_t seconds = timeInSeconds % 60;
    // Below 600 s the minutes have one digit and need a zero: 599 gives "09:59", 600 gives
    // "10:00".
    std::string text = timeInSeconds < 600 ? "0" : "";
    text += std::to_string(minutes) + ":";
    if (seconds < 10) text += "0";
    return text + std::to_string(seconds);
}

std::string PerformanceUtils::FormatDate(std::int64_t unixMilliseconds,
                                         const std::function<std::string(int month)>& shortMonth) {
    static const char* const kMonths[12] = {"january",   "february", "march",    "april",
                                            "may",       "june",     "july",     "august",
                                            "september", "october",  "november", "december"};
    const std::tm utc = UtcFields(unixMilliseconds);
    // tm_mon counts from 0, so the callback gets it plus one while the table below takes it as it
    // is.
    if (shortMonth)
        if (std::string name = shortMonth(utc.tm_mon + 1); !name.empty())
            return TwoDigits(utc.tm_mday) + " " + name;
    std::string month = kMonths[utc.tm_mon];
    // "march" becomes "mar."; "may" already fits and gets no dot.
    if (month.size() > 3) month = month.substr(0, 3) + ".";
    return TwoDigits(utc.tm_mday) + " " + month;
}

std::string PerformanceUtils::RecordsFolder() {
    return engine::io::Paths::persistentDataPath() + "/records";
}

std::string PerformanceUtils::BuildJsonFilePath(const std::string& performanceId) {
    return RecordsFolder() + "/" + performanceId + ".json";
}

std::string PerformanceUtils::BuildEncodedFilePath(DeviceTarget deviceTarget,
                                                   const std::string& performanceId) {
    return RecordsFolder() + "/" + performanceId + EncodedExtension(deviceTarget);
}

std::string PerformanceUtils::EncodedExtension(DeviceTarget deviceTarget) {
    switch (deviceTarget) {
        case DeviceTarget::Android:
            return ".aac";
        case DeviceTarget::Ios:
            return ".m4a";
        // A new target needs its own case here before an audio path can be built for it.
        default:
            throw engine::Exception("Device target not managed, found : " +
                                    std::string(Orvix::Kit::BaseKit::Devices::ToString(deviceTarget)));
    }
}

std::string PerformanceUtils::ShareText() {
    return "Listen to my latest sound, recorded with Stompwell App :\n- on Android : " +
           ConfigValue("share_store_link_android") + "\n- on iOS : " + ConfigValue("share_store_link_ios");
}

void PerformanceUtils::SharePerformance(const std::string& audioFilePath, DeviceTarget deviceTarget,
                                        const std::string& displayName) {
    // The audio type must agree with EncodedExtension. Unlike that method, this does not throw: a
    // target other than iOS is shared as AAC.
    platform::os::ShareSheet::Share({audioFilePath,
                                     deviceTarget == DeviceTarget::Ios ? "audio/m4a" : "audio/aac",
                                     "Share your record", "New record", ShareText(), displayName});
}

void PerformanceUtils::SetUtcOffsetForTests(UtcOffset offset) {
    std::lock_guard lock(g_offsetMutex);
    // An empty function brings back the system time zone, since LocalOffset tests it before
    // calling.
    g_offset = std::move(offset);
}

}  // namespace StompwellScripts::Performances
