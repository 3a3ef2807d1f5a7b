#pragma once
// A lock-protected queue of actions posted from any thread and drained on the main thread.
// Drain swaps the queue out under the lock and runs the actions after releasing it, so an
// action may post again (it runs on the next drain).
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
    std::vector<Action> pending_;
};

}  // namespace engine
