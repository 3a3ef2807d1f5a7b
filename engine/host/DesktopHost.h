#pragma once
// The desktop host: a resizable window in phone portrait proportions drawn by the renderer,
// the mouse and touches fed to the UI's event system as pointers (mouse -1, touches 0 and up,
// y measured from the bottom), Escape and the Android back key as the back key, the window's
// size and density given to the UI screen, focus and minimising reported to the engine as
// application focus and pause, and the frame loop paced at the engine's target frame rate,
// waking at once for a press.
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "engine/host/HostOptions.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class Engine;
namespace render {
class Renderer;
class UiRenderer;
}  // namespace render

// SDL's video subsystem held for a scope. Its start may fork (D-Bus autolaunches a session bus
// when there is none), and a child forked while another thread holds an allocator lock never
// reaches exec: the app takes one before it starts any thread. false, logged, without a display.
class DesktopVideo {
public:
    DesktopVideo();
    ~DesktopVideo();
    DesktopVideo(const DesktopVideo&) = delete;
    DesktopVideo& operator=(const DesktopVideo&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

class DesktopHost {
public:
    explicit DesktopHost(Engine& engine);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Opens the window and its renderer; false, logged, when there is no display.
    bool Open(const HostOptions& options);
    // Runs the loop until quit; returns the number of frames run. Opens the window first when
    // Open was not called.
    long Run(const HostOptions& options);
    bool screenshotWritten() const { return screenshotWritten_; }
    // Frames drawn and presented over all runs: those that showed nothing new are not.
    long framesPresented() const { return framesPresented_; }

    // Handles every pending window event, or one event as the loop would.
    void PumpEvents();
    // Handles window events as they arrive until `deadline`; true as soon as one was a
    // pointer-down or a key press (HostLoop::InputWait).
    bool WaitForInput(std::chrono::steady_clock::time_point deadline);
    void HandleEvent(const SDL_Event& event);

    SDL_Window* window() const { return window_; }
    render::Renderer* renderer() const { return renderer_.get(); }

private:
    void UpdateScreen();
    void SetIcon();
    float PixelRatioX() const;
    float PixelRatioY() const;
    void Pointer(int phase, int id, float windowX, float windowY, float scrollX = 0, float scrollY = 0);
    void SetPaused(bool paused);

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<render::Renderer> renderer_;
    std::unique_ptr<render::UiRenderer> ui_;
    std::map<long long, int> fingers_;  // SDL finger id to touch id
    float mouseX_ = 0, mouseY_ = 0;
    std::unique_ptr<DesktopVideo> video_;
    bool screenshotWritten_ = false;
    long framesPresented_ = 0;
    bool paused_ = false;
};

}  // namespace engine
