#pragma once
// A bounded single-producer single-consumer ring. One thread pushes, one thread pops; neither
// blocks, locks or allocates after construction, so the real-time audio thread may sit on either
// end. T must be trivially copyable so a slot is a plain copy.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace platform::audio {

template <typename T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>, "ring slots are copied as plain values");

public:
    // Holds at least `capacity` items; the storage is rounded up to a power of two.
    explicit SpscRing(std::size_t capacity) {
        std::size_t size = 2;
        while (size < capacity + 1) size <<= 1;
        mask_ = size - 1;
        slots_ = std::make_unique<T[]>(size);
    }
    // The same, with the slots left unwritten until TouchSlots: a large ring's pages are then
    // mapped where that runs, not by its constructor.
    struct Unwritten {};
    SpscRing(std::size_t capacity, Unwritten) {
        std::size_t size = 2;
        while (size < capacity + 1) size <<= 1;
        mask_ = size - 1;
        slots_ = std::make_unique_for_overwrite<T[]>(size);
    }
    // Writes every slot once; on any one thread, before anything is pushed.
    void TouchSlots() { std::fill_n(slots_.get(), mask_ + 1, T{}); }
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t Capacity() const { return mask_; }

    // Producer side.
    bool Push(const T& item) { return PushMany(&item, 1) == 1; }
    // Pushes as many of `count` items as fit; returns how many.
    std::size_t PushMany(const T* items, std::size_t count) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        const std::size_t free = mask_ - ((head - tail) & mask_);
        const std::size_t n = std::min(count, free);
        const std::size_t start = head & mask_;
        const std::size_t first = std::min(n, mask_ + 1 - start);
        std::copy_n(items, first, slots_.get() + start);
        if (n > first) std::copy_n(items + first, n - first, slots_.get());
        head_.store(head + n, std::memory_order_release);
        return n;
    }
    std::size_t FreeSpace() const {
        return mask_ -
               ((head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire)) & mask_);
    }

    // Consumer side.
    bool Pop(T& item) { return PopMany(&item, 1) == 1; }
    std::size_t PopMany(T* items, std::size_t count) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, (head - tail) & mask_);
        const std::size_t start = tail & mask_;
        const std::size_t first = std::min(n, mask_ + 1 - start);
        std::copy_n(slots_.get() + start, first, items);
        if (n > first) std::copy_n(slots_.get(), n - first, items + first);
        tail_.store(tail + n, std::memory_order_release);
        return n;
    }
    std::size_t Available() const {
        return (head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_relaxed)) & mask_;
    }

private:
    // Indices grow without bound and are masked on use; the distance between them never exceeds
    // the capacity, so the masked difference is exact.
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
    std::size_t mask_ = 0;
    std::unique_ptr<T[]> slots_;
};

}  // namespace platform::audio
