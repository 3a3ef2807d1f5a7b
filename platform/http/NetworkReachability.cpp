/*
 * Answers whether a network is available, from a process-wide override if one is set, otherwise
 * from a briefly kept scan of the interfaces. Both are held in atomics, so callers on different
 * threads need no lock.
 */
#include "platform/http/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>

namespace platform::http {

namespace {
// -1 none, 0 unreachable, 1 reachable
std::atomic<int> g_override{-1};

bool SystemHasNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // cannot tell: let the request find out
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An interface without an address is listed with a null ifa_addr.
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

// Time 500 with the answer true is stored as 1001: shifting right gives 500, the low bit true.
// Threads that find the answer too old at once may each call ask_, and the last store stays.
bool KeptAnswer::Get(Clock::time_point now) {
    const std::int64_t at = now.time_since_epoch().count();
    const std::int64_t kept = kept_.load(std::memory_order_relaxed);
    if (kept != kNever && at - (kept >> 1) < keep_.count()) return (kept & 1) != 0;
    const bool answer = ask_();
    kept_.store(at * 2 + (answer ? 1 : 0), std::memory_order_relaxed);
    return answer;
}

bool NetworkReachability::IsReachable() {
    static KeptAnswer system(std::chrono::seconds(1), SystemHasNetwork);
    // The override comes first, so a fixed answer costs no scan.
    const int o = g_override.load();
    if (o >= 0) return o == 1;
    return system.Get(KeptAnswer::Clock::now());
}

void NetworkReachability::SetOverride(std::optional<bool> reachable) {
    g_override.store(reachable ? (*reachable ? 1 : 0) : -1);
}

std::optional<bool> NetworkReachability::Override() {
    const int o = g_override.load();
    if (o < 0) return std::nullopt;
    return o == 1;
}

}  // namespace platform::http
