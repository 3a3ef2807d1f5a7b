#pragma once
// The set of services the progress screen and the trophy-unlocked popup take (the pad scene's
// composition root installs it), and the composite formatting of their localised texts.
#include <string>
#include <string_view>

#include "engine/core/SceneServices.h"
#include "lessons/engine/Guidance.h"
#include "lessons/progress/TrophyAssets.h"
#include "lessons/progression/Statistics.h"
#include "lessons/progression/Trophies.h"
#include "pad/sample_manager/ISampleManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/screens/ScreenManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Progress {

struct ProgressServices : engine::SceneServices<ProgressServices> {
    Event::EventManager* eventManager = nullptr;
    Analytics::AmplitudeSender* amplitudeSender = nullptr;
    Lessons::StatisticsManager* statisticsManager = nullptr;
    Lessons::TrophyManager* trophyManager = nullptr;
    Lessons::TrophyRepository* trophyRepository = nullptr;
    Lessons::TrophyAssetManager* trophyAssetManager = nullptr;
    Screen::ScreenManager* screenManager = nullptr;
    Sample::ISampleManager* sampleManager = nullptr;
    // Null where no haptics are asked for.
    Haptics::HapticsManager* hapticsManager = nullptr;
    // The pad scene's hints; the statistics cards' tooltips show through it.
    Tutorial::TutorialDisplayer* tutorialDisplayer = nullptr;
};

}  // namespace StompwellScripts::Progress
