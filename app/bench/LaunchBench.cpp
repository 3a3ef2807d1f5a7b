// launch.start_ratio: the app's wall time from its process start to the first drawn frame of the
// pad screen (headless, the default pack already installed by an earlier, untimed run into the
// same data folders), against the headless host's process starting and drawing one frame over
// no scene. Medians of processes run in turns, so both see the same machine load.
// launch.first_sound_ratio: in processes run in the same turns, the app pressing a pad at the pad
// screen's first frame: the process start to the press's first sounding sample (the null output
// pacing the mixer) over the start to that frame; the median.
// launch.press_to_sound_ms and launch.press_to_sound_p95_ms: in process, the app on a real-time
// 60 Hz loop that draws off-screen and the null output at 256 frames; from a pointer-down on a
// pad, sent from another thread at a random moment of a frame as the window system would, to the
// first sounding sample of the mixer's output. The loop waits for input as the desktop host
// does, so the press's frame runs at once. Median and 95th percentile over the presses.
// launch.idle_cpu_percent: the same app's whole process CPU on the idle pad screen over 5 s, in
// percent of one core, on that loop with no press coming.
// launch.frame_draw_ms: the median time to draw one pad-screen frame off-screen (the frames
// drawn while the presses above are made; frames that show nothing new are not drawn).
//
// Both run the app on the in-process back end, served from the generated back-end data.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/AppScenes.h"
#include "app/PadSceneBuild.h"
#include "app/bench/ReturningUser.h"
#include "app/composition/PadSceneGraph.h"
#include "app/launch/PatchLoadingScreen.h"
#include "backend/Backend.h"
#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/HostLoop.h"
#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "lessons/guidance/IncentiveLessonPopup.h"
#include "lessons/guidance/TutorialDisplayer.h"
#include "platform/audio/Mixer.h"
#include "platform/http/NetworkReachability.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Tonvex.h"
#include "shell/config/ApplicationConstants.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/ScreenScene.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace StompwellScripts;

const int kStartRuns = bench::Repetitions(11, 2);
const int kPresses = bench::Repetitions(50, 8);
constexpr const char* kAppMarker = "[App] the pad screen's first frame is drawn";
constexpr const char* kBaselineMarker = "[Baseline] the first frame is drawn";
constexpr const char* kFrameLabel = "[App] the pad screen's first frame at ";
constexpr const char* kSoundMarker = "[App] the pad pressed at the first frame sounds at ";

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(at, v.size() - 1)];
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

fs::path MakeTempRoot(const std::string& name) {
    fs::path root = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

backend::Backend StartBackend(const fs::path& root) {
    return backend::Backend(
        backend::BackendOptions{std::string(ORVIX_GENERATED_DIR) + "/backend", 0, {}, true},
        (root / "backend.sqlite3").string());
}

// ---------------------------------------------------------------------------------------------
// Start-up, process by process

struct Run {
    bool ok = false;
    Clock::time_point start;  // just before the spawn
    double markerMs = 0.0;    // from just before the spawn to the marker line on the child's stderr
    std::string output;
};

// Spawns `exe` with `env`, its stderr on a pipe; stamps the moment `marker` arrives, then reads
// on to the end and reaps the child.
Run Spawn(const std::string& exe, const std::vector<std::string>& arguments,
          const std::vector<std::string>& env, const std::string& marker) {
    Run run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const auto start = Clock::now();
    run.start = start;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        run.output = "cannot start " + exe;
        return run;
    }
    const auto deadline = start + std::chrono::seconds(120);
    std::optional<Clock::time_point> seen;
    char buffer[4096];
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, static_cast<std::size_t>(n));
        if (!seen && run.output.find(marker) != std::string::npos) seen = Clock::now();
    }
    ::close(pipeFds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.ok = seen && !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (seen) run.markerMs = Ms(*seen - start);
    return run;
}

std::vector<std::string> ChildEnvironment(const fs::path& root, int backendPort) {
    const std::vector<std::pair<std::string, std::string>> ours{
        {"ORVIX_DATA_DIR", (root / "data").string()},
        {"ORVIX_CACHE_DIR", (root / "cache").string()},
        {"ORVIX_CONFIG_DIR", (root / "config").string()},
        {"ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT", std::to_string(backendPort)},
        // No sound card is asked for: headless, the null device paces the mixer.
        {"ORVIX_AUDIO_OUTPUT", "null"},
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "ORVIX_AUDIO_BUFFER_FRAMES") continue;
        if (std::none_of(ours.begin(), ours.end(), [&](const auto& o) { return o.first == name; }))
            env.push_back(entry);
    }
    for (const auto& [name, value] : ours) env.push_back(name + "=" + value);
    return env;
}

std::string Tail(const std::string& text, std::size_t chars = 3000) {
    return text.size() > chars ? text.substr(text.size() - chars) : text;
}

// The child's error lines, one after the other.
std::string ErrorLines(const std::string& output) {
    std::string lines;
    for (std::size_t at = output.find("error: "); at != std::string::npos;
         at = output.find("error: ", at + 1)) {
        if (at != 0 && output[at - 1] != '\n') continue;
        const std::size_t end = output.find('\n', at);
        lines += "\n  " + output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return lines.empty() ? " none" : lines;
}

// The steady-clock nanoseconds the app names after `label` in its output.
std::optional<std::int64_t> NamedNanos(const std::string& output, const std::string& label) {
    const std::size_t at = output.find(label);
    if (at == std::string::npos) return std::nullopt;
    try {
        return std::stoll(output.substr(at + label.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A --press-on-pad-screen run: from the spawn to the press's first sounding sample, over the
// spawn to the pad screen's first frame.
std::optional<double> FirstSoundRatio(const Run& run) {
    if (!run.ok) return std::nullopt;
    const auto frame = NamedNanos(run.output, kFrameLabel);
    const auto sound = NamedNanos(run.output, kSoundMarker);
    const std::int64_t start =
        std::chrono::duration_cast<std::chrono::nanoseconds>(run.start.time_since_epoch()).count();
    if (!frame || !sound || *frame <= start) return std::nullopt;
    return static_cast<double>(*sound - start) / static_cast<double>(*frame - start);
}

bool StartRatio() {
    const fs::path root = MakeTempRoot("bench_launch_start");
    engine::io::Paths::Override({root / "data", root / "cache", root / "config", {}});
    benchapp::MarkTheOnboardingSeen();
    engine::io::Paths::Reset();
    backend::Backend server = StartBackend(root);
    const auto env = ChildEnvironment(root, server.port());
    const std::vector<std::string> appArgs{"--headless", "--quit-on-pad-screen"};

    // The first run installs the default pack into the data folders; it is not timed.
    const Run install = Spawn(ORVIX_APP_EXE, appArgs, env, kAppMarker);
    if (!install.ok) {
        std::fprintf(stderr, "launch: the installing run did not reach the pad screen:\n%s\n",
                     Tail(install.output).c_str());
        return false;
    }
    const bool packInstalled =
        fs::exists(root / "data") && install.output.find("Devevuz") != std::string::npos;
    std::fprintf(stderr,
                 "launch: installing run %.1f ms (pack \"Devevuz\" named in its log: %s); its errors:%s\n",
                 install.markerMs, packInstalled ? "yes" : "no", ErrorLines(install.output).c_str());
    server.server().ClearRequests();

    std::vector<double> app, host, firstSound;
    std::string lastAppOutput;
    for (int i = 0; i < kStartRuns; ++i) {
        const Run a = Spawn(ORVIX_APP_EXE, appArgs, env, kAppMarker);
        const Run b = Spawn(ORVIX_BASELINE_EXE, {}, env, kBaselineMarker);
        const Run c = Spawn(ORVIX_APP_EXE, {"--headless", "--press-on-pad-screen"}, env, kSoundMarker);
        const std::optional<double> ratio = FirstSoundRatio(c);
        if (!a.ok || !b.ok || !ratio) {
            std::fprintf(stderr, "launch: a timed run failed:\n%s\n",
                         Tail(!a.ok   ? a.output
                              : !b.ok ? b.output
                                      : c.output)
                             .c_str());
            return false;
        }
        app.push_back(a.markerMs);
        host.push_back(b.markerMs);
        firstSound.push_back(*ratio);
        lastAppOutput = a.output;
    }
    fs::remove_all(root);
    const double appMs = Median(app), hostMs = Median(host);
    std::fprintf(
        stderr,
        "launch: start-up over %d runs each, on the in-process back end (port %d), null audio output: app to "
        "its first pad screen frame median %.1f ms (min %.1f, max %.1f); host drawing one empty frame median "
        "%.1f ms (min %.1f, max %.1f); %zu back-end requests a run; errors of the last app run:%s\n",
        kStartRuns, server.port(), appMs, *std::min_element(app.begin(), app.end()),
        *std::max_element(app.begin(), app.end()), hostMs, *std::min_element(host.begin(), host.end()),
        *std::max_element(host.begin(), host.end()), server.server().Requests().size() / kStartRuns,
        ErrorLines(lastAppOutput).c_str());
    bench::Figure("launch.start_ratio", appMs / hostMs, "x");
    std::fprintf(stderr,
                 "launch: a pad pressed at the first pad-screen frame, process start to its first sounding "
                 "sample over start to that frame, over %d runs: median %.2f (min %.2f, max %.2f)\n",
                 kStartRuns, Median(firstSound), *std::min_element(firstSound.begin(), firstSound.end()),
                 *std::max_element(firstSound.begin(), firstSound.end()));
    bench::Figure("launch.first_sound_ratio", Median(firstSound), "x");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Press to sound, in process

// The app on the real clock, paced by the hosts' loop and drawn off-screen like the headless
// host does, with the frame's start known to the caller.
class PacedApp {
public:
    explicit PacedApp(int backendPort) {
        ApplicationPackage::ApplicationConstants::UseDevelopmentBackendPort(backendPort);
        engine::io::PlayerPrefs::AttachTo(engine_);
        renderer_ = engine::render::Renderer::CreateOffscreen(options_.width, options_.height);
        if (renderer_) {
            ui_ = std::make_unique<engine::render::UiRenderer>(*renderer_);
            engine::render::UiRenderer::InstallFontMetrics();
            engine::ui::Screen::SetSize(renderer_->width(), renderer_->height());
            // As the hosts do: a frame that shows nothing new is not drawn.
            drawHook_ = engine_.AddHook(engine::FrameHook::Render, [this] {
                drawStart_ = Clock::now();
                drawn_ = ui_->DrawIfChanged(engine::render::Color::Black());
            });
        }
        app::AppSceneOptions options;
        options.padSceneBuilt = [this](const app::PadSceneParts& parts) { pad_ = parts; };
        app::RegisterAppScenes(engine_, options);
        loop_ = std::make_unique<engine::HostLoop>(engine_, options_);
    }
    ~PacedApp() {
        for (int index :
             {Launch::PatchLoadingScreen::PadSceneIndex, Launch::PatchLoadingScreen::LaunchSceneIndex})
            if (engine_.scenes().GetSceneByBuildIndex(index)) engine_.scenes().UnloadSceneAsync(index);
        for (int i = 0; i < 3; ++i) Step();
        if (drawHook_) engine_.RemoveHook(drawHook_);
    }

    // Runs one frame; the next Pace waits for the following one's time.
    void Frame() {
        frameStart_ = Clock::now();
        drawn_ = false;
        loop_->Frame();
        if (renderer_ && drawn_) {
            renderer_->EndFrame();  // the software renderer draws what was asked here
            if (timeDraws_) drawMs_.push_back(Ms(Clock::now() - drawStart_));
        }
    }
    // The frames drawn while timing is on: from the draw's start to its end.
    void TimeDraws(bool on) { timeDraws_ = on; }
    const std::vector<double>& drawMs() const { return drawMs_; }
    void Pace() { loop_->Pace(); }
    void Pace(const engine::HostLoop::InputWait& wait) { loop_->Pace(wait); }
    void Step() {
        Frame();
        Pace();
    }
    Clock::time_point frameStart() const { return frameStart_; }
    Clock::duration framePeriod() const {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / engine_.targetFrameRate));
    }

    bool ReachPadScreen(const engine::LogCapture& log) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            Step();
            if (pad_ && app::PadScreenShown(engine_, *pad_) &&
                log.Contains("AndroidSampler : Loading finished"))
                return true;
        }
        return false;
    }

    const app::PadSceneParts& pad() const { return *pad_; }
    platform::tonvex::AudioEngineObject* NativeEngine() const { return app::NativeAudioEngine(*pad_); }

private:
    engine::Engine engine_{std::make_unique<engine::SteadyClock>()};
    engine::HostOptions options_;
    std::unique_ptr<engine::render::Renderer> renderer_;
    std::unique_ptr<engine::render::UiRenderer> ui_;
    int drawHook_ = 0;
    std::optional<app::PadSceneParts> pad_;
    std::unique_ptr<engine::HostLoop> loop_;
    Clock::time_point frameStart_;
    Clock::time_point drawStart_;
    bool drawn_ = false;
    bool timeDraws_ = false;
    std::vector<double> drawMs_;
};

std::int64_t Nanos(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Presses sent from a thread of their own, as the window system sends its events, and taken by
// the loop's wait for input on the main thread.
class Presser {
public:
    ~Presser() { Join(); }
    // Sends one press at `at`; the time it was sent is `sent()` once it is taken.
    void PressAt(Clock::time_point at) {
        Join();
        thread_ = std::thread([this, at] {
            std::this_thread::sleep_until(at);
            {
                std::lock_guard lock(mutex_);
                sent_ = Clock::now();
                pending_ = true;
            }
            wake_.notify_one();
        });
    }
    // HostLoop::InputWait, with `deliver` run on the loop's thread for a press.
    bool Wait(Clock::time_point deadline, const std::function<void()>& deliver) {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_until(lock, deadline, [this] { return pending_; })) return false;
        pending_ = false;
        lock.unlock();
        deliver();
        return true;
    }
    Clock::time_point sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    Clock::time_point sent_;
    std::thread thread_;
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A tap at the screen's position, with a few frames after it for what it opens or closes.
void Tap(PacedApp& app, engine::ui::EventSystem& events, engine::ui::Vector2 at) {
    events.PointerDown(0, at);
    app.Step();
    events.PointerUp(0, at);
    for (int frame = 0; frame < 30; ++frame) app.Step();
}

// Presses are timed on the pad screen as its user finds it after a first start: the invitation
// to a first lesson declined ("Maybe later") and the hints that follow tapped away, each of which
// would otherwise take a press.
bool PastTheFirstStartsGuidance(PacedApp& app, engine::ui::EventSystem& events) {
    using StompwellScripts::Screen::ScreenBehaviour;
    using Slot = StompwellScripts::Screen::ScreenManagerBehavior::Slot;
    ScreenBehaviour* created = nullptr;
    for (int frame = 0; frame < 600; ++frame) {
        created = app.pad().screens->screenManager->GetCreated(Slot::Incentive);
        if (created && created->GetCurrentVisibility() == ScreenBehaviour::Visibility::Shown) break;
        app.Step();
    }
    if (auto* invitation = dynamic_cast<StompwellScripts::Lessons::IncentiveLessonPopupBehaviour*>(created))
        Tap(app, events, invitation->parts().negativeButton->rectTransform().worldRect().center());
    auto* hints = dynamic_cast<StompwellScripts::Tutorial::TutorialDisplayerBehaviour*>(
        StompwellScripts::PadScene::PadSceneGraph::GetTutorialDisplayer());
    const engine::ui::Vector2 top{engine::ui::Screen::width() / 2.0f, engine::ui::Screen::height() * 0.05f};
    for (int tap = 0; tap < 5 && hints && hints->hintCount() > 0; ++tap) Tap(app, events, top);
    return !hints || hints->hintCount() == 0;
}

bool PressToSound() {
    ::unsetenv("ORVIX_AUDIO_OUTPUT");
    ::unsetenv("ORVIX_AUDIO_BUFFER_FRAMES");
    const fs::path root = MakeTempRoot("bench_launch_press");
    engine::io::Paths::Override({root / "data", root / "cache", root / "config", {}});
    benchapp::MarkTheOnboardingSeen();
    platform::http::ScopedReachability reachable{true};
    platform::tonvex::Tonvex::SetSettings({platform::audio::OutputKind::Null, 256, 0});
    backend::Backend server = StartBackend(root);
    engine::LogCapture log;

    std::vector<double> latencies, drawMs;
    int missed = 0;
    {
        PacedApp app(server.port());
        if (!app.ReachPadScreen(log)) {
            std::fprintf(stderr,
                         "launch: the in-process app did not reach the pad screen with its sounds loaded\n");
            return false;
        }
        platform::tonvex::AudioEngineObject* native = app.NativeEngine();
        if (!native) {
            std::fprintf(stderr, "launch: the pad scene has no native audio engine\n");
            return false;
        }
        auto arm = [&] { native->WithMixer([](platform::audio::Mixer& m) { m.ArmOnsetWatch(); }); };
        auto onset = [&]() -> std::optional<std::int64_t> {
            std::optional<std::int64_t> at;
            native->WithMixer([&](platform::audio::Mixer& m) {
                std::int64_t ns = 0;
                if (m.OnsetSeen(ns)) at = ns;
            });
            return at;
        };
        // Quiet: nothing plays, and the output stayed silent for a tenth of a second of frames.
        auto waitQuiet = [&] {
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < deadline) {
                arm();
                for (int i = 0; i < 6; ++i) app.Step();
                bool playing = true;
                native->WithMixer([&](platform::audio::Mixer& m) {
                    playing = m.SoundingSlots() > 0 || m.SoundingNotes() > 0;
                    for (int p = 0; p < m.Config().players; ++p) playing = playing || m.PlayerPlaying(p);
                });
                if (!onset() && !playing) return true;
            }
            return false;
        };

        const auto& pads = app.pad().padScreen->parts().deckA->pads();
        engine::ui::EventSystem* events = app.pad().screens->eventSystem;
        if (!PastTheFirstStartsGuidance(app, *events)) {
            std::fprintf(stderr, "launch: a hint over the pad screen did not close\n");
            return false;
        }
        std::mt19937 random(14);
        std::uniform_real_distribution<double> phase(0.0, 1.0);
        std::uniform_int_distribution<std::size_t> which(0, pads.size() - 1);
        const auto period = app.framePeriod();
        Presser presser;
        // The idle pad screen's CPU use, waiting for input up to each tick as the desktop host
        // does (no press comes).
        const engine::HostLoop::InputWait noPress = [&](Clock::time_point deadline) {
            return presser.Wait(deadline, [] {});
        };
        {
            const double idleSeconds = bench::Short() ? 1.0 : 5.0;
            const double cpu = ProcessCpuSeconds();
            const auto start = Clock::now();
            long frames = 0;
            while (Clock::now() - start < std::chrono::duration<double>(idleSeconds)) {
                app.Frame();
                app.Pace(noPress);
                ++frames;
            }
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            const double percent = 100.0 * (ProcessCpuSeconds() - cpu) / wall;
            std::fprintf(stderr,
                         "launch: idle pad screen, whole process, over %.1f s: %.1f%% of a core waiting for "
                         "input up to each tick; %ld frames, %zu of them drawn\n",
                         wall, percent, frames, app.drawMs().size());
            bench::Figure("launch.idle_cpu_percent", percent, "%");
        }
        app.TimeDraws(true);
        for (int press = 0; press < kPresses; ++press) {
            if (!waitQuiet()) {
                // The presses not made count as missed: a short run is no figure to trust.
                std::fprintf(stderr, "launch: the output did not fall silent between presses\n");
                missed += kPresses - press;
                break;
            }
            const engine::ui::Vector2 at = pads[which(random)]->rectTransform().worldRect().center();
            // The press is sent at a random moment of this frame; the loop's wait takes it, hands
            // it to the UI and runs its frame at once.
            app.Frame();
            arm();
            presser.PressAt(app.frameStart() +
                            std::chrono::duration_cast<Clock::duration>(period * phase(random)));
            bool taken = false;
            for (int frame = 0; frame < 3 && !taken; ++frame) {
                app.Pace([&](Clock::time_point deadline) {
                    return presser.Wait(deadline, [&] {
                        events->PointerDown(0, at);
                        taken = true;
                    });
                });
                if (!taken) app.Frame();
            }
            presser.Join();
            const Clock::time_point pressed = presser.sent();
            std::optional<std::int64_t> heard;
            for (int frame = 0; frame < 60 && !(heard = onset()); ++frame) app.Step();
            if (heard)
                latencies.push_back(static_cast<double>(*heard - Nanos(pressed)) / 1e6);
            else
                ++missed;
            events->PointerUp(0, at);
            app.Step();
        }
        drawMs = app.drawMs();
    }
    engine::io::Paths::Reset();
    fs::remove_all(root);
    if (latencies.empty()) {
        std::fprintf(stderr, "launch: no press was heard (%d missed)\n", missed);
        return false;
    }
    std::fprintf(
        stderr,
        "launch: press to sound over %zu presses (%d not heard within a second), past the first start's "
        "guidance, in "
        "process on the "
        "in-process "
        "back end, 60 Hz loop drawing off-screen and waking for input (a press runs its frame at once), null "
        "output at 256 frames (%.2f ms): median %.2f ms, p95 "
        "%.2f ms, min %.2f ms, max %.2f ms\n",
        latencies.size(), missed, 256.0 * 1000.0 / platform::audio::kSampleRate, Median(latencies),
        Percentile(latencies, 0.95), *std::min_element(latencies.begin(), latencies.end()),
        *std::max_element(latencies.begin(), latencies.end()));
    if (!drawMs.empty()) {
        std::fprintf(
            stderr,
            "launch: %zu pad-screen frames drawn off-screen while pads were pressed: median %.2f ms, "
            "p95 %.2f ms\n",
            drawMs.size(), Median(drawMs), Percentile(drawMs, 0.95));
        bench::Figure("launch.frame_draw_ms", Median(drawMs), "ms");
    }
    bench::Figure("launch.press_to_sound_ms", Median(latencies), "ms");
    bench::Figure("launch.press_to_sound_p95_ms", Percentile(latencies, 0.95), "ms");
    return missed == 0;
}

}  // namespace

// Takes no Google Benchmark arguments: both figures are wall times of whole runs.
int main() {
    engine::Log::SetPrintLevel(engine::LogSeverity::Error);
    const bool start = StartRatio();
    const bool press = PressToSound();
    return start && press ? 0 : 1;
}
