#pragma once
// The whole app in process for benchmarks: its own folders, the in-process back end over the
// generated content, the manual clock at 60 Hz and the mixer rendered offline in step with the
// frames.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppScenes.h"
#include "app/PadSceneBuild.h"
#include "app/bench/ReturningUser.h"
#include "app/launch/PatchLoadingScreen.h"
#include "backend/Backend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/ui/Screen.h"
#include "platform/http/NetworkReachability.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Tonvex.h"
#include "shell/config/ApplicationConstants.h"

namespace benchapp {

using namespace StompwellScripts;
using Clock = std::chrono::steady_clock;

constexpr int kBlock = 256;

class OfflineApp {
public:
    explicit OfflineApp(int backendPort) {
        engine::ui::Screen::SetSize(540, 960);
        ApplicationPackage::ApplicationConstants::UseDevelopmentBackendPort(backendPort);
        app::AppSceneOptions options;
        options.padSceneBuilt = [this](const app::PadSceneParts& parts) { pad_ = parts; };
        app::RegisterAppScenes(engine_, options);
    }
    ~OfflineApp() {
        if (native_) native_->SetSampleStartWatch(nullptr);
        for (int index :
             {Launch::PatchLoadingScreen::PadSceneIndex, Launch::PatchLoadingScreen::LaunchSceneIndex})
            if (engine_.scenes().GetSceneByBuildIndex(index)) engine_.scenes().UnloadSceneAsync(index);
        for (int i = 0; i < 3; ++i) engine_.Step();
    }

    bool ReachPadScreen(const engine::LogCapture& log) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            engine_.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (pad_ && app::PadScreenShown(engine_, *pad_) &&
                log.Contains("AndroidSampler : Loading finished")) {
                native_ = NativeEngine();
                return native_ != nullptr;
            }
        }
        return false;
    }

    // One 60 Hz frame, then the mixer's blocks up to the frame's time.
    void Frame() {
        Step();
        RenderMixer();
    }
    // The two halves of a frame, for benchmarks that time the main thread's own part.
    void Step() { engine_.Step(1.0 / 60.0); }
    double Time() const { return engine_.time().time; }
    void RenderMixer() {
        const auto due = static_cast<std::int64_t>(engine_.time().time * platform::audio::kSampleRate);
        if (rendered_ < 0) rendered_ = due - due % kBlock;
        for (; rendered_ + kBlock <= due; rendered_ += kBlock) native_->RenderOffline(kBlock);
        native_->FlushEvents();
    }
    // Where a sample asked for now starts: the next block's first frame.
    std::int64_t NextBlockFrame() const { return rendered_; }
    // From now on, the mixer frame of every sample start, in the order of the starts; complete
    // up to what RenderMixer rendered.
    std::vector<std::int64_t> SampleStartFrames() const {
        std::lock_guard lock(starts_->mutex);
        return starts_->frames;
    }
    void WatchSampleStarts() {
        {
            std::lock_guard lock(starts_->mutex);
            starts_->frames.clear();
        }
        native_->SetSampleStartWatch([starts = starts_](int, std::uint64_t frame) {
            std::lock_guard lock(starts->mutex);
            starts->frames.push_back(static_cast<std::int64_t>(frame));
        });
    }

    const app::PadSceneParts& pad() const { return *pad_; }

private:
    platform::tonvex::AudioEngineObject* NativeEngine() const { return app::NativeAudioEngine(*pad_); }

    engine::Engine engine_;
    std::optional<app::PadSceneParts> pad_;
    platform::tonvex::AudioEngineObject* native_ = nullptr;
    std::int64_t rendered_ = -1;
    struct Starts {
        std::mutex mutex;
        std::vector<std::int64_t> frames;
    };
    std::shared_ptr<Starts> starts_ = std::make_shared<Starts>();
};

// The main thread's own CPU time: other processes' load does not count.
inline double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What reading the thread clock twice costs, to take off each measured call.
inline double ClockOverhead();

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

inline double ClockOverhead() {
    std::vector<double> empty;
    for (int i = 0; i < 1000; ++i) {
        const double start = ThreadSeconds();
        empty.push_back(ThreadSeconds() - start);
    }
    return Median(empty);
}

// A data folder of its own, as a returning user's, and the back end, for as long as the benchmark runs.
class Sandbox {
public:
    explicit Sandbox(const std::string& name)
        : _root(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
        engine::io::Paths::Override({_root / "data", _root / "cache", _root / "config", {}});
        MarkTheOnboardingSeen();
        platform::tonvex::Tonvex::SetSettings({platform::audio::OutputKind::Offline, kBlock, 2});
        _server.emplace(backend::BackendOptions{std::string(ORVIX_GENERATED_DIR) + "/backend", 0, {}},
                        (_root / "backend.sqlite3").string());
    }
    ~Sandbox() {
        _server.reset();
        engine::io::Paths::Reset();
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    int port() const { return _server->port(); }
    const std::filesystem::path& root() const { return _root; }

private:
    std::filesystem::path _root;
    platform::http::ScopedReachability _reachable{true};
    std::optional<backend::Backend> _server;
};

}  // namespace benchapp
