#pragma once
// libzip opened on first use: it and the libraries it pulls in (libcrypto among them) are loaded
// off the start's path, not by the dynamic loader before main(). Only ZipArchive.cpp calls it.
#include <zip.h>

namespace platform::zip::libzip {

// clang-format off
#define ORVIX_LIBZIP_FUNCTIONS(X)                                                                   \
    X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_error_init_with_code)                   \
    X(zip_error_strerror) X(zip_fclose) X(zip_file_get_external_attributes) X(zip_file_strerror)    \
    X(zip_fopen_index) X(zip_fread) X(zip_get_num_entries) X(zip_open) X(zip_open_from_source)      \
    X(zip_source_buffer_create) X(zip_source_free) X(zip_stat_index) X(zip_stat_init) X(zip_strerror)
// clang-format on

// Every function the archives need, looked up together: once one is there, all are.
struct Functions {
#define ORVIX_LIBZIP_MEMBER(fn) decltype(&::fn) fn = nullptr;
    ORVIX_LIBZIP_FUNCTIONS(ORVIX_LIBZIP_MEMBER)
#undef ORVIX_LIBZIP_MEMBER
};

// The functions, opening the library the first time. Throws ZipError when the library or one of
// its functions is missing (a broken installation), at every call.
const Functions& Get();

// Opens the library if no call did yet. Safe to call more than once and beside Get.
void Open();

}  // namespace platform::zip::libzip
