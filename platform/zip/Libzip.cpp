/*
 * Resolves libzip's functions at run time into one table, which is built on the first call and
 * kept for the life of the process. A failed load is kept too, as a message that Get turns into an
 * exception, so the load is not tried again.
 */
#include "platform/zip/Libzip.h"

#include <dlfcn.h>

#include <string>

#include "platform/zip/ZipArchive.h"

namespace platform::zip::libzip {

namespace {

// libzip's binary interface has kept this name since 1.0.
constexpr const char* kLibrary = "libzip.so.4";

struct Loaded {
    Functions functions;
    std::string error;  // why the library cannot be used; empty once it is open
};

Loaded Load() {
    Loaded loaded;
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = std::string("cannot open ") + kLibrary + ": " + ::dlerror();
        return loaded;
    }
// Only the first missing function is reported; the later lookups leave the error alone.
#define ORVIX_LIBZIP_LOOKUP(fn)                                                    \
    loaded.functions.fn = reinterpret_cast<decltype(&::fn)>(::dlsym(handle, #fn)); \
    if (!loaded.functions.fn && loaded.error.empty())                              \
        loaded.error = std::string("no function ") + #fn + " in " + kLibrary;
    ORVIX_LIBZIP_FUNCTIONS(ORVIX_LIBZIP_LOOKUP)
#undef ORVIX_LIBZIP_LOOKUP
    return loaded;
}

// Initialising a local static runs once, even when threads arrive together.
const Loaded& Library() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

const Functions& Get() {
    const Loaded& loaded = Library();
    if (!loaded.error.empty()) throw ZipError(loaded.error);
    return loaded.functions;
}

void Open() {
    Library();
}

}  // namespace platform::zip::libzip
