#pragma once
// What the performance screens work with, installed by the pad scene's composition root when it
// has performance services; tests install their own set with Override.
#include "engine/core/SceneServices.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/ui/DistantTexture.h"
#include "pad/sample_manager/ISampleManager.h"
#include "performances/core/PerformanceRecorder.h"
#include "services/ads/AdsManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Performances {

struct PerformanceScreenServices : engine::SceneServices<PerformanceScreenServices> {
    Screen::ScreenManager* screenManager = nullptr;
    PerformanceRecorder* recorder = nullptr;
    PerformanceRepository* repository = nullptr;
    PerformancePlayer* player = nullptr;
    Sample::ISampleManager* sampleManager = nullptr;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutor* jobs = nullptr;
    Event::EventManager* eventManager = nullptr;
    Analytics::AmplitudeSender* amplitudeSender = nullptr;
    Ads::IInterstitialManager* interstitialManager = nullptr;
    // Null while no image service runs: covers show their placeholder.
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* textureDisplayer = nullptr;
    DeviceTarget deviceTarget = DeviceTarget::Android;
};

}  // namespace StompwellScripts::Performances
