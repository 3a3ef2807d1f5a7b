#pragma once
// An event raised on the SDK's threads while the main thread subscribes and unsubscribes: all
// three take one lock. Handlers only hand their values over to the main thread, so holding the
// lock while they run is short; the lock is recursive for a handler that runs on the main thread
// and reaches the same event again.
#include <mutex>

#include "engine/core/Event.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

template <class... Args>
class SdkEvent {
public:
    using Handler = typename engine::Event<Args...>::Handler;

    engine::SubscriptionId Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        return event_.Subscribe(std::move(handler));
    }
    bool Unsubscribe(engine::SubscriptionId id) {
        std::lock_guard lock(mutex_);
        return event_.Unsubscribe(id);
    }
    void Raise(const Args&... args) {
        std::lock_guard lock(mutex_);
        event_.Raise(args...);
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return event_.Count();
    }

private:
    mutable std::recursive_mutex mutex_;
    engine::Event<Args...> event_;
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
