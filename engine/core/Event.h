#pragma once
// Subscribe/unsubscribe event list, raised on the main thread.
//
// Defined behaviours: subscribing the same callable twice calls it twice; a handler removed while
// the event is being raised is not called afterwards in that raise; a handler added while raising
// is first called on the next raise. Raising from inside a handler is allowed (nested raise), and
// so is destroying the event's owner from inside a handler: the raise then ends quietly.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    // Copies get their own list (a copied owner does not share its subscribers' removals).
    Event(const Event& other) : state_(std::make_shared<State>(*other.state_)) { state_->raising = 0; }
    Event& operator=(const Event& other) {
        if (this != &other) {
            state_ = std::make_shared<State>(*other.state_);
            state_->raising = 0;
        }
        return *this;
    }
    Event(Event&& other) noexcept : Event(static_cast<const Event&>(other)) {}
    Event& operator=(Event&& other) noexcept { return *this = static_cast<const Event&>(other); }

    SubscriptionId Subscribe(Handler handler) {
        SubscriptionId id = ++state_->lastId;
        state_->handlers.push_back({id, std::move(handler)});
        return id;
    }

    // Returns false when the id is not (or no longer) subscribed.
    bool Unsubscribe(SubscriptionId id) {
        State& s = *state_;
        for (auto& entry : s.handlers) {
            if (entry.id == id && entry.handler) {
                entry.handler = nullptr;
                s.removed = true;
                if (s.raising == 0) s.Compact();
                return true;
            }
        }
        return false;
    }

    void Clear() {
        State& s = *state_;
        for (auto& entry : s.handlers) entry.handler = nullptr;
        s.removed = true;
        if (s.raising == 0) s.Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& entry : state_->handlers) n += entry.handler ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    // Arguments are passed by copy to every handler so a handler cannot move them away from
    // the next one.
    void Raise(const Args&... args) {
        // Held for the whole raise: a handler may destroy the object that owns this event.
        std::shared_ptr<State> s = state_;
        ++s->raising;
        struct Guard {
            State& state;
            ~Guard() {
                if (--state.raising == 0 && state.removed) state.Compact();
            }
        } guard{*s};
        const std::size_t count = s->handlers.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!s->handlers[i].handler) continue;
            Handler h = s->handlers[i].handler;  // the handler may unsubscribe itself
            h(args...);
        }
    }
    void operator()(const Args&... args) { Raise(args...); }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
    };
    struct State {
        std::vector<Entry> handlers;
        SubscriptionId lastId = 0;
        int raising = 0;
        bool removed = false;
        void Compact() {
            std::erase_if(handlers, [](const Entry& e) { return !e.handler; });
            removed = false;
        }
    };

    std::shared_ptr<State> state_;
};

}  // namespace engine
