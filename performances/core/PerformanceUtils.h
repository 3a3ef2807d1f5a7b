#pragma once
// Ids, default names, the name rule, time texts, file paths and sharing of performances.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/base/DeviceManager.h"

namespace StompwellScripts::Performances {

using Orvix::Kit::BaseKit::RuntimeType;
using Orvix::Kit::BaseKit::Devices::DeviceTarget;
using DeviceManager = Orvix::Kit::BaseKit::Devices::DeviceManager;

class PerformanceUtils {
public:
    // The pack id in lower case, "_" and the UTC milliseconds of the wall clock.
    static std::string BuildPerformanceId(const std::string& samplePackId);
    // The pack id, "_record_" and the local time of day as HHmmss.
    static std::string BuildPerformanceDefaultName(const std::string& samplePackId);
    // The whole name is one or more ASCII letters, digits, '_', '-' or spaces.
    static bool IsValidDisplayName(std::string_view name);
    // "mm:ss", the minutes taking more digits past 99.
    static std::string GetTimeFormat(std::int32_t timeInSeconds);
    // "05 mar.", "12 may": the UTC day of the month and the English month, cut to 3 letters.
    // With shortMonth (1 to 12), "dd" and the name it gives; else, or when it gives none, the
    // month's English name in lower case, cut to 3 letters and "." when longer.
    static std::string FormatDate(std::int64_t unixMilliseconds,
                                  const std::function<std::string(int month)>& shortMonth = {});

    // Below the persistent data path. Ids must be plain names: the callers check them.
    static std::string RecordsFolder();
    static std::string BuildJsonFilePath(const std::string& performanceId);
    // Throws engine::Exception "Device target not managed, found : " + name for NotSupported.
    static std::string BuildEncodedFilePath(DeviceTarget deviceTarget, const std::string& performanceId);
    // ".aac" or ".m4a"; the same exception for NotSupported.
    static std::string EncodedExtension(DeviceTarget deviceTarget);

    // Hands the audio file to the share sheet with the record's texts; returns at once.
    // The shared copy is named by the take's display name.
    static void SharePerformance(const std::string& audioFilePath, DeviceTarget deviceTarget,
                                 const std::string& displayName = {});
    static std::string ShareText();

    // The local time zone's offset from UTC at a moment; tests fix it.
    using UtcOffset = std::function<std::chrono::seconds(std::int64_t unixMilliseconds)>;
    static void SetUtcOffsetForTests(UtcOffset offset);
};

}  // namespace StompwellScripts::Performances
