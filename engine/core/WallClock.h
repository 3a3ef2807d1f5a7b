#pragma once
// The wall clock (date and time of day), as opposed to the frame clock. Tests set it by hand.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    // Milliseconds since 1970-01-01 UTC.
    static std::int64_t NowUnixMilliseconds();
    // Fixes the clock at a time (tests), or gives it back to the system with nullopt.
    static void Set(std::optional<TimePoint> fixed);
    static void Advance(std::chrono::system_clock::duration by);

    // Local date and time as ISO 8601 with its UTC offset: "2026-12-25T22:30:05+01:00".
    static std::string ToLocalIso8601(TimePoint t);
    // Reads that form back (any offset, or "Z"); nullopt for anything else.
    static std::optional<TimePoint> ParseIso8601(const std::string& text);
};

}  // namespace engine
