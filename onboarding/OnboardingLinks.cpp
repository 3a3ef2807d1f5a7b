/*
 * Passes taps on the onboarding's links to a replaceable opener: a button link hands over its own
 * address, a label finds the tapped link's id and hands over the terms address, and an empty
 * address is logged instead.
 */
#include "onboarding/OnboardingLinks.h"

#include "engine/core/Log.h"
#include "pad/settings/SettingsScreen.h"
#include "platform/os/Browser.h"

namespace StompwellScripts::Onboarding {

UrlOpener BrowserOpener() {
    return [](const std::string& url) { platform::os::Browser::Open(url); };
}

void HyperlinkText::Awake() {
    if (!_button) return;
    engine::WeakRef<HyperlinkText> self(this);
    _button->onClick.Subscribe([self] {
        HyperlinkText* link = self.Get();
        if (!link) return;
        if (link->_url.empty()) {
            engine::Log::Error("[Onboarding] this link has no address");
            return;
        }
        // Address and opener are read at the tap, so both may be set after Awake.
        if (link->open) link->open(link->_url);
    });
}

void TextMeshProLinkClickHandler::OnPointerClick(engine::ui::PointerEventData& data) {
    if (!_text) return;
    const int index = _text->FindIntersectingLink(data.position);
    // A negative index means the tap hit no link.
    if (index < 0) return;
    const std::string& id = _text->links().at(static_cast<std::size_t>(index)).id;
    if (id != "link1" && id != "link2" && id != "link3") return;
    if (_termsOfServiceUrl.empty()) {
        engine::Log::Error("[Onboarding] no terms of service address is configured");
        return;
    }
    if (open) open(_termsOfServiceUrl);
}

std::string ConfiguredTermsOfServiceUrl() {
    return SettingsScreen::ConfiguredLinks().termsOfService;
}

}  // namespace StompwellScripts::Onboarding
