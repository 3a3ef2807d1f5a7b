/*
 * Builds the consent dialog from its template, with no parent, and shows it with the caller's
 * completion.
 */
#include "services/ads/GdprDisplayer.h"

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "foundation/ads/OrvixConsentDialog.h"

namespace StompwellScripts::Ads {

void GdprDisplayer::DisplayGdpr(OrvixKits::IAdsKitConsent* adsKitFacade,
                                std::function<void()> completionCallback) {
    engine::GameObject* object = engine::Templates::Instantiate(consentDialogTemplate, nullptr);
    auto* dialog = object ? object->GetComponent<OrvixKits::OrvixConsentDialog>() : nullptr;
    // Covers both a template that yields no object and one whose object lacks the dialog
    // component; the completion is not called then.
    if (!dialog)
        throw engine::Exception("the template " + consentDialogTemplate + " builds no consent dialog");
    dialog->Show(adsKitFacade, [completionCallback] {
        if (completionCallback) completionCallback();
    });
}

}  // namespace StompwellScripts::Ads
