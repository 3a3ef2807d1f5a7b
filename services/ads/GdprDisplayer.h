#pragma once
// The pad scene's component that shows the consent dialog: it builds the dialog from its
// template and hands it the kit's consent. The dialog stays in the scene once built.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "foundation/ads/MaxConsent.h"

namespace StompwellScripts::Ads {

class GdprDisplayer : public engine::Behaviour {
public:
    // The template the app registers for its consent dialog.
    std::string consentDialogTemplate = "SwlConsentDialog";

    // Throws when the template builds no consent dialog.
    void DisplayGdpr(OrvixKits::IAdsKitConsent* adsKitFacade, std::function<void()> completionCallback);
};

}  // namespace StompwellScripts::Ads
