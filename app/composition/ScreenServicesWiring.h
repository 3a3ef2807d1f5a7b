#pragma once
// The sets of services the pad scene's screens take, filled from the two composition roots and
// installed while the pad scene's graph is built.
#include <memory>

#include "catalogue/CatalogueServices.h"
#include "catalogue/RecordsTab.h"
#include "lessons/progress/ProgressServices.h"
#include "lessons/ui/LessonScreenServices.h"
#include "pad/scene/PadSceneServices.h"
#include "pad/screen/PadGuidance.h"
#include "pad/settings/SettingsScreen.h"
#include "performances/screens/PerformanceScreenServices.h"

namespace StompwellScripts::PadScene {

class SceneTrophies;

class InstalledScreenServices {
public:
    // Installs every set; the pad scene's graph must be built and outlive this.
    InstalledScreenServices();
    ~InstalledScreenServices();
    InstalledScreenServices(const InstalledScreenServices&) = delete;
    InstalledScreenServices& operator=(const InstalledScreenServices&) = delete;

private:
    PadSceneServices _pad;
    Pad::PadGuidanceServices _guidance;
    Lessons::LessonScreenServices _lessons;
    Catalogue::CatalogueServices _catalogue;
    std::unique_ptr<SceneTrophies> _trophies;
    Performances::PerformanceScreenServices _performances;
    Catalogue::RecordsTabServices _records;
    Progress::ProgressServices _progress;
    SettingsScreen::SettingsScreenServices _settings;
};

}  // namespace StompwellScripts::PadScene
