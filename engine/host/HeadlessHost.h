#pragma once
// Runs the engine's frame loop without a window: paced at the engine's target frame rate on
// the real clock (stepped frame by frame on a manual clock), drawing with the off-screen
// renderer each frame that shows something new, until the engine is asked to quit, a signal arrives, a frame
// count or a deadline is reached, or the screenshot asked for is written.
#include <memory>

#include "engine/host/HostOptions.h"

namespace engine {

class Engine;
namespace render {
class Renderer;
class UiRenderer;
}  // namespace render

class HeadlessHost {
public:
    using Options = HostOptions;

    explicit HeadlessHost(Engine& engine);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Returns the number of frames run. With rendering on, the UI screen takes the options'
    // size.
    long Run(const Options& options);
    bool screenshotWritten() const { return screenshotWritten_; }
    // Frames drawn over all runs: those that showed nothing new are not.
    long framesDrawn() const { return framesDrawn_; }
    // The off-screen target of the last run (nullptr when it did not render).
    render::Renderer* renderer() const { return renderer_.get(); }

    // Makes SIGINT and SIGTERM end Run cleanly (the engine's quitting event is raised).
    static void InstallSignalHandlers();

private:
    Engine& engine_;
    std::unique_ptr<render::Renderer> renderer_;
    std::unique_ptr<render::UiRenderer> ui_;
    bool screenshotWritten_ = false;
    bool drawn_ = false;  // this frame was drawn
    long framesDrawn_ = 0;
};

}  // namespace engine
