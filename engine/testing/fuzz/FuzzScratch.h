#pragma once
// A folder of the fuzz target's own for the files its runs make, made once per process and
// removed at its exit. On a RAM file system where there is one, so the runs spend their time in
// the code under test rather than on the disk.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/testing/fuzz/FuzzCheck.h"

namespace engine::testing {

inline const std::filesystem::path& FuzzScratch(const char* name) {
    namespace fs = std::filesystem;
    static const fs::path work = [name] {
        std::error_code ec;
        const bool shm = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
        std::string pattern = ((shm ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                               (std::string("fuzz-") + name + "-XXXXXX"))
                                  .string();
        ORVIX_FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr, "no scratch folder could be made");
        return fs::path(pattern);
    }();
    // Registered after `work` exists, so it runs before `work` is destroyed.
    static const bool cleanup = (std::atexit([] {
                                     std::error_code ec;
                                     fs::remove_all(work, ec);
                                 }),
                                 true);
    (void)cleanup;
    return work;
}

// Empties the scratch folder between runs.
inline void ClearFuzzScratch(const std::filesystem::path& work) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(work, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace engine::testing
