#pragma once
// What the lesson screens (list and result) work with, installed by the pad scene's composition
// root once its services are built. Components wait for Ready() and then take Get(); tests
// install their own set with Override.
#include <string>

#include "engine/core/SceneServices.h"
#include "foundation/ui/DistantTexture.h"
#include "lessons/engine/FeatureDiscovery.h"
#include "lessons/engine/LessonManager.h"
#include "lessons/progression/Trophies.h"
#include "pad/content/SamplePackManager.h"
#include "pad/preview/PreviewManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "services/abtest/AbTestManager.h"
#include "services/ads/AdsManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/admin/IAdminPanel.h"
#include "shell/rating/RatingManager.h"
#include "shell/rating/Statistics.h"
#include "shell/screens/GlobalInputManager.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/ToastManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Lessons {

using Sprite = Orvix::Kit::UIKit::DistantTexture::Sprite;
using LessonPtr = std::shared_ptr<const Lesson>;

struct LessonScreenServices : engine::SceneServices<LessonScreenServices> {
    Sample::ISampleManager* sampleManager = nullptr;
    LessonManager* lessonManager = nullptr;
    Screen::ScreenManager* screenManager = nullptr;
    Event::EventManager* eventManager = nullptr;
    Analytics::AmplitudeSender* amplitudeSender = nullptr;
    GlobalInput::GlobalInputManager* globalInputManager = nullptr;
    FeatureDiscoveryManager* featureDiscoveryManager = nullptr;
    Ads::IInterstitialManager* interstitialManager = nullptr;
    Ads::IBannerManager* bannerManager = nullptr;
    Audio::Preview::IPreviewManager* previewManager = nullptr;
    ISamplePackManager* samplePackManager = nullptr;
    TrophyManager* trophyManager = nullptr;
    Rating::RatingManagerInterface* ratingManager = nullptr;
    const ::Rating::Statistics* statistics = nullptr;
    Admin::IAdminPanel* adminPanel = nullptr;
    ABTest::IAbTestManager* abTestManager = nullptr;
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* textureDisplayer = nullptr;
    // Null in tests: no haptic is asked for.
    Haptics::HapticsManager* hapticsManager = nullptr;
    // Null in tests: what a toast would say is not shown.
    Toasts::ToastManager* toastManager = nullptr;
    Sprite coverPlaceholder;
    std::string defaultSamplePackId = "Devevuz";
};

}  // namespace StompwellScripts::Lessons
