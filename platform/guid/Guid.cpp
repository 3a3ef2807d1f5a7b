/*
 * Produces random version-4 GUID text and checks whether a text has the GUID form. Each thread
 * draws kernel randomness into its own pool; a GUID takes 16 bytes from it, has its version and
 * variant bits fixed and is spelled out through a table of digit pairs. A fork handler empties the
 * child's pool.
 */
#include "platform/guid/Guid.h"

#include <pthread.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace platform::guid {

namespace {

void FillRandom(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from what is done.
        ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("no random source: ") + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

// Kernel randomness drawn a block at a time: one getrandom call per 32 GUIDs instead of one each.
// A forked child forgets what it inherited, so it never repeats its parent's GUIDs.
struct Pool {
    std::array<std::uint8_t, 512> bytes{};
    // Equal to the size means empty, so a thread's first draw fills the pool.
    std::size_t used = bytes.size();
};
thread_local Pool tPool;

// Runs in the child on the thread that forked, the only one that exists there, so its pool is the
// only one to empty.
void ForgetThePool() {
    tPool.used = tPool.bytes.size();
}

void TakeRandom(std::uint8_t* out, std::size_t size) {
    // Registered once for the process. Without the handler a child could repeat its parent's
    // bytes, so the pool is then bypassed.
    static const bool registered = ::pthread_atfork(nullptr, nullptr, &ForgetThePool) == 0;
    if (!registered) {
        FillRandom(out, size);
        return;
    }
    // A remainder that is too small is dropped, and size must not exceed the pool's 512 bytes. If
    // filling throws, used is unchanged and the next call tries again.
    if (tPool.bytes.size() - tPool.used < size) {
        FillRandom(tPool.bytes.data(), tPool.bytes.size());
        tPool.used = 0;
    }
    std::uint8_t* taken = tPool.bytes.data() + tPool.used;
    std::memcpy(out, taken, size);
    std::memset(taken, 0, size);  // given out once, kept nowhere
    tPool.used += size;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Each byte's two lower-case digits.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr char kHex[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = {kHex[i >> 4], kHex[i & 0x0F]};
    return pairs;
}();

}  // namespace

void WriteGuidV4(std::span<char, kGuidTextSize> out) {
    std::array<std::uint8_t, 16> b{};
    TakeRandom(b.data(), b.size());
    // For example 0xE7 becomes 0x47 here, and in byte 8 it would become 0xA7.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char* at = out.data();
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Hyphens before these bytes give 4, 2, 2, 2 and 6 bytes per group; 32 digits and 4
        // hyphens fill the 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) *at++ = '-';
        std::memcpy(at, kHexPairs[b[i]].data(), 2);
        at += 2;
    }
}

std::string NewGuidV4() {
    std::string text(kGuidTextSize, '\0');
    WriteGuidV4(std::span<char, kGuidTextSize>(text.data(), kGuidTextSize));
    return text;
}

bool IsGuidText(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !IsHex(text[i])) return false;
    }
    return true;
}

}  // namespace platform::guid
