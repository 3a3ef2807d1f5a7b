#pragma once
// Random version-4 GUIDs in their text form: 32 lower-case hexadecimal digits in groups of
// 8-4-4-4-12 separated by hyphens, 36 characters in all.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform::guid {

// 122 random bits from the kernel's generator (getrandom, drawn in blocks per thread), with the
// version and variant bits set. Throws std::runtime_error when the kernel gives no randomness.
std::string NewGuidV4();
inline constexpr std::size_t kGuidTextSize = 36;
// The same, written as its 36 characters (no terminator) where the caller keeps them.
void WriteGuidV4(std::span<char, kGuidTextSize> out);

// Whether text has the 8-4-4-4-12 hexadecimal form (either case; any version).
bool IsGuidText(std::string_view text);

}  // namespace platform::guid
