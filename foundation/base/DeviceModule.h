#pragma once
#include <memory>

#include "foundation/base/DeviceManager.h"

namespace Orvix::Kit::BaseKit::Devices {

class DeviceModule {
public:
    // A device manager with the platform's model and the default locale's country, upper-cased
    // (empty when the locale or its country is missing), both read through the Java bridge.
    std::unique_ptr<DeviceManager> ProvideDeviceManager() const;
};

}  // namespace Orvix::Kit::BaseKit::Devices
