#include "performances/screens/TabletDialog.h"

#include "engine/ui/RectTransform.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Performances {

void GrowForTablet(engine::GameObject* panel) {
    if (panel && Screen::ScreenDevice::IsTablet())
        engine::ui::RectTransform::Of(*panel).SetLocalScale({TabletScale, TabletScale, 1});
}

}  // namespace StompwellScripts::Performances
