#pragma once
// Whether the device has a network it could reach a server through. By default a network
// interface other than loopback must be up with an address; tests and hosts can fix the answer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace platform::http {

// An answer that costs a system call, asked again once it is older than `keep`. Any thread.
class KeptAnswer {
public:
    using Clock = std::chrono::steady_clock;
    KeptAnswer(Clock::duration keep, std::function<bool()> ask) : keep_(keep), ask_(std::move(ask)) {}
    bool Get(Clock::time_point now);

private:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();
    Clock::duration keep_;
    std::function<bool()> ask_;
    // When it was asked, shifted left, and the answer in the lowest bit: one word, so a reader
    // never pairs one answer with another's time.
    std::atomic<std::int64_t> kept_{kNever};
};

class NetworkReachability {
public:
    // The system's answer is kept for a second: every event sent asks, and listing the
    // interfaces costs about a millisecond, while a network that comes or goes is seen soon.
    static bool IsReachable();
    // nullopt goes back to asking the system.
    static void SetOverride(std::optional<bool> reachable);
    static std::optional<bool> Override();
};

// Fixes the answer for a scope (a test) and restores the previous one.
class ScopedReachability {
public:
    explicit ScopedReachability(bool reachable) : previous_(NetworkReachability::Override()) {
        NetworkReachability::SetOverride(reachable);
    }
    ~ScopedReachability() { NetworkReachability::SetOverride(previous_); }
    void Set(bool reachable) { NetworkReachability::SetOverride(reachable); }
    ScopedReachability(const ScopedReachability&) = delete;
    ScopedReachability& operator=(const ScopedReachability&) = delete;

private:
    std::optional<bool> previous_;
};

}  // namespace platform::http
