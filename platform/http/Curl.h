#pragma once
// libcurl opened on first use: it and the thirty-odd libraries it pulls in are loaded off the
// start's path, not by the dynamic loader before main(). Call a libcurl function as
// ORVIX_CURL(curl_easy_init)(); its address is looked up once per call site.
#include <curl/curl.h>

namespace platform::http::curl {

// The libcurl function of that name, opening the library and setting it up (curl_global_init)
// the first time. A missing library or function ends the process with the reason logged: the
// installation is broken (scripts/install-deps.sh installs it).
void* Function(const char* name);

// Opens the library and sets it up, if no call did yet, one library at a time (see
// LibraryPieces.h): for a thread that opens it ahead of the first request. Safe beside Function.
void Open();

}  // namespace platform::http::curl

#define ORVIX_CURL(fn)                                                                \
    (*[]() {                                                                          \
        static const auto address =                                                   \
            reinterpret_cast<decltype(&::fn)>(::platform::http::curl::Function(#fn)); \
        return address;                                                               \
    }())
