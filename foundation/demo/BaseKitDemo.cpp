#include "foundation/demo/BaseKitDemo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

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

namespace {

using namespace engine::ui;

engine::ui::Button* DemoButton(RectTransform* parent, const std::string& label, float y) {
    RectTransform* rect = CreateRect(label, parent);
    rect->SetAnchors({0.1f, 1}, {0.9f, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, 150});
    rect->SetAnchoredPosition({0, y});
    auto* image = rect->gameObject().AddComponent<Image>();
    image->SetSprite(engine::render::AppSprite("rounded_rect"));
    image->SetType(Image::Type::Sliced);
    image->SetColor({0.22f, 0.55f, 1.00f, 1});
    RectTransform* textRect = CreateRect("Label", rect);
    textRect->SetAnchors({0, 0}, {1, 1});
    textRect->SetSizeDelta({0, 0});
    auto* text = textRect->gameObject().AddComponent<Text>();
    text->SetText(label);
    text->SetFontSize(56);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    auto* button = rect->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(image);
    return button;
}

}  // namespace

BaseKitExemple* BuildBaseKitDemoScene() {
    auto* object = engine::GameObject::Create("BaseKitExemple");
    object->AddComponent<MarketDistributions::MarketDistributionBehaviour>();
    auto* demo = object->AddComponent<BaseKitExemple>();
    if (EventSystem::current() == nullptr)
        engine::GameObject::Create("EventSystem")->AddComponent<EventSystem>();

    auto* canvasObject = CreateUIObject("BaseKitDemoCanvas", nullptr);
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution({1242, 2208});
    scaler->matchWidthOrHeight = 0.5f;
    RectTransform* root = &RectTransform::Of(*canvasObject);
    RectTransform* background = CreateRect("Background", root);
    background->SetAnchors({0, 0}, {1, 1});
    background->SetSizeDelta({0, 0});
    background->gameObject().AddComponent<Image>()->SetColor({0.08f, 0.07f, 0.14f, 1});

    engine::WeakRef<BaseKitExemple> weak(demo);
    DemoButton(root, "Screen ratio", -300)->onClick.Subscribe([weak] {
        if (auto* d = weak.Get()) d->PrintScreenRatio();
    });
    DemoButton(root, "Installation id", -500)->onClick.Subscribe([weak] {
        if (auto* d = weak.Get()) d->PrintInstallationId();
    });
    DemoButton(root, "Market distribution", -700)->onClick.Subscribe([weak] {
        if (auto* d = weak.Get()) d->PrintMarketDistribution();
    });
    RectTransform* statusRect = CreateRect("Status", root);
    statusRect->SetAnchors({0.05f, 0.2f}, {0.95f, 0.5f});
    statusRect->SetSizeDelta({0, 0});
    demo->status = statusRect->gameObject().AddComponent<Text>();
    demo->status->SetFontSize(44);
    demo->status->SetAlignment(TextAnchor::MiddleCenter);
    demo->status->SetColor({1, 1, 1, 0.8f});
    return demo;
}

}  // namespace Orvix::Kit::BaseKit
