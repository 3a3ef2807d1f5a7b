/*
 * Loads the four libav libraries once, on the first lookup, and resolves function names by trying
 * each handle in load order; any failure is logged and aborts the process, so callers never
 * receive a null address.
 */
#include "platform/libav/Libav.h"

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/core/Log.h"

namespace platform::libav {

namespace {

// The second macro lets the version macro expand first: a major of 61 gives "61", while # applied
// directly would give the macro's name.
#define ORVIX_LIBAV_STRING(x) #x
#define ORVIX_LIBAV_SONAME(name, major) "lib" name ".so." ORVIX_LIBAV_STRING(major)

// The versions the headers describe, lowest first so each one's own needs are there already.
constexpr std::array kLibraries{
    ORVIX_LIBAV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    ORVIX_LIBAV_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    ORVIX_LIBAV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    ORVIX_LIBAV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};

[[noreturn]] void Fail(const std::string& why) {
    engine::Log::Error("[libav] " + why);
    std::abort();
}

const std::array<void*, kLibraries.size()>& Handles() {
    static std::array<void*, kLibraries.size()> handles{};
    static std::once_flag once;
    // Threads that arrive during loading wait here, so none sees a half-filled array.
    std::call_once(once, [] {
        for (std::size_t i = 0; i < kLibraries.size(); ++i) {
            handles[i] = ::dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
            if (!handles[i]) Fail(std::string("cannot open ") + kLibraries[i] + ": " + ::dlerror());
        }
    });
    return handles;
}

}  // namespace

void* Function(const char* name) {
    for (void* handle : Handles())
        if (void* address = ::dlsym(handle, name)) return address;
    Fail(std::string("no function ") + name + " in the libav libraries");
}

}  // namespace platform::libav
