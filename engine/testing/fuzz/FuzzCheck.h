#pragma once
// What a fuzz target's entry function checks beyond "no crash": a broken promise prints what
// broke and aborts, which libFuzzer reports as a crash with its input, and a replay as a failed
// test.
#include <cstdio>
#include <cstdlib>

namespace engine::testing {

[[noreturn]] inline void FuzzCheckFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

}  // namespace engine::testing

#define ORVIX_FUZZ_CHECK(condition, what) \
    ((condition) ? static_cast<void>(0) : ::engine::testing::FuzzCheckFailed(what, __FILE__, __LINE__))
