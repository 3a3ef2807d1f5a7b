#pragma once
// The push kit: screens an opened push asks for, and its subscription to the push SDK.
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace Orvix::Kit::PushKit {

class IPushKit {
public:
    virtual ~IPushKit() = default;
    engine::Event<std::string> PushOpenAppScreen;
    engine::Event<std::string> PushOpenDynamicScreen;
    // Subscribes to the push SDK's token and message events; returns at once.
    virtual void Initialize() = 0;
    virtual void Dispose() = 0;
};

// This build has no push service: the kit subscribes to nothing and never raises its events.
class LocalPushKit final : public IPushKit {
public:
    void Initialize() override;
    void Dispose() override;
    bool IsInitialized() const { return _initialized; }
    bool IsDisposed() const { return _disposed; }

private:
    bool _initialized = false;
    bool _disposed = false;
};

class PushKitModule {
public:
    explicit PushKitModule(bool isEditor) : _isEditor(isEditor) {}
    std::unique_ptr<IPushKit> GetPushKitManager() const;

private:
    bool _isEditor;
};

}  // namespace Orvix::Kit::PushKit
