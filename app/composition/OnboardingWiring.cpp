/*
 * Connects the onboarding to the application graph and the pad scene. ApplicationServices copies
 * service pointers once, at the call, but its two callbacks look up their graph each time they
 * run. Choosing a genre passes its first pack to the scene's launcher, and a failed lookup leaves
 * the launcher as it was.
 */
#include "app/composition/OnboardingWiring.h"

#include <algorithm>

#include "app/composition/ApplicationGraph.h"
#include "app/composition/PadSceneGraph.h"
#include "engine/core/Log.h"
#include "onboarding/OnboardingTemplate.h"

namespace StompwellScripts::Onboarding {

using ApplicationPackage::ApplicationGraph;

OnboardingServices ApplicationServices() {
    OnboardingServices services;
    services.eventManager = ApplicationGraph::GetEventManager();
    services.amplitudeSender = ApplicationGraph::GetAmplitudeManager();
    services.pushKit = ApplicationGraph::GetPushKitManager();
    services.localNotificationManager = ApplicationGraph::GetLocalNotificationManager();
    services.hapticsManager = ApplicationGraph::GetHapticsManager();
    services.isFirebaseAvailable = [] { return ApplicationGraph::IsFirebaseAvailable(); };
    services.genreChosen = [](const std::string& categoryKey) {
        // The onboarding runs over the pad scene's launch, which lands on the pack once it ends.
        if (!PadScene::PadSceneGraph::IsLive()) {
            engine::Log::Warning("[Onboarding] no pad scene to land on a pack of " + categoryKey);
            return;
        }
        Genre::ICategoryManager* genres = PadScene::PadSceneGraph::GetGenreManager();
        // A missing genre manager counts as an empty list. The search below then fails and
        // returns, which is what keeps genres from being used as null further down.
        const auto categories = genres ? genres->GetCategories() : std::vector<std::string>{};
        if (std::find(categories.begin(), categories.end(), categoryKey) == categories.end()) {
            engine::Log::Info("[Onboarding] the catalogue has no genre " + categoryKey +
                              "; the default pack stays");
            return;
        }
        const auto ids = genres->GetSamplePackIds(categoryKey);
        // A genre can be listed and still hold no packs; front() on an empty list would be
        // undefined.
        if (ids.empty()) return;
        engine::Log::Info("[Onboarding] " + categoryKey + " chosen: landing on " + ids.front());
        PadScene::PadSceneGraph::GetLauncher()->SetOnboardingSamplePackId(ids.front());
    };
    return services;
}

namespace {

void ReleaseFromTheScreensHelper() {
    // The release hook may be called when no application graph is ready, and then there is no
    // helper to clear.
    if (!ApplicationGraph::Initialized()) return;
    if (auto* helper = ApplicationGraph::GetDynamicScreenHelper()) helper->SetOnboardingManager(nullptr);
}

}  // namespace

void RegisterOnboardingTemplates() {
    OnboardingTemplates::Register(ReleaseFromTheScreensHelper);
}

}  // namespace StompwellScripts::Onboarding
