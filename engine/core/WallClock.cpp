/*
 * Gives the time of the system clock unless a fixed one is set, and converts times to and from ISO
 * 8601 text. Now, Set and Advance share the fixed time under one mutex. Writing uses the machine's
 * local zone, while parsing uses the offset in the text.
 */
#include "engine/core/WallClock.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
std::optional<WallClock::TimePoint> g_fixed;

// Days from 1970-01-01 of a civil date (proleptic Gregorian), from Howard Hinnant's algorithm.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so that a leap day comes last in it.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March is 0, 1 January is (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

WallClock::TimePoint WallClock::Now() {
    std::lock_guard lock(g_mutex);
    return g_fixed ? *g_fixed : std::chrono::system_clock::now();
}

std::int64_t WallClock::NowUnixMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
}

void WallClock::Set(std::optional<TimePoint> fixed) {
    std::lock_guard lock(g_mutex);
    g_fixed = fixed;
}

void WallClock::Advance(std::chrono::system_clock::duration by) {
    std::lock_guard lock(g_mutex);
    // Reads g_fixed itself, because Now would lock the same mutex again. A running clock becomes
    // fixed at the system time plus the step.
    g_fixed = (g_fixed ? *g_fixed : std::chrono::system_clock::now()) + by;
}

std::string WallClock::ToLocalIso8601(TimePoint t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    long offset = local.tm_gmtoff;
    char sign = offset < 0 ? '-' : '+';
    // Hours and minutes are split from a positive offset: -12600 prints as -03:30.
    if (offset < 0) offset = -offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offset / 3600, (offset % 3600) / 60);
    return buf;
}

std::optional<WallClock::TimePoint> WallClock::ParseIso8601(const std::string& text) {
    int y, mo, d, h, mi, s, n = 0;
    // %n stores where the reading stopped and does not count towards the 6.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6)
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || y < 1970) return std::nullopt;
    std::string rest = text.substr(static_cast<std::size_t>(n));
    long offsetSeconds = 0;
    if (rest == "Z") {
        offsetSeconds = 0;
    } else {
        int oh, om, m2 = 0;
        char sign;
        // m2 must reach the end of rest, which refuses text after the offset.
        if (std::sscanf(rest.c_str(), "%c%2d:%2d%n", &sign, &oh, &om, &m2) != 3 ||
            static_cast<std::size_t>(m2) != rest.size() || (sign != '+' && sign != '-') || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 3600L + om * 60L) * (sign == '-' ? -1 : 1);
    }
    std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // Local time minus its offset is UTC: 22:30 at +01:00 is 21:30.
    std::int64_t secs = days * 86400 + h * 3600 + mi * 60 + s - offsetSeconds;
    return TimePoint(std::chrono::seconds(secs));
}

}  // namespace engine
