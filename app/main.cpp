// The app executable: registers the two scenes and runs the frame loop.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/io/PlayerPrefs.h"

namespace {

constexpr int kLaunchScene = 0;
constexpr int kPadScene = 1;

void Usage() {
    std::cout << "usage: orvix-pads [--headless] [--quit-after SECONDS]\n";
}

}  // namespace

int main(int argc, char** argv) {
    engine::HeadlessHost::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            continue;
        } else if (arg == "--quit-after" && i + 1 < argc) {
            options.quitAfterSeconds = std::strtod(argv[++i], nullptr);
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "unknown argument: " << arg << "\n";
            Usage();
            return 2;
        }
    }

    engine::Engine engine(std::make_unique<engine::SteadyClock>());
    engine::io::PlayerPrefs::AttachTo(engine);
    engine.scenes().RegisterScene(kLaunchScene, "Launch", [](engine::Scene&) {});
    engine.scenes().RegisterScene(kPadScene, "Pad", [](engine::Scene&) {});
    engine.scenes().LoadSceneAsync(kLaunchScene);

    engine::Log::Info("[App] no window yet: running headless over an empty launch scene (Ctrl-C quits)");
    engine::HeadlessHost::InstallSignalHandlers();
    engine::HeadlessHost host(engine);
    long frames = host.Run(options);
    engine::Log::Info("[App] stopped after " + std::to_string(frames) + " frames");
    return 0;
}
