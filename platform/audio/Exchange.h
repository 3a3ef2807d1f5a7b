#pragma once
// Hands immutable data (a sample table, a player's track) to the audio thread. Any thread except
// the audio thread publishes; the audio thread adopts the newest value with one atomic exchange.
// Old values are freed by Collect() on a non-audio thread, once the audio thread has
// acknowledged a newer generation, so the audio thread never frees or allocates.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

template <typename T>
class Exchange {
public:
    // Publisher side (never the audio thread).
    void Publish(std::shared_ptr<const T> value) {
        std::lock_guard lock(mutex_);
        auto node = std::make_unique<Node>(Node{std::move(value), ++generation_});
        Node* raw = node.get();
        held_.push_back(std::move(node));
        pending_.exchange(raw, std::memory_order_acq_rel);
        CollectLocked();
    }
    void Collect() {
        std::lock_guard lock(mutex_);
        CollectLocked();
    }
    // The value last published, as the publisher side sees it.
    std::shared_ptr<const T> Latest() const {
        std::lock_guard lock(mutex_);
        return held_.empty() ? nullptr : held_.back()->value;
    }

    // True once the audio thread has taken the value last published (or nothing was published).
    bool Adopted() const {
        std::lock_guard lock(mutex_);
        return acknowledged_.load(std::memory_order_acquire) >= generation_;
    }

    // Audio thread: takes a newly published value, if any. The caller must drop every pointer
    // into the previous value before calling Acknowledge().
    bool Adopt() {
        Node* node = pending_.exchange(nullptr, std::memory_order_acq_rel);
        if (node == nullptr) return false;
        current_ = node;
        return true;
    }
    void Acknowledge() {
        if (current_ != nullptr) acknowledged_.store(current_->generation, std::memory_order_release);
    }
    const T* Current() const { return current_ != nullptr ? current_->value.get() : nullptr; }

private:
    struct Node {
        std::shared_ptr<const T> value;
        std::uint64_t generation;
    };
    void CollectLocked() {
        const std::uint64_t acked = acknowledged_.load(std::memory_order_acquire);
        std::erase_if(held_, [acked](const std::unique_ptr<Node>& n) { return n->generation < acked; });
    }

    mutable std::mutex mutex_;  // publishers only
    std::vector<std::unique_ptr<Node>> held_;
    std::uint64_t generation_ = 0;
    std::atomic<Node*> pending_{nullptr};
    std::atomic<std::uint64_t> acknowledged_{0};
    Node* current_ = nullptr;  // audio thread only
};

}  // namespace platform::audio
