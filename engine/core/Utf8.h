/*
 * Appends a code point to a string as one to four bytes, and turns bytes back into code points.
 * The decoder takes the length from the lead byte and six bits from each byte after it; at a
 * broken sequence it moves on by one byte and tries again there.
 */
#pragma once
// UTF-8 encoding of code points, and a lenient decoding that turns each broken sequence into
// U+FFFD (for display; strict readers of stored formats check validity themselves).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

inline std::vector<char32_t> DecodeUtf8Lenient(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte tell how many bytes follow; a stray continuation byte, or
        // 0xF8 and above, gives -1.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Drops the length bits: with extra = 2 the mask is 0x0F.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // A failure uses up one byte only, so C3 41 gives U+FFFD and then 'A'.
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

}  // namespace engine
