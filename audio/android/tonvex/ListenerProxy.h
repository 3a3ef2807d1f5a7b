#pragma once
// Base of the binding's listener proxies. The SDK keeps the proxy and may call it from any
// thread at any time, also while the unit it reports to is going away: the unit is reached only
// under the proxy's lock, and a unit detaches itself before it dies. Callbacks before Attach, or
// after Detach, are ignored.
#include <mutex>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

template <class Unit>
class ListenerProxy : public platform::android::Proxy {
public:
    using Proxy::Proxy;

    void Detach() {
        std::lock_guard lock(mutex_);
        unit_ = nullptr;
    }

    platform::android::Value Invoke(const std::string& methodName,
                                    const std::vector<platform::android::Value>& args) final {
        std::lock_guard lock(mutex_);
        if (unit_) Dispatch(*unit_, methodName, args);
        return {};
    }

protected:
    void SetUnit(Unit* unit) {
        std::lock_guard lock(mutex_);
        unit_ = unit;
    }
    virtual void Dispatch(Unit& unit, const std::string& methodName,
                          const std::vector<platform::android::Value>& args) = 0;

    static int IntArg(const std::vector<platform::android::Value>& args, std::size_t i) {
        const auto* v = i < args.size() ? args[i].TryGet<std::int32_t>() : nullptr;
        return v ? *v : 0;
    }
    static bool BoolArg(const std::vector<platform::android::Value>& args, std::size_t i) {
        const auto* v = i < args.size() ? args[i].TryGet<bool>() : nullptr;
        return v && *v;
    }

private:
    std::recursive_mutex mutex_;
    Unit* unit_ = nullptr;
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
