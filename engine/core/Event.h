#pragma once
// Subscribe/unsubscribe event list, raised on the main thread.
//
// Defined behaviours: subscribing the same callable twice calls it twice; a handler removed while
// the event is being raised is not called afterwards in that raise; a handler added while raising
// is first called on the next raise. Raising from inside a handler is allowed (nested raise).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler) {
        SubscriptionId id = ++lastId_;
        handlers_.push_back({id, std::move(handler)});
        return id;
    }

    // Returns false when the id is not (or no longer) subscribed.
    bool Unsubscribe(SubscriptionId id) {
        for (auto& entry : handlers_) {
            if (entry.id == id && entry.handler) {
                entry.handler = nullptr;
                removed_ = true;
                if (raising_ == 0) Compact();
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& entry : handlers_) entry.handler = nullptr;
        removed_ = true;
        if (raising_ == 0) Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& entry : handlers_) n += entry.handler ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    // Arguments are passed by copy to every handler so a handler cannot move them away from
    // the next one.
    void Raise(const Args&... args) {
        ++raising_;
        struct Guard {
            Event* self;
            ~Guard() {
                if (--self->raising_ == 0 && self->removed_) self->Compact();
            }
        } guard{this};
        const std::size_t count = handlers_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!handlers_[i].handler) continue;
            Handler h = handlers_[i].handler;  // the handler may unsubscribe itself
            h(args...);
        }
    }
    void operator()(const Args&... args) { Raise(args...); }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
    };

    void Compact() {
        std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
        removed_ = false;
    }

    std::vector<Entry> handlers_;
    SubscriptionId lastId_ = 0;
    int raising_ = 0;
    bool removed_ = false;
};

}  // namespace engine
