#pragma once
// Base of the binding's listener proxies. The SDK keeps the proxy and may call it from any
// thread at any time, also while the unit it reports to is going away: the proxy holds the unit
// weakly and keeps it alive for the length of one callback, so that a callback whose handlers
// end the engine does not pull the unit away under itself. Callbacks before Attach, or after the
// unit detached or died, are ignored.
#include <memory>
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
        unit_.reset();
    }

    platform::android::Value Invoke(const std::string& methodName,
                                    const std::vector<platform::android::Value>& args) final {
        std::shared_ptr<Unit> unit;
        {
            std::lock_guard lock(mutex_);
            unit = unit_.lock();
        }
        if (unit) Dispatch(*unit, methodName, args);
        return {};
    }

protected:
    void SetUnit(const std::shared_ptr<Unit>& unit) {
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
    std::mutex mutex_;
    std::weak_ptr<Unit> unit_;
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
