#pragma once
// The onboarding's links: a text button that opens its address, and a label whose link tags
// open the terms of service. Only http and https addresses are ever opened.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::Onboarding {

// Opens an address in the desktop's browser; tests replace it.
using UrlOpener = std::function<void(const std::string& url)>;
UrlOpener BrowserOpener();

class HyperlinkText final : public engine::Behaviour {
public:
    engine::ui::Button* _button = nullptr;
    std::string _url;
    UrlOpener open = BrowserOpener();

protected:
    void Awake() override;
};

// The label's link ids "link1", "link2" and "link3" open the terms of service at its secure
// address; any other id, or a tap beside the links, does nothing.
class TextMeshProLinkClickHandler final : public engine::Behaviour, public engine::ui::IPointerClickHandler {
public:
    engine::ui::Text* _text = nullptr;
    std::string _termsOfServiceUrl;
    UrlOpener open = BrowserOpener();

    void OnPointerClick(engine::ui::PointerEventData& data) override;
};

// The terms page of the app's configuration ("terms_of_service_url").
std::string ConfiguredTermsOfServiceUrl();

}  // namespace StompwellScripts::Onboarding
