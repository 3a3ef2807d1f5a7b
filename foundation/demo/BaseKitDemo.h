#pragma once
// The base kit's demo scene: device facts, the installation id and the market distribution,
// each written to the log (and shown on screen) by a button. The app never loads it; it opens
// with `--scene base-kit-demo`.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "foundation/base/DeviceManagerImpl.h"
#include "foundation/base/InstallationIdProvider.h"
#include "foundation/base/MarketDistributionBehaviour.h"

namespace Orvix::Kit::BaseKit {

class BaseKitExemple final : public engine::Behaviour {
public:
    static constexpr const char* DemoCountryCode = "FR";

    std::unique_ptr<Devices::DeviceManagerImpl> deviceManager;
    std::unique_ptr<InstallationIdProvider> installationIdProvider;
    MarketDistributions::MarketDistributionBehaviour* marketDistribution = nullptr;
    // Where the last line is shown, when the scene has one.
    engine::ui::Text* status = nullptr;

    void PrintScreenRatio();
    void PrintInstallationId();
    void PrintMarketDistribution();

protected:
    void Start() override;

private:
    void Write(const std::string& line);
};

// The demo's objects: the component on an object with its market distribution, and a canvas
// with a button per operation and the last line written.
BaseKitExemple* BuildBaseKitDemoScene();

}  // namespace Orvix::Kit::BaseKit
