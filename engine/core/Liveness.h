#pragma once
// Tells a callback whether the object that made it still stands, for callbacks that may come
// after their owner is gone (a request's completion, a job's end, a hand-off to the main thread).
//
// Defined behaviours: the owner holds a `Liveness` member; a callback captures its `Observe()`
// and does nothing when `!alive()`. The token ends when the owner is destroyed, or earlier at
// End() (an OnDestroy that silences its callbacks before the object goes), and never comes back.
// A copied or moved owner gets a token of its own: observers follow the object they observed,
// never its copy. An observer may be copied and checked on any thread; its answer only holds
// against the owner's destruction on the thread that destroys it.
#include <memory>
#include <utility>

namespace engine {

class LivenessObserver {
public:
    LivenessObserver() = default;  // never alive
    bool alive() const { return !token_.expired(); }

private:
    friend class Liveness;
    explicit LivenessObserver(std::weak_ptr<const char> token) : token_(std::move(token)) {}
    std::weak_ptr<const char> token_;
};

class Liveness {
public:
    Liveness() = default;
    Liveness(const Liveness&) : Liveness() {}
    Liveness(Liveness&&) noexcept : Liveness() {}
    Liveness& operator=(const Liveness&) { return *this; }
    Liveness& operator=(Liveness&&) noexcept { return *this; }
    ~Liveness() = default;

    LivenessObserver Observe() const { return LivenessObserver(token_); }
    void End() { token_.reset(); }
    bool alive() const { return token_ != nullptr; }

private:
    std::shared_ptr<const char> token_ = std::make_shared<const char>(0);
};

}  // namespace engine
