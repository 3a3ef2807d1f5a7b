/*
 * Checks argument parsing, the loop's pacing and both hosts, from command line, queued work or SDL
 * events to clicks, pixels and frame counts. HostTest puts a red button on a 200 x 400 screen and
 * counts clicks and back presses; DesktopHostTest adds a window and feeds it hand-made events,
 * straight to HandleEvent or through SDL's queue where the waiting matters. Pointer events are
 * taken in by the next frame, so a Frame call stands between an event and its expected effect.
 * Tests that measure a wait build their engine on a steady clock, since a manual one never waits.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/HostLoop.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

struct ArgsCase {
    std::vector<const char*> args;
    bool ok;
    // Looked for anywhere in the returned text, so the rest of the message can be reworded without
    // touching the table.
    const char* errorFragment;
};

TEST(HostOptionsTest, ParsesTheHostArguments) {
    HostOptions o;
    const char* argv[] = {"app",          "--headless", "--screenshot", "/tmp/s.png", "--after", "1.5",
                          "--quit-after", "3",          "--frames",     "10",         "--size",  "300x600"};
    // The count of 12 includes the program name, which the parser skips by starting at index 1.
    ASSERT_EQ(ParseHostArguments(12, argv, o), std::nullopt);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenshotPath, "/tmp/s.png");
    EXPECT_DOUBLE_EQ(o.screenshotAfterSeconds, 1.5);
    EXPECT_EQ(o.quitAfterSeconds, 3.0);
    EXPECT_EQ(o.maxFrames, 10);
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.height, 600);

    // Rows that fail for less obvious reasons: 300 has no x to split at, 5x5 parses but is under
    // the minimum side of 16, and --screenshot without a file name falls through to the unknown
    // argument branch. Help travels the same way as an error.
    const std::vector<ArgsCase> bad{
        {{"app", "--after", "soon"}, false, "seconds"},
        {{"app", "--after", "-1"}, false, "seconds"},
        {{"app", "--frames", "0"}, false, "positive"},
        {{"app", "--size", "300"}, false, "WIDTHxHEIGHT"},
        {{"app", "--size", "5x5"}, false, "WIDTHxHEIGHT"},
        {{"app", "--screenshot"}, false, "unknown argument"},
        {{"app", "--wat"}, false, "unknown argument"},
        {{"app", "--help"}, false, "help"},
    };
    for (const ArgsCase& c : bad) {
        // Fresh options for each row, as a failed parse may leave some of them changed.
        HostOptions other;
        const auto error = ParseHostArguments(static_cast<int>(c.args.size()), c.args.data(), other);
        ASSERT_TRUE(error.has_value()) << c.args[1];
        EXPECT_NE(error->find(c.errorFragment), std::string::npos) << *error;
    }
}

// A clickable square in the lower-left corner of a 200 x 400 screen.
class HostTest : public testing::EngineTest {
protected:
    void SetUp() override {
        auto* canvasObject = ui::CreateUIObject("Canvas", nullptr);
        canvasObject->AddComponent<ui::Canvas>();
        events = GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        ui::RectTransform* r = ui::CreateRect("Button", &ui::RectTransform::Of(*canvasObject));
        // Anchors and pivot at zero pin the square's corner to the canvas origin, so it covers 0
        // to 100 on both axes, with y counted from the bottom.
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0, 0});
        r->SetSizeDelta({100, 100});
        r->SetAnchoredPosition({0, 0});
        // Pure red over the host's black background: the red channel alone, 255 or 0, tells the
        // tests whether a pixel is inside the square.
        r->gameObject().AddComponent<ui::Image>()->SetColor({1, 0, 0, 1});
        button = r->gameObject().AddComponent<ui::Button>();
        button->onClick.Subscribe([this] { ++clicks; });
        events->backPressed.Subscribe([this] { ++backs; });
        options.width = 200;
        options.height = 400;
    }
    // The screen's size is static state that the hosts set, so it is reset here to keep one test's
    // size from reaching the next.
    void TearDown() override {
        engine.reset();
        ui::Screen::Reset();
    }

    ui::EventSystem* events = nullptr;
    ui::Button* button = nullptr;
    int clicks = 0;
    int backs = 0;
    HostOptions options;
};

TEST_F(HostTest, HeadlessHostRunsTheFramesAskedAndQuits) {
    int quitting = 0;
    engine->quitting.Subscribe([&] { ++quitting; });
    // With drawing off and no screenshot path, Run never creates a renderer, which is why
    // renderer() is null below.
    options.render = false;
    options.maxFrames = 5;
    HeadlessHost host(*engine);
    // After the fifth frame Continue finds the count reached and calls Quit itself; that call is
    // what raises the quitting event.
    EXPECT_EQ(host.Run(options), 5);
    EXPECT_EQ(engine->time().frameCount, 5u);
    EXPECT_EQ(quitting, 1);
    EXPECT_EQ(host.renderer(), nullptr);

    // A deadline on the engine's clock: 0.5 s at 60 frames a second.
    Engine other;
    HostOptions timed;
    timed.render = false;
    timed.quitAfterSeconds = 0.5;
    HeadlessHost second(other);
    // Thirty steps of 1/60 s add up to 0.5 s. The tolerance of one frame absorbs rounding in the
    // summed time, which may land just short of the deadline.
    EXPECT_NEAR(second.Run(timed), 30, 1);
}

TEST_F(HostTest, HeadlessScreenshotShowsTheUiAfterItsDelay) {
    options.screenshotPath = (folders.root() / "shot.png").string();
    options.screenshotAfterSeconds = 0.25;
    HeadlessHost host(*engine);
    const long frames = host.Run(options);
    // 0.25 s is 15 periods of 1/60 s. The due check follows each frame and the host quits once the
    // picture is handled, so the run ends within about a frame of that.
    EXPECT_NEAR(frames, 16, 1);
    ASSERT_TRUE(host.screenshotWritten());
    EXPECT_EQ(ui::Screen::width(), 200);
    EXPECT_EQ(ui::Screen::height(), 400);
    const render::DecodeResult png = render::LoadImageFile(*options.screenshotPath);
    ASSERT_TRUE(png.ok()) << png.error;
    EXPECT_EQ(png.bitmap->width, 200);
    EXPECT_EQ(png.bitmap->height, 400);
    // Bitmap rows count from the top and UI y from the bottom: row 350 of 400 is y 50, inside the
    // square. The other two pixels miss it, one to the right and one above.
    EXPECT_EQ(png.bitmap->At(50, 350)[0], 255);  // the red square, bottom-left
    EXPECT_EQ(png.bitmap->At(150, 350)[0], 0);
    EXPECT_EQ(png.bitmap->At(50, 50)[0], 0);

    // A path that cannot be written is an error, and the host still stops.
    Engine other;
    HostOptions bad = options;
    // No file or directory can be created at this place under /proc, so the write fails whatever
    // rights the test runs with.
    bad.screenshotPath = "/proc/no/shot.png";
    HeadlessHost failing(other);
    // These options set no frame count or deadline. The run ends only because the host quits after
    // a failed screenshot as it does after a written one.
    failing.Run(bad);
    EXPECT_FALSE(failing.screenshotWritten());
    EXPECT_TRUE(log.ContainsError("screenshot not written"));
}

// The loop on the real clock, four frames a second: a wait that ends early did so for work.
struct WakeCase {
    const char* name;
    // Handed to SetWakeForWork: true makes Pace look for pending work during the wait, false makes
    // it sleep or wait for input up to the tick.
    bool wake;
    bool post;                // a main-thread action posted 10 ms into the wait
    bool withInputWait;       // the desktop host's way of waiting
    long expectedWorkFrames;  // 1: the wait ended for the post; 0: it lasted to the tick
};

TEST(HostLoopTest, WakingForWorkAPostEndsTheWaitAndWithoutOneTheTickHolds) {
    const std::vector<WakeCase> cases{
        {"woken by a post", true, true, false, 1},
        {"woken by a post while waiting for input", true, true, true, 1},
        {"not waking: a post waits for the tick", false, true, false, 0},
    };
    for (const WakeCase& c : cases) {
        // The steady clock is essential here: on a manual clock Pace returns without waiting and
        // there would be nothing to measure.
        Engine engine(std::make_unique<SteadyClock>());
        engine.targetFrameRate = 4;  // a tick long enough that the post comes well before it
        engine.SetWakeForWork(c.wake);
        HostOptions options;
        HostLoop loop(engine, options);
        loop.Frame();
        bool ran = false;
        std::thread poster;
        if (c.post)
            poster = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                engine.mainThread().Post([&] { ran = true; });
            });
        // Stands in for a window that gets no press: it holds until the deadline and answers
        // false. While waking for work, Pace calls it with deadlines 1 ms apart and looks for the
        // post between calls, so this wait need not be woken itself.
        const HostLoop::InputWait inputWait = [](std::chrono::steady_clock::time_point deadline) {
            std::this_thread::sleep_until(deadline);
            return false;
        };
        const auto before = std::chrono::steady_clock::now();
        if (c.withInputWait)
            loop.Pace(inputWait);
        else
            loop.Pace();
        const auto waited = std::chrono::steady_clock::now() - before;
        // Joined before the next frame so that the action is certainly queued by then, and before
        // the engine and ran, which the thread holds by reference, go out of scope. Destroying a
        // thread that is still joinable would terminate the program.
        if (poster.joinable()) poster.join();
        EXPECT_EQ(loop.workFrames(), c.expectedWorkFrames) << c.name;
        // Sleeps end no sooner than asked: a wait that was not woken lasted the whole tick.
        if (c.expectedWorkFrames == 0) {
            // The tick is due 250 ms after the loop was built, but the measuring starts after the
            // first frame. The 10 ms of slack cover the time that frame took.
            EXPECT_GE(waited, std::chrono::milliseconds(240)) << c.name;
        }
        // The post may shorten the wait, but the action has to have run by the end of this frame,
        // whether the loop was woken or reached its tick.
        loop.Frame();
        EXPECT_EQ(ran, c.post) << c.name;
    }
}

TEST(HostLoopTest, WakingForWorkAnIdleLoopStillWaitsForItsTick) {
    Engine engine(std::make_unique<SteadyClock>());
    engine.targetFrameRate = 4;
    engine.SetWakeForWork(true);
    int checks = 0;
    // Answers false throughout, so it can never end the wait; it only counts how often the loop
    // asks.
    const int check = engine.AddWakeCheck([&] {
        ++checks;
        return false;
    });
    HostOptions options;
    HostLoop loop(engine, options);
    loop.Frame();
    const auto before = std::chrono::steady_clock::now();
    loop.Pace();
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(240));
    EXPECT_EQ(loop.workFrames(), 0);
    EXPECT_GT(checks, 1);  // asked again while the wait went on

    // A check that has something, or a scene load asked for, ends the next wait at once.
    engine.RemoveWakeCheck(check);
    bool ready = false;
    engine.AddWakeCheck([&] { return ready; });
    EXPECT_FALSE(engine.WorkPending());
    ready = true;
    EXPECT_TRUE(engine.WorkPending());
    loop.Frame();
    // ready is still true after the frame, so Pace finds work at its first look and counts a work
    // frame before any waiting.
    loop.Pace();
    EXPECT_EQ(loop.workFrames(), 1);
    // Cleared so that the scene load is the only thing that can be pending in the next check.
    ready = false;
    engine.scenes().RegisterScene(3, "Empty", [](Scene&) {});
    engine.scenes().LoadSceneAsync(3);
    EXPECT_TRUE(engine.WorkPending());
    loop.Frame();
    // The frame has taken the load. Were it still reported as pending, the loop would run frame
    // after frame without waiting.
    EXPECT_FALSE(engine.WorkPending());

    // A routine whose condition came true after its frame's pass (an answer taken in late in the
    // frame) is work too, until the pass that resumes it; one still waiting is not.
    bool answered = false;
    int resumed = 0;
    // The lambda is kept in a variable because a coroutine reaches its captures through the lambda
    // object, which therefore has to outlive the routine.
    auto waiting = [&]() -> Routine {
        co_await WaitUntil([&] { return answered; });
        ++resumed;
    };
    engine.routines().Start(waiting(), nullptr);
    // Never finishes and wants only the next frame. Such a routine must not count as work, or a
    // loop with one running would never wait for its tick.
    auto ticking = []() -> Routine {
        for (;;) co_await WaitForNextFrame{};
    };
    engine.routines().Start(ticking(), nullptr);
    // Two routines are alive, but one has a condition that is still false and the other is content
    // with the tick.
    EXPECT_FALSE(engine.WorkPending());
    answered = true;
    EXPECT_TRUE(engine.WorkPending());
    loop.Frame();
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(engine.WorkPending());
}

// On the manual clock the loop never waits: each Frame is one step, woken or not.
TEST(HostLoopTest, OnTheManualClockEachFrameIsOneStepWhateverIsQueued) {
    Engine engine;
    // Waking is on to show that the manual clock takes precedence: Pace returns before it ever
    // looks for pending work.
    engine.SetWakeForWork(true);
    HostOptions options;
    HostLoop loop(engine, options);
    for (int i = 0; i < 3; ++i) {
        engine.mainThread().Post([] {});
        loop.Frame();
        loop.Pace();
    }
    EXPECT_EQ(engine.time().frameCount, 3u);
    // Three steps of 1/60 s, 0.05 s in all, regardless of how long the test really took.
    EXPECT_NEAR(engine.time().time, 3.0 / 60.0, 1e-9);
    EXPECT_EQ(loop.workFrames(), 0);
}

// The host draws a frame only when it would show something new; each kind of change on screen
// draws, and once it has settled nothing is drawn again.
TEST_F(HostTest, HeadlessHostDrawsOnlyFramesThatChanged) {
    ui::RectTransform& canvas = ui::RectTransform::Of(*button->gameObject().parent());
    ui::RectTransform* label = ui::CreateRect("Label", &canvas);
    label->SetSizeDelta({150, 40});
    auto* text = label->gameObject().AddComponent<ui::Text>();
    text->SetText("one");
    ui::RectTransform* picture = ui::CreateRect("Picture", &canvas);
    // Pinned to the upper right corner, the picture covers x 150 to 200 at first and moves to 170
    // to 220 when the screen widens at the end.
    picture->SetAnchors({1, 1}, {1, 1});
    picture->SetPivot({1, 1});
    picture->SetSizeDelta({50, 50});
    auto frame = std::make_shared<ui::Texture2D>();
    frame->width = frame->height = 2;
    // Repaints the shared texture in place and raises its revision. The sprite and the image are
    // not touched, so a redraw has to come from the texture's own change.
    auto paint = [&](std::uint8_t green) {
        frame->rgba.clear();
        for (int i = 0; i < 4; ++i) frame->rgba.insert(frame->rgba.end(), {0, green, 0, 255});
        ++frame->revision;
    };
    paint(40);
    picture->gameObject().AddComponent<ui::Image>()->SetSprite(ui::Sprite::Create(frame, {0, 0, 2, 2}));
    auto* sparks = ui::CreateRect("Sparks", &canvas)->gameObject().AddComponent<fx::ParticleSystem>();
    // Four particles from a burst of 0.1 s, each living 0.1 s: all are gone after 0.2 s, or 12
    // frames at 60 a second, within the 15 allowed below.
    fx::ParticleSettings burst;
    burst.burst = 4;
    burst.duration = 0.1f;
    burst.lifetimeMin = burst.lifetimeMax = 0.1f;
    sparks->settings() = burst;
    // Gives the press tint a graphic to fade; the input change below is visible through it.
    button->SetTargetGraphic(button->gameObject().GetComponent<ui::Image>());

    struct Change {
        const char* kind;
        std::function<void()> apply;
        long frames;  // long enough for it to end
    };
    const std::vector<Change> changes{
        {"text", [&] { text->SetText("two"); }, 2},
        {"layout",
         [&] {
             label->SetSizeDelta({160, 40});
         },
         2},
        {"input",
         [&] {
             // The pointer is never released, so the press tint is the only visible change in this
             // stretch of the run.
             events->PointerDown(0, {50, 50});
         },
         15},  // the press tint fades in
        {"tween",
         [&] {
             // Moves the label from x 0 to 30 in 0.05 s, about three frames at 60 a second, half
             // of the six allowed.
             anim::Tweens::To<float>([&] { return label->anchoredPosition().x; },
                                     [&](float x) {
                                         label->SetAnchoredPosition({x, 0});
                                     },
                                     30.0f, 0.05f);
         },
         6},
        {"particles", [&] { sparks->Play(); }, 15},
        {"video frame", [&] { paint(200); }, 2},
        {"screen size", [&] { ui::Screen::SetSize(220, 400); }, 2},
    };
    // One change every 30 frames from frame 30; the frames drawn before each frame.
    HeadlessHost host(*engine);
    // Entry i holds the count before frame i, counting from 0, because the hook runs in the
    // frame's Input phase and the host counts a drawn frame after the frame has run.
    std::vector<long> drawnBefore;
    const int hook = engine->AddHook(FrameHook::Input, [&] {
        drawnBefore.push_back(host.framesDrawn());
        const std::size_t at = drawnBefore.size() - 1;
        // Frame 30 applies the first change, frame 60 the second, and so on to frame 210 for the
        // seventh. Frames 0 to 29 stay untouched to show that an idle screen is not redrawn.
        if (at >= 30 && at % 30 == 0 && at / 30 - 1 < changes.size()) changes[at / 30 - 1].apply();
    });
    // Seven changes and the idle stretch before them make 8 stretches of 30, or 240 frames.
    options.maxFrames = static_cast<long>(30 * (changes.size() + 1));
    host.Run(options);
    // The hook refers to the host and to a local vector, so it is removed before they go out of
    // scope; the engine outlives both.
    engine->RemoveHook(hook);
    // Adds entry 240, the end of the last stretch, which the settled check of the seventh change
    // reads.
    drawnBefore.push_back(host.framesDrawn());
    // Counts the frames drawn from frame from up to, but not including, frame to.
    auto drawnIn = [&](std::size_t from, std::size_t to) { return drawnBefore[to] - drawnBefore[from]; };

    EXPECT_EQ(drawnIn(0, 1), 1) << "the first frame";
    EXPECT_EQ(drawnIn(1, 30), 0) << "nothing changed";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::size_t at = 30 * (i + 1);
        // For the text change applied at frame 30, at least one of frames 30 and 31 must be drawn
        // and none of frames 32 to 59.
        EXPECT_GE(drawnIn(at, at + changes[i].frames), 1) << changes[i].kind;
        EXPECT_EQ(drawnIn(at + changes[i].frames, at + 30), 0) << changes[i].kind << " settled";
    }
    // The pixel lies inside the picture both before and after the screen was widened, and 200 is
    // the green of its second painting.
    EXPECT_EQ(host.renderer()->ReadPixel(190, 10).g, 200) << "the last frame drawn stays on the surface";
    // A debug build probes the frames the watch of the last one takes as unchanged, and says so
    // when one did change.
    EXPECT_FALSE(log.ContainsError("taken as unchanged"));
}

// The window on SDL's dummy video driver: no display is needed.
class DesktopHostTest : public HostTest {
protected:
    void SetUp() override {
        // SDL reads the variable when its video subsystem starts, so it is set before the host
        // opens its window. The last argument lets it replace a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        HostTest::SetUp();
        host = std::make_unique<DesktopHost>(*engine);
        ASSERT_TRUE(host->Open(options)) << SDL_GetError();
    }
    void TearDown() override {
        // The host keeps a reference to the engine, which the base fixture destroys, so the host
        // has to go first.
        host.reset();
        HostTest::TearDown();
    }
    // SDL_Event is a union, so the position goes into the member that matches the type: motion for
    // moves, button for presses and releases. y is measured from the top, as SDL reports it.
    SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Carries only the kind of change; the fields for a new size or position stay zero.
    SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    std::unique_ptr<DesktopHost> host;
};

TEST_F(DesktopHostTest, MouseClicksReachTheUiWithYFromTheBottom) {
    EXPECT_EQ(ui::Screen::width(), 200);
    EXPECT_EQ(ui::Screen::height(), 400);
    // Row 350 from the top of a 400 high window is y 50 in the UI, inside the button. Press and
    // release arrive before a single frame and still have to make one click.
    host->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 50, 350));
    host->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 50, 350));
    Frame();
    EXPECT_EQ(clicks, 1);
    // The top of the window is far from the button.
    host->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
    Frame();
    EXPECT_TRUE(ui::Input::GetMouseButton(0));
    EXPECT_NEAR(ui::Input::mousePosition().y, 350, 1);
    host->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 50, 50));
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui::Input::GetMouseButton(0));
}

TEST_F(DesktopHostTest, TouchesAreNumberedAndMapped) {
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    // An arbitrary SDL id: the UI must see touch 0 for it and not 77, as the host hands out its
    // own numbers.
    down.tfinger.fingerId = 77;
    // Finger positions are fractions of the window: 0.25 of 200 is x 50, and 0.875 of 400 is 350
    // from the top, so y 50 in the UI, on the button.
    down.tfinger.x = 0.25f;
    down.tfinger.y = 0.875f;  // 350 px from the top
    host->HandleEvent(down);
    SDL_Event second = down;
    second.tfinger.fingerId = 78;
    // 40 from the top, or y 360 in the UI, well off the button: this second touch cannot add a
    // click.
    second.tfinger.y = 0.1f;
    host->HandleEvent(second);
    Frame();
    ASSERT_EQ(ui::Input::touchCount(), 2);
    EXPECT_EQ(ui::Input::GetTouch(0).fingerId, 0);
    EXPECT_NEAR(ui::Input::GetTouch(0).position.x, 50, 1);
    EXPECT_NEAR(ui::Input::GetTouch(0).position.y, 50, 1);
    // No mouse event was sent; a touch counts as the left mouse button too.
    EXPECT_TRUE(ui::Input::GetMouseButton(0));
    SDL_Event up = down;
    up.type = SDL_FINGERUP;
    host->HandleEvent(up);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui::Input::touchCount(), 1);
    // A new finger takes the lowest free number again.
    down.tfinger.fingerId = 79;
    // Finger 78 is still down and holds number 1, so finger 79 gets the 0 that finger 77 gave up.
    host->HandleEvent(down);
    Frame();
    ASSERT_NE(events->pointer(0), nullptr);
    EXPECT_TRUE(events->IsPointerPressing(0));
}

TEST_F(DesktopHostTest, EscapeIsTheBackKeyAndWindowStateReachesTheEngine) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    host->HandleEvent(key);
    Frame();
    EXPECT_EQ(backs, 1);
    key.key.repeat = 1;  // held down: one back press only
    host->HandleEvent(key);
    Frame();
    EXPECT_EQ(backs, 1);

    // Focus, pause and quit reach the engine within HandleEvent, so no frame is run before they
    // are checked, unlike key and pointer events.
    host->HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(engine->hasFocus());
    host->HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(engine->hasFocus());
    host->HandleEvent(Window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(engine->isPaused());
    host->HandleEvent(Window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(engine->isPaused());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    host->HandleEvent(quit);
    EXPECT_TRUE(engine->quitRequested());
}

// Notes, in its frame's Update and LateUpdate, whether the button is held.
class PressProbe final : public Behaviour {
public:
    // Entries read phase@frame, such as update@2; nothing is added while the button is up.
    std::vector<std::string> seen;

protected:
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }

private:
    void Note(const char* phase) {
        if (ui::Input::GetMouseButton(0))
            seen.push_back(std::string(phase) + "@" + std::to_string(Time::frameCount()));
    }
};

TEST_F(DesktopHostTest, APressEndsTheWaitAndItsFrameRunsInTheUsualOrder) {
    auto* probe = GameObject::Create("Probe")->AddComponent<PressProbe>();
    HostLoop loop(*engine, options);
    auto wait = [this](std::chrono::steady_clock::time_point deadline) {
        return host->WaitForInput(deadline);
    };
    loop.Frame();

    SDL_Event motion = Mouse(SDL_MOUSEMOTION, 60, 340);
    // Pushed into SDL's queue, which keeps its own copy, and not given to HandleEvent: the loop's
    // wait has to find the event there.
    SDL_PushEvent(&motion);
    loop.Pace(wait);
    EXPECT_EQ(loop.inputFrames(), 0);  // moving is no press

    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 50, 350);
    SDL_PushEvent(&down);
    loop.Pace(wait);
    EXPECT_EQ(loop.inputFrames(), 1);
    EXPECT_TRUE(probe->seen.empty());  // handed to the UI, for the frame to take in its Input phase
    const auto before = engine->time();
    loop.Frame();
    const std::string frame = std::to_string(engine->time().frameCount);
    // Exactly two entries with the same frame number: Update and LateUpdate of the first frame
    // after the press both see it, and no earlier frame did.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"update@" + frame, "late@" + frame}));
    EXPECT_GE(engine->time().time, before.time);

    SDL_Event up = Mouse(SDL_MOUSEBUTTONUP, 50, 350);
    SDL_PushEvent(&up);
    loop.Pace(wait);
    loop.Frame();
    EXPECT_EQ(clicks, 1);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    loop.Pace(wait);
    loop.Frame();
    // The mouse press and the Escape key count; the move and the release between them do not.
    EXPECT_EQ(loop.inputFrames(), 2);
    EXPECT_EQ(backs, 1);
}

TEST_F(DesktopHostTest, WindowSizeChangesReachTheScreen) {
    SDL_SetWindowSize(host->window(), 300, 500);
    host->HandleEvent(Window(SDL_WINDOWEVENT_SIZE_CHANGED));
    // Compared with the renderer and not with 300 x 500, because the screen is measured in pixels,
    // which need not equal window points.
    EXPECT_EQ(ui::Screen::width(), host->renderer()->width());
    EXPECT_EQ(ui::Screen::height(), host->renderer()->height());
    EXPECT_GT(ui::Screen::dpi(), 0.0f);
}

TEST_F(DesktopHostTest, AnExposedWindowIsDrawnAgain) {
    std::vector<long> presentedBefore;
    engine->AddHook(FrameHook::Input, [&] {
        presentedBefore.push_back(host->framesPresented());
        // The fifth entry is made during frame 4, so the exposure is queued there and the extra
        // picture can come in frame 5 at the earliest.
        if (presentedBefore.size() == 5) {
            SDL_Event exposed = Window(SDL_WINDOWEVENT_EXPOSED);
            SDL_PushEvent(&exposed);
        }
    });
    options.maxFrames = 10;
    host->Run(options);
    // Ten entries come from the hook, one per frame; this one adds the total after the last frame,
    // giving index 10.
    presentedBefore.push_back(host->framesPresented());
    ASSERT_EQ(presentedBefore.size(), 11u);
    EXPECT_EQ(presentedBefore[1], 1) << "the first frame";
    EXPECT_EQ(presentedBefore[5], 1) << "nothing changed";
    EXPECT_EQ(presentedBefore[10], 2) << "what the window showed may be lost once exposed";
}

TEST_F(DesktopHostTest, RunDrawsFramesAndWritesTheScreenshot) {
    options.screenshotPath = (folders.root() / "window.png").string();
    options.screenshotAfterSeconds = 0.05;
    const long frames = host->Run(options);
    // 0.05 s is three periods of 1/60 s, and the screenshot is not due before that time has
    // passed.
    EXPECT_GE(frames, 3);
    ASSERT_TRUE(host->screenshotWritten());
    const render::DecodeResult png = render::LoadImageFile(*options.screenshotPath);
    ASSERT_TRUE(png.ok()) << png.error;
    EXPECT_EQ(png.bitmap->At(50, 350)[0], 255);
    EXPECT_EQ(png.bitmap->At(150, 50)[0], 0);
}

}  // namespace
}  // namespace engine
