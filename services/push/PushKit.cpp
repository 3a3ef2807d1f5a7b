#include "services/push/PushKit.h"

#include "engine/core/Log.h"

namespace Orvix::Kit::PushKit {

namespace {
const engine::Logger kLog("PushKit");
}

void LocalPushKit::Initialize() {
    if (PushOpenAppScreen.Empty()) kLog.Error("PushOpenAppScreen has no subscriber");
    if (PushOpenDynamicScreen.Empty()) kLog.Error("PushOpenDynamicScreen has no subscriber");
    _initialized = true;
}

void LocalPushKit::Dispose() { _disposed = true; }

std::unique_ptr<IPushKit> PushKitModule::GetPushKitManager() const { return std::make_unique<LocalPushKit>(); }

}  // namespace Orvix::Kit::PushKit
