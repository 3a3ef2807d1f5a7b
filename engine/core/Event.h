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

// Owns one subscription made by Event::Scoped: ends it when destroyed, reset or assigned over,
// and does nothing once the event is gone. Kept as a member, it goes with its owner.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    template <class... Args>
    friend class Event;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    std::function<void()> cancel_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    // Copies get their own list (a copied owner does not share its subscribers' removals).
    Event(const Event& other) : state_(std::make_shared<State>(*other.state_)) {}
    Event& operator=(const Event& other) {
        if (this != &other) state_ = std::make_shared<State>(*other.state_);
        return *this;
    }
    Event(Event&& other) noexcept : Event(static_cast<const Event&>(other)) {}
    Event& operator=(Event&& other) noexcept { return *this = static_cast<const Event&>(other); }

    SubscriptionId Subscribe(Handler handler) {
        SubscriptionId id = ++state_->lastId;
        state_->handlers.push_back(std::make_unique<Entry>(Entry{id, std::move(handler)}));
        return id;
    }

    // The subscription lasts as long as the handle; the event must stay where it is (not be
    // copied or moved) while the handle lives.
    Subscription Scoped(Handler handler) {
        const SubscriptionId id = Subscribe(std::move(handler));
        return Subscription([weak = std::weak_ptr<State>(state_), id] {
            if (std::shared_ptr<State> s = weak.lock()) s->Remove(id);
        });
    }

    // Returns false when the id is not (or no longer) subscribed.
    bool Unsubscribe(SubscriptionId id) { return state_->Remove(id); }

    void Clear() {
        State& s = *state_;
        for (auto& entry : s.handlers) entry->removed = true;
        s.removed = true;
        if (s.raising == 0) s.Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& entry : state_->handlers) n += entry->removed ? 0 : 1;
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
        // Entries stay where they are and a removed one keeps its callable until the outermost
        // raise ends, so a handler may unsubscribe itself or subscribe others while it runs.
        const std::size_t count = s->handlers.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry& entry = *s->handlers[i];
            if (!entry.removed) entry.handler(args...);
        }
    }
    void operator()(const Args&... args) { Raise(args...); }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
        bool removed = false;
    };
    struct State {
        std::vector<std::unique_ptr<Entry>> handlers;
        SubscriptionId lastId = 0;
        int raising = 0;
        bool removed = false;
        State() = default;
        State(const State& other) : lastId(other.lastId) {
            for (const auto& entry : other.handlers)
                if (!entry->removed) handlers.push_back(std::make_unique<Entry>(*entry));
        }
        State& operator=(const State&) = delete;
        bool Remove(SubscriptionId id) {
            for (auto& entry : handlers) {
                if (entry->id == id && !entry->removed) {
                    entry->removed = true;
                    removed = true;
                    if (raising == 0) Compact();
                    return true;
                }
            }
            return false;
        }
        void Compact() {
            std::erase_if(handlers, [](const std::unique_ptr<Entry>& e) { return e->removed; });
            removed = false;
        }
    };

    std::shared_ptr<State> state_;
};

}  // namespace engine
