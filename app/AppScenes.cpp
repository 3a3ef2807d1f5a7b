#include "app/AppScenes.h"

#include <future>

#include "app/PadSceneBuild.h"
#include "app/UiDemo.h"
#include "app/composition/OnboardingWiring.h"
#include "app/launch/LaunchScene.h"
#include "app/launch/LaunchView.h"
#include "app/launch/PatchLoadingScreen.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/Screen.h"
#include "foundation/demo/BaseKitDemo.h"
#include "foundation/demo/EventKitDemo.h"
#include "pad/content/SamplePackContentManager.h"
#include "pad/controls/ControlsBuild.h"
#include "performances/core/PerformanceStorage.h"
#include "platform/tonvex/Tonvex.h"
#include "platform/zip/ZipArchive.h"

namespace app {

using StompwellScripts::Launch::PatchLoadingScreen;

namespace {
// A run stopped in the middle of a write or an unpack leaves its temporary files and folders.
void RemoveLeftoversOfAnEarlierRun() {
    using engine::io::File;
    using engine::io::Paths;
    std::size_t removed = StompwellScripts::AdditionalContent::SamplePackContentManager::RemoveLeftovers();
    for (const auto& folder : {Paths::persistentDataPath(), Paths::temporaryCachePath(), Paths::configPath()})
        removed += File::RemoveWriteLeftovers(folder);
    removed += StompwellScripts::Performances::FilePerformanceStorage::RemoveLeftovers();
    // The screens package unpacks next to its folder there.
    removed += platform::zip::RemoveLeftovers(Paths::persistentDataPath());
    if (removed > 0)
        engine::Log::Info("[App] removed " + std::to_string(removed) + " leftovers of an interrupted run");
}

// The app's drawn sprites are ready on a worker thread before the pad scene, whose build asks
// for most of them, would draw them on the main thread.
void PrepareAppSprites() {
    static std::future<void> prepared = std::async(std::launch::async, [] {
        for (const std::string& name : engine::render::AppSprites::Names())
            engine::render::AppSprites::Find(name);
    });
}

// The fonts of the launch's first frame, then those of the pad screen's, are opened and their
// letters laid out on a worker thread while the main thread starts.
void PrepareFirstFonts(int width, int height) {
    auto fonts = StompwellScripts::Launch::LaunchViewFonts(width, height);
    for (auto& font : StompwellScripts::Pad::Controls::NavBarFonts(width, height))
        fonts.push_back(std::move(font));
    engine::render::FontLibrary::WarmUpInBackground(std::move(fonts));
}

struct DemoScene {
    const char* name;
    int buildIndex;
    void (*build)();
};

const DemoScene kDemoScenes[] = {
    {"base-kit-demo", 10, [] { Orvix::Kit::BaseKit::BuildBaseKitDemoScene(); }},
    {"event-kit-demo", 11, [] { Orvix::Kit::EventKit::Demo::BuildEventKitDemoScene(); }},
};

}  // namespace

std::vector<std::string> DemoSceneNames() {
    std::vector<std::string> names;
    for (const DemoScene& scene : kDemoScenes) names.emplace_back(scene.name);
    return names;
}

void RegisterAppScenes(engine::Engine& engine, AppSceneOptions options) {
    if (!options.uiDemo && options.scene.empty()) {
        const bool given = options.screenWidth > 0 && options.screenHeight > 0;
        const int width = given ? options.screenWidth : engine::ui::Screen::width();
        const int height = given ? options.screenHeight : engine::ui::Screen::height();
        StompwellScripts::Launch::PrepareLaunchView(width, height);
        PrepareFirstFonts(width, height);
        PrepareAppSprites();
        StompwellScripts::Pad::Controls::PrepareDeckFaces();
    }
    RemoveLeftoversOfAnEarlierRun();
    platform::tonvex::Tonvex::Register();
    StompwellScripts::Onboarding::RegisterOnboardingTemplates();
    auto& scenes = engine.scenes();
    const bool demo = options.uiDemo;
    auto configure = options.configureGraph;
    scenes.RegisterScene(PatchLoadingScreen::LaunchSceneIndex, "Launch", [demo, configure](engine::Scene&) {
        if (demo)
            BuildUiDemo();
        else
            StompwellScripts::Launch::BuildLaunchScene(configure);
    });
    auto built = options.padSceneBuilt;
    scenes.RegisterScene(PatchLoadingScreen::PadSceneIndex, "Pad", [built](engine::Scene&) {
        PadSceneParts parts = BuildPadScene();
        if (built) built(parts);
    });
    for (const DemoScene& demoScene : kDemoScenes) {
        scenes.RegisterScene(demoScene.buildIndex, demoScene.name,
                             [build = demoScene.build](engine::Scene&) { build(); });
        if (options.scene == demoScene.name) {
            scenes.LoadSceneAsync(demoScene.buildIndex);
            return;
        }
    }
    scenes.LoadSceneAsync(PatchLoadingScreen::LaunchSceneIndex);
}

}  // namespace app
