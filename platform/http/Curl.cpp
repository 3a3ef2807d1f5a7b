#include "platform/http/Curl.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include "engine/core/Log.h"
#include "platform/http/LibraryPieces.h"

namespace platform::http::curl {

namespace {

// libcurl's binary interface has kept this name since 7.16.
constexpr const char* kLibrary = "libcurl.so.4";

[[noreturn]] void Fail(const std::string& why) {
    engine::Log::Error("[curl] " + why);
    std::abort();
}

void* Handle() {
    static void* handle = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        handle = OpenPieceByPiece(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) Fail(std::string("cannot open ") + kLibrary + ": " + ::dlerror());
        // Its global set-up (the TLS library's among it) is done here too, so that it is off the
        // main thread when the library is opened in the background.
        const auto init =
            reinterpret_cast<decltype(&::curl_global_init)>(::dlsym(handle, "curl_global_init"));
        if (!init) Fail(std::string("no function curl_global_init in ") + kLibrary);
        if (init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Fail(std::string("cannot set ") + kLibrary + " up");
    });
    return handle;
}

}  // namespace

void* Function(const char* name) {
    if (void* address = ::dlsym(Handle(), name)) return address;
    Fail(std::string("no function ") + name + " in " + kLibrary);
}

void Open() {
    Handle();
}

}  // namespace platform::http::curl
