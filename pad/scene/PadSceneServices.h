#pragma once
// What the pad screen, its pads and its bar work with, installed by the pad scene's composition
// root once its services are built. Components wait for Ready() and then take Get(); tests
// install their own set with Override.
#include <string>

#include "engine/core/SceneServices.h"

namespace GlobalInput {
class GlobalInputManager;
}
namespace Rating {
class Statistics;
}

namespace StompwellScripts {
class ISamplePackManager;
namespace Sample {
class ISampleManager;
}
namespace Deck {
class IDeckManager;
}
namespace Lessons {
class LessonManager;
class FeatureDiscoveryManager;
}  // namespace Lessons
namespace Tutorial {
class TutorialDisplayer;
namespace HandAnimation {
class HandPlacingPopupManager;
}
}  // namespace Tutorial
namespace Screen {
class ScreenManager;
}
namespace Toasts {
class ToastManager;
}
namespace Haptics {
class HapticsManager;
}
namespace Event {
class EventManager;
}
namespace Analytics {
class AmplitudeSender;
}
namespace ABTest {
class IAbTestManager;
}
namespace Ads {
class IAdsManager;
class IBannerManager;
class IInterstitialManager;
}  // namespace Ads
namespace Admin {
class IAdminPanel;
}
namespace Rating {
class RatingManagerInterface;
}
namespace DynamicScreens {
class PushScreenDisplayManager;
}
namespace Performances {
class PerformanceRecorder;
}
}  // namespace StompwellScripts

namespace StompwellScripts::PadScene {

struct PadSceneServices : engine::SceneServices<PadSceneServices> {
    Sample::ISampleManager* sampleManager = nullptr;
    Lessons::LessonManager* lessonManager = nullptr;
    Lessons::FeatureDiscoveryManager* featureDiscoveryManager = nullptr;
    Deck::IDeckManager* deckManager = nullptr;
    ISamplePackManager* samplePackManager = nullptr;
    Screen::ScreenManager* screenManager = nullptr;
    GlobalInput::GlobalInputManager* globalInputManager = nullptr;
    Toasts::ToastManager* toastManager = nullptr;
    Haptics::HapticsManager* hapticsManager = nullptr;
    Event::EventManager* eventManager = nullptr;
    Analytics::AmplitudeSender* amplitudeSender = nullptr;
    ABTest::IAbTestManager* abTestManager = nullptr;
    Ads::IAdsManager* adsManager = nullptr;
    Ads::IBannerManager* bannerManager = nullptr;
    Ads::IInterstitialManager* interstitialManager = nullptr;
    Admin::IAdminPanel* adminPanel = nullptr;
    Rating::RatingManagerInterface* ratingManager = nullptr;
    const ::Rating::Statistics* statistics = nullptr;
    DynamicScreens::PushScreenDisplayManager* pushScreenDisplayManager = nullptr;
    Tutorial::TutorialDisplayer* tutorialDisplayer = nullptr;
    Tutorial::HandAnimation::HandPlacingPopupManager* handPlacingPopupManager = nullptr;
    // Null when the scene has no performance services.
    Performances::PerformanceRecorder* performanceRecorder = nullptr;
    std::string defaultSamplePackId;
};

// True from the end of the pad scene's first initialisation on; never set back, even when the
// scene goes (its pads then leave their subscriptions as they are).
bool SceneInitialized();
void SetSceneInitialized(bool value);

}  // namespace StompwellScripts::PadScene
