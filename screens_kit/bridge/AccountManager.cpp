/*
 * Counts each start, then marks the user refreshed once the readiness test, if one is set, passes.
 */
#include "screens_kit/bridge/AccountManager.h"

namespace StompwellScripts::DynamicScreens {

engine::Routine LocalAccountManager::Initialize() {
    ++_initializeCount;
    if (_ready) {
        auto ready = _ready;
        co_await engine::WaitUntil(ready);
    }
    _userRefreshed = true;
}

}  // namespace StompwellScripts::DynamicScreens
