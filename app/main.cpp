// The app executable: registers the two scenes and runs the frame loop in a window, or
// without one with --headless (or when there is no display).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppScenes.h"
#include "app/PadSceneBuild.h"
#include "app/composition/ApplicationGraph.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/HostLoop.h"
#include "engine/host/HostOptions.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Screen.h"
#include "pad/sample_manager/StartPackDecoding.h"
#include "platform/android/DeviceFacts.h"
#include "platform/audio/Mixer.h"
#include "platform/http/Curl.h"
#include "platform/http/HttpClient.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/InAppReview.h"
#include "platform/sdk/Messaging.h"
#include "platform/sdk/SdkUpload.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "platform/zip/ZipArchive.h"

namespace {

// The device facts answer from any thread; the UI screen the hosts keep is the main thread's.
// A copy taken at every frame's input phase bridges the two.
struct ScreenCopy {
    std::atomic<int> width{0}, height{0};
    std::atomic<float> dpi{0};
    void Take() {
        width = engine::ui::Screen::width();
        height = engine::ui::Screen::height();
        dpi = engine::ui::Screen::dpi();
    }
};

// --press-on-pad-screen: presses the first pad at the pad screen's first frame and names, on
// the steady clock, that frame and the first sounding sample of the press (for bench_launch).
class FirstSoundProbe {
public:
    void Press(const app::PadSceneParts& parts) {
        frameAt_ = SteadyNanos();
        native_ = app::NativeAudioEngine(parts);
        const auto& pads = parts.padScreen->parts().deckA->pads();
        const auto* sample = pads.empty() ? nullptr : pads.front()->SampleToPlay();
        if (!native_ || !sample) {
            engine::Log::Error("[App] no pad to press on the pad screen");
            failed_ = true;
            return;
        }
        native_->WithMixer([](platform::audio::Mixer& m) { m.ArmOnsetWatch(); });
        // Through the presenter, as the pad's press would go: the first start's guidance, which
        // a returning user has closed, takes the pointer on a new installation.
        parts.padScreen->GetPresenter().OnPadPressed(sample, {pads.front()});
        engine::Log::Info("[App] the pad screen's first frame at " + std::to_string(frameAt_) +
                          " ns, a pad pressed");
    }
    // True once the press sounded, or failed, or took too long.
    bool Done() {
        if (failed_) return true;
        if (!native_) return false;
        std::int64_t at = 0;
        bool seen = false;
        native_->WithMixer([&](platform::audio::Mixer& m) { seen = m.OnsetSeen(at); });
        if (seen) {
            engine::Log::Info("[App] the pad pressed at the first frame sounds at " + std::to_string(at) +
                              " ns");
            return true;
        }
        if (SteadyNanos() - frameAt_ > 20'000'000'000) {
            engine::Log::Error("[App] the pad pressed at the first frame did not sound within 20 s");
            failed_ = true;
            return true;
        }
        return false;
    }
    bool failed() const { return failed_; }

private:
    static std::int64_t SteadyNanos() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    platform::tonvex::AudioEngineObject* native_ = nullptr;
    std::int64_t frameAt_ = 0;
    bool failed_ = false;
};

// The launch's first requests find libcurl loaded, and its check of the installed pack libzip,
// opened on a thread of their own rather than by the loader before main(). libcurl goes first and
// piece by piece, so that a thread started meanwhile waits for one library at most; libzip's own
// needs are among libcurl's, so little of it is left to open at once.
void OpenLibrariesInBackground() {
    std::thread([] {
        platform::http::curl::Open();
        platform::zip::Open();
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    // --ui-demo, --verbose (debug lines too), --quit-on-pad-screen, --press-on-pad-screen,
    // --scene NAME (a demo scene) and --audio engine (the same as ORVIX_AUDIO_ENGINE=engine) are
    // the app's own; the rest are the host's.
    bool demo = false;
    bool quitOnPadScreen = false;
    bool pressOnPadScreen = false;
    std::string scene;
    std::vector<const char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = i > 0 ? argv[i] : "";
        if (arg == "--ui-demo")
            demo = true;
        else if (arg == "--verbose")
            engine::Log::SetPrintLevel(engine::LogSeverity::Debug);
        else if (arg == "--quit-on-pad-screen")
            quitOnPadScreen = true;
        else if (arg == "--press-on-pad-screen")
            pressOnPadScreen = true;
        else if (arg == "--scene" && i + 1 < argc)
            scene = argv[++i];
        else if (arg == "--audio" && i + 1 < argc)
            ::setenv("ORVIX_AUDIO_ENGINE", argv[++i], 1);
        else
            args.push_back(argv[i]);
    }
    engine::HostOptions options;
    if (auto error = engine::ParseHostArguments(static_cast<int>(args.size()), args.data(), options)) {
        if (*error == "help") {
            std::cout << engine::HostUsage()
                      << "                  [--ui-demo] [--verbose] [--quit-on-pad-screen] "
                         "[--press-on-pad-screen]\n"
                         "                  [--scene NAME] [--audio engine]\n";
            return 0;
        }
        std::cerr << *error << "\n" << engine::HostUsage();
        return 2;
    }

    const auto demoScenes = app::DemoSceneNames();
    if (!scene.empty() && std::find(demoScenes.begin(), demoScenes.end(), scene) == demoScenes.end()) {
        std::cerr << "unknown scene \"" << scene << "\"; --scene takes one of:";
        for (const auto& name : demoScenes) std::cerr << " " << name;
        std::cerr << "\n";
        return 2;
    }

    // SDL's video starts while the process has one thread (see DesktopVideo): every thread below
    // comes after it.
    std::optional<engine::DesktopVideo> video;
    if (!options.headless) {
        video.emplace();
        if (!video->started()) {
            engine::Log::Warning("[App] no window: running headless instead");
            options.headless = true;
        }
    }
    OpenLibrariesInBackground();
    // The first text drawn finds the default font's files found by then.
    engine::render::FontLibrary::FindDefaultFacesInBackground();
    engine::Engine engine(std::make_unique<engine::SteadyClock>());
    engine::io::PlayerPrefs::AttachTo(engine);
    // The test-ads network draws its adverts in this window.
    platform::sdk::AdMediation::Shared().AttachOverlay(engine.mainThread());
    // And the store its review card.
    platform::sdk::InAppReview::Shared().AttachOverlay(engine.mainThread());
    app::AppSceneOptions sceneOptions;
    sceneOptions.uiDemo = demo;
    sceneOptions.scene = scene;
    sceneOptions.screenWidth = options.width;
    sceneOptions.screenHeight = options.height;
    // --quit-on-pad-screen: the frame that shows the pad screen first is the last one. This hook
    // comes before the host's drawing one, so that frame is still drawn and finished.
    std::optional<app::PadSceneParts> padScene;
    bool padScreenDrawn = false;
    FirstSoundProbe probe;
    if (quitOnPadScreen || pressOnPadScreen) {
        sceneOptions.padSceneBuilt = [&padScene](const app::PadSceneParts& parts) { padScene = parts; };
        engine.AddHook(engine::FrameHook::Render, [&] {
            if (!padScreenDrawn && padScene && app::PadScreenShown(engine, *padScene)) {
                padScreenDrawn = true;
                if (pressOnPadScreen)
                    probe.Press(*padScene);
                else
                    engine.Quit();
            }
        });
        // --press-on-pad-screen: a pad is pressed at that frame, and the app ends once it sounds.
        if (pressOnPadScreen)
            engine.AddHook(engine::FrameHook::Input, [&] {
                if (padScreenDrawn && probe.Done()) engine.Quit();
            });
    }
    app::RegisterAppScenes(engine, sceneOptions);
    // The pad scene's sounds decode on workers from here, while the launch runs. The pack's data
    // is read and its decodes asked for on a thread of their own, which starts those workers too:
    // the launch's first frame waits for none of it.
    std::jthread startPack;
    if (!demo && scene.empty())
        startPack = std::jthread(
            [id = StompwellScripts::ApplicationPackage::ApplicationGraph::DefaultSamplePackId()] {
                StompwellScripts::Sample::StartDecodingTheStartPack(id);
            });
    engine::HostLoop::InstallSignalHandlers();

    static ScreenCopy screen;
    screen.Take();
    engine.AddHook(engine::FrameHook::Input, [] { screen.Take(); });
    platform::android::DeviceFacts::SetScreenSource([] {
        return platform::android::ScreenMetrics{screen.width.load(), screen.height.load(), screen.dpi.load()};
    });

    long frames = 0;
    bool screenshotWritten = false;
    bool ran = false;
    if (!options.headless) {
        engine::DesktopHost desktop(engine);
        if (desktop.Open(options)) {
            engine::Log::Info("[App] window open over the launch scene");
            frames = desktop.Run(options);
            screenshotWritten = desktop.screenshotWritten();
            ran = true;
        } else {
            engine::Log::Warning("[App] no window: running headless instead");
        }
    }
    if (!ran) {
        engine::Log::Info("[App] running headless over the launch scene (Ctrl-C quits)");
        engine::HeadlessHost host(engine);
        frames = host.Run(options);
        screenshotWritten = host.screenshotWritten();
    }
    platform::sdk::AdMediation::Shared().DetachOverlay();
    platform::sdk::InAppReview::Shared().DetachOverlay();
    // Nothing waits on the network from here: the transfers in flight end now, whatever the
    // peers do, so the process ends at once.
    platform::http::HttpClient::Instance().AbortAll();
    platform::sdk::CancelUploads();
    platform::sdk::Messaging::Shared().Connect("");
    if (padScreenDrawn) engine::Log::Info("[App] the pad screen's first frame is drawn");
    engine::Log::Info("[App] stopped after " + std::to_string(frames) + " frames");
    if (probe.failed()) return 1;
    return options.screenshotPath && !screenshotWritten ? 1 : 0;
}
