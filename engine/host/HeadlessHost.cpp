#include "engine/host/HeadlessHost.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/HostLoop.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Screen.h"

namespace engine {

HeadlessHost::HeadlessHost(Engine& engine) : engine_(engine) {}
HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::InstallSignalHandlers() {
    HostLoop::InstallSignalHandlers();
}

long HeadlessHost::Run(const Options& options) {
    screenshotWritten_ = false;
    int hook = 0;
    if (options.render || options.screenshotPath) {
        if (!renderer_)
            renderer_ = render::Renderer::CreateOffscreen(options.width, options.height);
        else
            renderer_->ResizeOffscreen(options.width, options.height);
        if (renderer_) {
            // Kept from run to run with the surface, which still shows its last frame.
            if (!ui_) ui_ = std::make_unique<render::UiRenderer>(*renderer_);
            render::UiRenderer::InstallFontMetrics();
            ui::Screen::SetSize(renderer_->width(), renderer_->height());
            // The frame is finished after the screenshot had its chance to read it. A frame
            // that would show nothing new is not drawn: the surface keeps the last one.
            hook = engine_.AddHook(FrameHook::Render,
                                   [this] { drawn_ = ui_->DrawIfChanged(render::Color::Black()); });
        }
    }
    HostLoop loop(engine_, options);
    while (loop.Continue()) {
        drawn_ = false;
        loop.Frame();
        if (loop.ScreenshotDue()) {
            screenshotWritten_ = renderer_ && renderer_->SavePng(*options.screenshotPath);
            if (screenshotWritten_)
                Log::Info("[Host] screenshot written to " + *options.screenshotPath);
            else
                Log::Error("[Host] screenshot not written to " + *options.screenshotPath);
            engine_.Quit();
        }
        if (renderer_ && hook && drawn_) {
            renderer_->EndFrame();
            ++framesDrawn_;
        }
        loop.Pace();
    }
    if (hook) engine_.RemoveHook(hook);
    return loop.frames();
}

}  // namespace engine
