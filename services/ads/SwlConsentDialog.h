#pragma once
// The app's consent dialog: a dimmed backdrop and a popup with the title, the description with
// its three links, and the accept and decline buttons; the popup is scaled to 0.6 on 4:3 screens.
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "foundation/ads/OrvixConsentDialog.h"
#include "foundation/base/DeviceManager.h"

namespace StompwellScripts::Ads {

class SwlConsentDialog final : public OrvixKits::OrvixConsentDialog {
public:
    static constexpr const char* kTemplate = "SwlConsentDialog";
    static constexpr int kSortingOrder = 28000;

    // Built hidden, texts in the loaded language. The device manager must be present.
    static SwlConsentDialog* Build(engine::GameObject* parent,
                                   const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);
    // Registers the template that GdprDisplayer instantiates.
    static void RegisterTemplate(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);

    engine::ui::RectTransform* popupContainer() const { return _popup.Get(); }
    engine::ui::Button* acceptButton() const { return _accept.Get(); }
    engine::ui::Button* declineButton() const { return _decline.Get(); }

private:
    engine::WeakRef<engine::ui::RectTransform> _popup;
    engine::WeakRef<engine::ui::Button> _accept;
    engine::WeakRef<engine::ui::Button> _decline;
};

}  // namespace StompwellScripts::Ads
