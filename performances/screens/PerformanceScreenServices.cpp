/*
 * Gathers the services the performance screens work with, from the pad scene's graph or from a set
 * installed with Override, which wins. Get refills one static struct at each call, so a pointer
 * kept from an earlier call sees the newer values too.
 */
#include "performances/screens/PerformanceScreenServices.h"

#include "pad/scene/PadSceneGraph.h"
#include "shell/graph/ApplicationGraph.h"

namespace StompwellScripts::Performances {

using PadScene::PadSceneGraph;

namespace {

PerformanceScreenServices*& OverrideSlot() {
    static PerformanceScreenServices* services = nullptr;
    return services;
}

}  // namespace

PerformanceScreenServices* PerformanceScreenServices::Get() {
    if (PerformanceScreenServices* services = OverrideSlot()) return services;
    // Without a live scene or a recorder the caller gets null, and the static struct keeps
    // whatever the last successful call put in it.
    if (!PadSceneGraph::IsLive() || !PadSceneGraph::GetPerformanceRecorder()) return nullptr;
    static PerformanceScreenServices built;
    built.screenManager = PadSceneGraph::GetScreenManager();
    built.recorder = PadSceneGraph::GetPerformanceRecorder();
    built.repository = PadSceneGraph::GetPerformanceRepository();
    built.player = PadSceneGraph::GetPerformancePlayer();
    built.sampleManager = PadSceneGraph::GetSampleManager();
    built.jobs = PadSceneGraph::GetAsyncJobExecutor();
    built.eventManager = PadSceneGraph::GetEventManager();
    built.amplitudeSender = PadSceneGraph::GetAmplitudeSender();
    built.interstitialManager = PadSceneGraph::GetInterstitialManager();
    built.textureDisplayer = ApplicationPackage::ApplicationGraph::GetDistantTextureDisplayer();
    built.deviceTarget = PadSceneGraph::GetDeviceManager()->GetDeviceTarget();
    return &built;
}

void PerformanceScreenServices::Override(PerformanceScreenServices* services) {
    // Null brings the scene graph's own set back into use.
    OverrideSlot() = services;
}

}  // namespace StompwellScripts::Performances
