/*
 * Records each event on the thread that delivers it and lets the test's thread wait for or copy
 * the record. One mutex guards the list and the hook, and each arrival wakes the waiters.
 */
#pragma once
// Collects audio events from the notifier thread, with the thread each arrived on.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/EventNotifier.h"

namespace platform::audio::fixtures {

class EventCollector {
public:
    struct Seen {
        AudioEvent event;
        std::thread::id thread;
    };

    // The handler keeps a pointer to this collector, which must outlive whatever calls it.
    EventNotifier::Handler Handler() {
        return [this](const AudioEvent& e) {
            std::function<void(const AudioEvent&)> hook;
            {
                // The hook is copied under the lock but run without it, so it may call the
                // collector's own methods without deadlock.
                std::lock_guard lock(mutex_);
                hook = before_;
            }
            // If the hook throws, the lines below are skipped and the event is never recorded.
            if (hook) hook(e);
            std::lock_guard lock(mutex_);
            seen_.push_back({e, std::this_thread::get_id()});
            changed_.notify_all();
        };
    }

    // Waits (bounded) until `count` events of `kind` have arrived.
    bool WaitFor(AudioEvent::Kind kind, std::size_t count = 1,
                 std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            std::size_t n = 0;
            // Counts everything since the last Clear, so events that came before the call count
            // too.
            for (const auto& s : seen_) n += s.event.kind == kind ? 1 : 0;
            return n >= count;
        });
    }

    std::vector<Seen> All() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<AudioEvent> Events() const {
        std::vector<AudioEvent> out;
        // All takes the lock and returns a copy; locking here as well would deadlock, as the mutex
        // isn't recursive.
        for (const auto& s : All()) out.push_back(s.event);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }

    // Runs on the notifier thread before an event is recorded.
    void Before(std::function<void(const AudioEvent&)> hook) {
        std::lock_guard lock(mutex_);
        before_ = std::move(hook);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
    std::function<void(const AudioEvent&)> before_;
};

}  // namespace platform::audio::fixtures
