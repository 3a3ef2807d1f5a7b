/*
 * Text helpers for capitals and clock times; the two time formats differ in rounding, one cutting
 * down and the other going up.
 */
#include "shell/utils/StringUtils.h"

#include <cmath>
#include <cstdio>

namespace StompwellScripts::Utils {

std::string StringUtils::UpperFirstChar(const std::string& text) {
    if (text.empty()) return text;
    std::string out = text;
    const auto c = static_cast<unsigned char>(out[0]);
    if (c >= 'a' && c <= 'z') {
        out[0] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && out.size() > 1) {
        // Latin-1 lower-case letters à..þ (not ÷) sit 0x20 above their capitals.
        const auto d = static_cast<unsigned char>(out[1]);
        // The lead byte 0xC3 stays and only the second changes: é is C3 A9 and becomes C3 89, É.
        if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[1] = static_cast<char>(d - 0x20);
    }
    return out;
}

std::string StringUtils::FormatSeconds(float elapsed) {
    // 65.4 gives 6540 hundredths: 1 minute, and 540 left over make 5 seconds.
    const auto h = static_cast<long long>(elapsed * 100.0f);
    const long long minutes = h / 6000;
    const long long seconds = (h % 6000) / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes, seconds);
    return buf;
}

std::string StringUtils::FormatRemainingTime(float remainingTime) {
    // Rounding up before the split lets 59.5 become 60 and so "1:00", never "0:60".
    const auto total = static_cast<long long>(std::ceil(std::max(remainingTime, 0.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", total / 60, total % 60);
    return buf;
}

}  // namespace StompwellScripts::Utils
