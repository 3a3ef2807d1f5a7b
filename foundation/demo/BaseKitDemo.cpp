#include "foundation/demo/BaseKitDemo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/demo/DemoUi.h"

namespace Orvix::Kit::BaseKit {

void BaseKitExemple::Start() {
    deviceManager = std::make_unique<Devices::DeviceManagerImpl>("test", DemoCountryCode);
    installationIdProvider = std::make_unique<InstallationIdProvider>();
    marketDistribution = gameObject().GetComponent<MarketDistributions::MarketDistributionBehaviour>();
    if (marketDistribution) marketDistribution->Init(deviceManager.get());
}

void BaseKitExemple::Write(const std::string& line) {
    engine::Log::Info(line);
    if (status) status->SetText(line);
}

void BaseKitExemple::PrintScreenRatio() {
    Write("Screen ratio : " + std::string(ToString(deviceManager->GetScreenRatio())));
}

void BaseKitExemple::PrintInstallationId() {
    Write("installation id : " + installationIdProvider->GetInstallationId());
}

void BaseKitExemple::PrintMarketDistribution() {
    const std::string store =
        marketDistribution
            ? std::string(MarketDistributions::ToString(marketDistribution->GetStoreDistribution()))
            : "?";
    Write("build Target " + std::string(Devices::ToString(deviceManager->GetDeviceTarget())) +
          " market distribution " + store + " running type" +
          std::string(ToString(deviceManager->GetRuntimeType())));
}

BaseKitExemple* BuildBaseKitDemoScene() {
    auto* object = engine::GameObject::Create("BaseKitExemple");
    object->AddComponent<MarketDistributions::MarketDistributionBehaviour>();
    auto* demo = object->AddComponent<BaseKitExemple>();
    engine::ui::RectTransform* root = Demo::DemoCanvas("BaseKitDemoCanvas");
    engine::WeakRef<BaseKitExemple> weak(demo);
    Demo::DemoButton(root, "Screen ratio", -300)->onClick.Subscribe([weak] {
        if (auto* d = weak.Get()) d->PrintScreenRatio();
    });
    Demo::DemoButton(root, "Installation id", -450)->onClick.Subscribe([weak] {
        if (auto* d = weak.Get()) d->PrintInstallationId();
    });
    Demo::DemoButton(root, "Market distribution", -600)->onClick.Subscribe([weak] {
        if (auto* d = weak.Get()) d->PrintMarketDistribution();
    });
    demo->status = Demo::DemoStatus(root);
    return demo;
}

}  // namespace Orvix::Kit::BaseKit
