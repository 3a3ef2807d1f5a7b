/*
 * Sets an absolute scale on the panel of an upright tablet, so repeated calls don't compound; a
 * null panel or any other device changes nothing.
 */
#include "performances/screens/TabletDialog.h"

#include "engine/ui/RectTransform.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Performances {

bool GrowsForTablet() {
    return Screen::ScreenDevice::IsTablet() && !Screen::ScreenDevice::IsLandscape();
}

void GrowForTablet(engine::GameObject* panel) {
    if (panel && GrowsForTablet())
        engine::ui::RectTransform::Of(*panel).SetLocalScale({TabletScale, TabletScale, 1});
}

}  // namespace StompwellScripts::Performances
