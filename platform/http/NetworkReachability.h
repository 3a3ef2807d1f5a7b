#pragma once
// Whether the device has a network it could reach a server through. By default a network
// interface other than loopback must be up with an address; tests and hosts can fix the answer.
#include <optional>

namespace platform::http {

class NetworkReachability {
public:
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
