// The start-up reference of bench_launch: the headless host starting over no scene and drawing
// one frame, in a process of its own like the app it is compared with.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/HeadlessHost.h"

int main() {
    engine::Engine engine(std::make_unique<engine::SteadyClock>());
    engine::HostOptions options;
    options.headless = true;
    options.maxFrames = 1;
    engine::HeadlessHost host(engine);
    if (host.Run(options) != 1 || host.renderer() == nullptr) {
        engine::Log::Error("[Baseline] the frame was not drawn");
        return 1;
    }
    engine::Log::Info("[Baseline] the first frame is drawn");
    return 0;
}
