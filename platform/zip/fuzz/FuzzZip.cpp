// Any input either extracts inside the fuzzer's own folder or raises ZipError; nothing may be
// written anywhere else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/zip/ZipArchive.h"

namespace {
std::filesystem::path Work() {
    static const std::filesystem::path work = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-zip-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    // Registered after `work` exists, so it runs before `work` is destroyed.
    static const bool cleanup = (std::atexit([] {
                                     std::error_code ec;
                                     std::filesystem::remove_all(work, ec);
                                 }),
                                 true);
    (void)cleanup;
    return work;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path work = Work();
    const fs::path dest = work / "box" / "out";
    platform::zip::ExtractLimits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 1u << 20;
    try {
        (void)platform::zip::ListEntries({data, size});
    } catch (const platform::zip::ZipError&) {
    }
    try {
        (void)platform::zip::Extract({data, size}, dest, limits);
    } catch (const platform::zip::ZipError&) {
    }
    // Only the destination may exist inside the box, and the box is the only thing in work.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(work, ec)) {
        if (e.path().filename() != "box") std::abort();
    }
    if (fs::exists(work / "box")) {
        for (const auto& e : fs::directory_iterator(work / "box", ec)) {
            if (e.path().filename() != "out") std::abort();
        }
    }
    fs::remove_all(work / "box", ec);
    return 0;
}
