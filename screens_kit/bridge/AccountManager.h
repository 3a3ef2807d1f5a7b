#pragma once
// The screens kit's view of the account: a routine that follows the account until the account
// kit is ready, then refreshes the user record.
#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace StompwellScripts::DynamicScreens {

class IAccountManager {
public:
    virtual ~IAccountManager() = default;
    virtual engine::Routine Initialize() = 0;
};

// The account kit of this build keeps no account: it is ready as soon as it is asked, unless a
// readiness test says otherwise.
class LocalAccountManager final : public IAccountManager {
public:
    explicit LocalAccountManager(std::function<bool()> ready = nullptr) : _ready(std::move(ready)) {}
    engine::Routine Initialize() override;
    int InitializeCount() const { return _initializeCount; }
    bool UserRefreshed() const { return _userRefreshed; }

private:
    std::function<bool()> _ready;
    int _initializeCount = 0;
    bool _userRefreshed = false;
};

}  // namespace StompwellScripts::DynamicScreens
