#pragma once
// The consent dialog: a description with links to the ad network's pages, accept and decline.
// Either answer goes to the consent object, hides the dialog and runs the completion once.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "foundation/ads/MaxConsent.h"

namespace OrvixKits {

class OrvixConsentDialog : public engine::Behaviour, public engine::ui::IPointerClickHandler {
public:
    static constexpr const char* kUrlLink = "consent_applovin_url_link";
    static constexpr const char* kPartnerLink = "consent_applovin_partner_link";
    static constexpr const char* kPrivacyLink = "consent_applovin_privacy_link";

    // The page a link id opens, or "" for an id that opens nothing.
    static std::string UrlForLink(const std::string& linkId);

    // Throws engine::Exception for a null consent object.
    void Show(IAdsKitConsent* adsKitFacade, std::function<void()> consentFlowCompletionCallback);
    void OnValidateClicked();
    void OnDeclineClicked();
    void Close();
    bool IsDisplayed() const;
    void OnPointerClick(engine::ui::PointerEventData& event) override;

    // The rich text whose links are followed.
    void SetDescription(engine::ui::Text* description) { description_ = description; }
    engine::ui::Text* description() const { return description_.Get(); }

private:
    IAdsKitConsent* facade_ = nullptr;
    std::function<void()> completion_;
    engine::WeakRef<engine::ui::Text> description_;
};

}  // namespace OrvixKits
