/*
 * Ties each catalogue template name to a lambda that builds its object under the parent passed in;
 * nothing is built here, only when a name is instantiated.
 */
#include "catalogue/CatalogueTemplates.h"

#include "catalogue/CatalogueScreen.h"
#include "catalogue/SampleListScreen.h"
#include "engine/core/Templates.h"
#include "shell/screens/PlaceholderScreen.h"

namespace StompwellScripts::Catalogue {

void RegisterTemplates() {
    using Names = Screen::ScreenTemplateNames;
    engine::Templates::Register(Names::Catalogue,
                                [](engine::GameObject* parent) { return BuildCatalogueScreen(parent); });
    // Both list names lead to one builder; only the flag differs, false for the phone and true for
    // the tablet.
    engine::Templates::Register(Names::SampleListPhone, [](engine::GameObject* parent) {
        return BuildSampleListScreen(parent, false);
    });
    engine::Templates::Register(Names::SampleListTablet, [](engine::GameObject* parent) {
        return BuildSampleListScreen(parent, true);
    });
    engine::Templates::Register(Names::BottomBar,
                                [](engine::GameObject* parent) { return BuildBottomTabBar(parent); });
}

}  // namespace StompwellScripts::Catalogue
