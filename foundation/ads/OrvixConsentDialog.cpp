/*
 * Shows the consent question, passes the player's answer to the consent object and opens the links
 * in the description. Show stores the consent object and the completion, then activates the game
 * object, whose active state is the only record of being displayed. Both answer buttons end in
 * Close, which hides the dialog before it runs the completion.
 */
#include "foundation/ads/OrvixConsentDialog.h"

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "foundation/ads/Debugger.h"
#include "platform/os/Browser.h"

namespace OrvixKits {

std::string OrvixConsentDialog::UrlForLink(const std::string& linkId) {
    static const std::string site = "https://www.applovin.com/";
    if (linkId == kUrlLink) return site;
    if (linkId == kPartnerLink) return site + "partners/";
    if (linkId == kPrivacyLink) return site + "privacy/";
    return "";
}

void OrvixConsentDialog::Show(IAdsKitConsent* adsKitFacade,
                              std::function<void()> consentFlowCompletionCallback) {
    if (!adsKitFacade) throw engine::Exception("AdsKitFacade can't be null when given to OrvixConsentDialog");
    facade_ = adsKitFacade;
    completion_ = std::move(consentFlowCompletionCallback);
    gameObject().SetActive(true);
}

void OrvixConsentDialog::OnValidateClicked() {
    // A second click in the same showing finds the object inactive and stops here, so consent is
    // not answered twice.
    if (!IsDisplayed()) return;
    if (facade_) facade_->GrantConsentGdpr();
    Close();
}

void OrvixConsentDialog::OnDeclineClicked() {
    if (!IsDisplayed()) return;
    if (facade_) facade_->RevokeConsentGdpr();
    Close();
}

void OrvixConsentDialog::Close() {
    gameObject().SetActive(false);
    // Once per showing, however often the buttons are hit.
    std::function<void()> completion = std::move(completion_);
    // A moved-from std::function has an unspecified state, hence the explicit reset. Calling the
    // local copy lets the completion call Show again without losing its new callback.
    completion_ = nullptr;
    if (completion) completion();
}

bool OrvixConsentDialog::IsDisplayed() const {
    return gameObject().activeSelf();
}

void OrvixConsentDialog::OnPointerClick(engine::ui::PointerEventData& event) {
    engine::ui::Text* text = description_.Get();
    if (!text) return;
    const int index = text->FindIntersectingLink(event.position);
    if (index < 0 || index >= static_cast<int>(text->links().size())) return;
    const std::string url = UrlForLink(text->links()[static_cast<std::size_t>(index)].id);
    if (url.empty()) return;
    Debugger::Log("open " + url);
    platform::os::Browser::Open(url);
}

}  // namespace OrvixKits
