#pragma once
// Replaces the global allocator of the test executable that includes it — include it from one
// file of that executable only — so a test can prove that a path allocates and frees nothing:
// while `counting` is set on a thread, that thread's allocations and frees are counted.
#include <atomic>
#include <cstdlib>
#include <new>

namespace engine::testing::alloc {
inline thread_local bool counting = false;
inline std::atomic<long> allocations{0};
inline std::atomic<long> frees{0};
}  // namespace engine::testing::alloc

void* operator new(std::size_t size) {
    if (engine::testing::alloc::counting) engine::testing::alloc::allocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    if (engine::testing::alloc::counting && p != nullptr) engine::testing::alloc::frees.fetch_add(1);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
