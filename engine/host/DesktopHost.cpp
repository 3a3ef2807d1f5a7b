#include "engine/host/DesktopHost.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/HostLoop.h"
#include "engine/render/AppLogo.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

namespace engine {

namespace {

using Phase = ui::EventSystem::PointerPhase;

// Desktop monitors that report nothing are taken at the usual 96 dpi.
constexpr float kFallbackDpi = 96.0f;

ui::KeyCode KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return ui::KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return ui::KeyCode::Return;
        case SDLK_BACKSPACE:
            return ui::KeyCode::Backspace;
        case SDLK_DELETE:
            return ui::KeyCode::Delete;
        case SDLK_LEFT:
            return ui::KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return ui::KeyCode::RightArrow;
        case SDLK_TAB:
            return ui::KeyCode::Tab;
        default:
            return ui::KeyCode::None;
    }
}

}  // namespace

DesktopHost::DesktopHost(Engine& engine) : engine_(engine) {}

DesktopHost::~DesktopHost() {
    ui_.reset();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

DesktopVideo::DesktopVideo() {
#if defined(__SANITIZE_ADDRESS__)
    // The display libraries SDL loads keep what they allocate while connecting for the whole
    // process, and are unloaded before the leak checker could name them.
    __lsan::ScopedDisabler keptByTheSystem;
#endif
    // Touches and the mouse each come once: SDL must not make one from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!started_) Log::Warning(std::string("[Host] no display for a window: ") + SDL_GetError());
}

DesktopVideo::~DesktopVideo() {
    if (!started_) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // With nobody else on SDL (audio, say), its last shared state goes too.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool DesktopHost::Open(const HostOptions& options) {
    if (window_) return true;
    // A video already started by the app is only counted once more here.
    video_ = std::make_unique<DesktopVideo>();
    if (!video_->started()) return false;
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler keptByTheSystem;  // as DesktopVideo's, for the window's connection
#endif
    // SDL falls back to its invisible drivers when there is no display; a window there is
    // only wanted when asked for by name (tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        Log::Warning("[Host] no display for a window (SDL chose its " + driver + " driver)");
        return false;
    }
    window_ = SDL_CreateWindow("Orvix Pads", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Error(std::string("[Host] cannot open the window: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    SetIcon();
    renderer_ = render::Renderer::CreateForWindow(window_);
    if (!renderer_) return false;
    ui_ = std::make_unique<render::UiRenderer>(*renderer_);
    render::UiRenderer::InstallFontMetrics();
    UpdateScreen();
    Log::Info("[Host] window of " + std::to_string(ui::Screen::width()) + "x" +
              std::to_string(ui::Screen::height()) + " pixels at " +
              std::to_string(static_cast<int>(ui::Screen::dpi())) + " dpi on the " + driver +
              " video driver");
    return true;
}

// The window switcher and the task bar show the app's logo rather than a generic picture.
void DesktopHost::SetIcon() {
    const auto logo = render::DrawAppLogo(128);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(logo->rgba.data(), logo->width, logo->height, 32,
                                                           logo->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) {
        Log::Warning(std::string("[Host] no window icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

float DesktopHost::PixelRatioX() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return ww > 0 ? static_cast<float>(renderer_->width()) / static_cast<float>(ww) : 1.0f;
}

float DesktopHost::PixelRatioY() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return wh > 0 ? static_cast<float>(renderer_->height()) / static_cast<float>(wh) : 1.0f;
}

void DesktopHost::UpdateScreen() {
    if (!window_ || !renderer_) return;
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0))
        dpi = kFallbackDpi;
    ui::Screen::SetSize(renderer_->width(), renderer_->height());
    ui::Screen::SetDpi(dpi * PixelRatioX());
}

void DesktopHost::Pointer(int phase, int id, float windowX, float windowY, float scrollX, float scrollY) {
    ui::EventSystem* events = ui::EventSystem::current();
    if (!events || !renderer_) return;
    const float x = windowX * PixelRatioX();
    const float y = static_cast<float>(renderer_->height()) - windowY * PixelRatioY();
    events->QueuePointer(static_cast<Phase>(phase), id, {x, y}, {scrollX, scrollY});
}

void DesktopHost::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    engine_.SetApplicationPause(paused);
}

void DesktopHost::HandleEvent(const SDL_Event& e) {
    ui::EventSystem* events = ui::EventSystem::current();
    switch (e.type) {
        case SDL_QUIT:
            engine_.Quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseX_ = static_cast<float>(e.button.x);
            mouseY_ = static_cast<float>(e.button.y);
            Pointer(static_cast<int>(e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up), -1, mouseX_,
                    mouseY_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseX_ = static_cast<float>(e.motion.x);
            mouseY_ = static_cast<float>(e.motion.y);
            Pointer(static_cast<int>(Phase::Move), -1, mouseX_, mouseY_);
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            Pointer(static_cast<int>(Phase::Scroll), -1, mouseX_, mouseY_, e.wheel.preciseX,
                    e.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            int id = -1;
            auto it = fingers_.find(static_cast<long long>(e.tfinger.fingerId));
            if (it != fingers_.end()) {
                id = it->second;
            } else if (e.type == SDL_FINGERDOWN) {
                // The lowest touch id not held, as a phone numbers its fingers.
                id = 0;
                while (std::any_of(fingers_.begin(), fingers_.end(),
                                   [&](const auto& f) { return f.second == id; }))
                    ++id;
                fingers_[static_cast<long long>(e.tfinger.fingerId)] = id;
            } else {
                break;  // a finger that went down before the window saw it
            }
            const Phase phase = e.type == SDL_FINGERDOWN ? Phase::Down
                                : e.type == SDL_FINGERUP ? Phase::Up
                                                         : Phase::Move;
            Pointer(static_cast<int>(phase), id, e.tfinger.x * static_cast<float>(ww),
                    e.tfinger.y * static_cast<float>(wh));
            if (e.type == SDL_FINGERUP) fingers_.erase(static_cast<long long>(e.tfinger.fingerId));
            break;
        }
        case SDL_KEYDOWN:
            if (events && !e.key.repeat) {
                const ui::KeyCode key = KeyOf(e.key.keysym.sym);
                if (key == ui::KeyCode::Escape)
                    events->QueueBackKey();
                else if (key != ui::KeyCode::None)
                    events->QueueKey(key);
            }
            break;
        case SDL_TEXTINPUT:
            if (events) events->QueueText(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    UpdateScreen();
                    if (ui_) ui_->Invalidate();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // The window system may have lost what was shown.
                    if (ui_) ui_->Invalidate();
                    if (e.window.event != SDL_WINDOWEVENT_EXPOSED) SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!engine_.hasFocus()) engine_.SetApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (engine_.hasFocus()) engine_.SetApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    SetPaused(true);
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        default:
            break;
    }
}

void DesktopHost::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

namespace {
bool IsPress(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            return true;
        case SDL_KEYDOWN:
            return e.key.repeat == 0;
        default:
            return false;
    }
}
}  // namespace

bool DesktopHost::WaitForInput(std::chrono::steady_clock::time_point deadline) {
    using clock = std::chrono::steady_clock;
    SDL_Event e;
    for (;;) {
        const auto left = deadline - clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        // SDL waits in whole milliseconds: the last fraction is slept, then what came is taken.
        // Taken by peeking rather than polling, which would stop at SDL's end-of-poll marker and
        // leave what arrived after it for later.
        bool got = false;
        if (ms > 0) {
            got = SDL_WaitEventTimeout(&e, static_cast<int>(ms)) != 0;
        } else {
            SDL_PumpEvents();
            got = SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
        }
        if (got) {
            HandleEvent(e);
            if (IsPress(e)) return true;
            continue;
        }
        if (ms > 0) continue;
        if (clock::now() >= deadline) return false;
        std::this_thread::sleep_until(deadline);
    }
}

long DesktopHost::Run(const HostOptions& options) {
    screenshotWritten_ = false;
    if (!Open(options)) return 0;
    // Window events are queued before the frame, whose Input phase drains them; the frame is
    // shown after the screenshot had its chance to read it.
    // A frame that would show nothing new is neither drawn nor presented: the window keeps the
    // last one.
    bool drawn = false;
    const int draw = engine_.AddHook(FrameHook::Render,
                                     [this, &drawn] { drawn = ui_->DrawIfChanged(render::Color::Black()); });
    HostLoop loop(engine_, options);
    while (loop.Continue()) {
        PumpEvents();
        if (!loop.Continue()) break;
        drawn = false;
        loop.Frame();
        if (loop.ScreenshotDue()) {
            // What a window presented cannot be read back: the screenshot's frame is drawn.
            if (!drawn) {
                renderer_->BeginFrame(render::Color::Black());
                ui_->Draw();
                drawn = true;
            }
            screenshotWritten_ = renderer_->SavePng(*options.screenshotPath);
            if (screenshotWritten_)
                Log::Info("[Host] screenshot written to " + *options.screenshotPath);
            else
                Log::Error("[Host] screenshot not written to " + *options.screenshotPath);
            engine_.Quit();
        }
        {
#if defined(__SANITIZE_ADDRESS__)
            __lsan::ScopedDisabler keptByTheSystem;  // the display libraries' buffers, as at Open
#endif
            if (drawn) {
                renderer_->EndFrame();
                ++framesPresented_;
            }
        }
        loop.Pace([this](std::chrono::steady_clock::time_point deadline) { return WaitForInput(deadline); });
    }
    engine_.RemoveHook(draw);
    return loop.frames();
}

}  // namespace engine
