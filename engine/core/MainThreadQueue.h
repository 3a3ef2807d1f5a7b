#pragma once
// A lock-protected queue of actions posted from any thread and drained on the main thread.
// Drain swaps the queue out under the lock and runs the actions after releasing it, so an
// action may post again (it runs on the next drain). A post wakes a host waiting for one.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

class MainThreadQueue {
public:
    using Action = std::function<void()>;

    void Post(Action action) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(action));
        posted_.notify_all();
    }

    // Waits until an action is queued or the deadline passes; true when one is queued.
    bool WaitForPost(std::chrono::steady_clock::time_point deadline) const {
        std::unique_lock lock(mutex_);
        return posted_.wait_until(lock, deadline, [this] { return !pending_.empty(); });
    }

    // Runs every action posted before the call; an action that throws is logged and the rest
    // still run. Returns the number of actions run.
    std::size_t Drain() {
        std::vector<Action> batch;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return 0;
            batch.swap(pending_);
        }
        for (auto& action : batch) {
            try {
                action();
            } catch (...) {
                Log::Exception(std::current_exception(), "main-thread action");
            }
        }
        return batch.size();
    }

    bool Empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable posted_;
    std::vector<Action> pending_;
};

}  // namespace engine
