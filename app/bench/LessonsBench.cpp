// lessons.demo_interval_error_ms: the app in process on the manual clock at 60 Hz, the mixer
// rendered offline in 256-frame blocks in step with the frames; each Demo of the default pack's
// lessons plays into it. A sample's onset is the mixer frame at which its start applies (the start
// of the block rendered after the sampler was asked), counted only once the sampler reports it
// started. The figure is the largest difference, over every pair of consecutive samples, between
// their onsets' interval and their steps' interval.
// lessons.judge_cost_ratio: the main-thread cost of one press through the pad screen's presenter
// during a Manual lesson (judged and counted by the lesson manager) against one in free play, on
// the same pads, measured in one run: medians of the main thread's CPU time per press.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppScenes.h"
#include "app/PadSceneBuild.h"
#include "audio/android/AndroidTonvexAudioEngine.h"
#include "backend/Backend.h"
#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/ui/Screen.h"
#include "pad/scene/PadSceneGraph.h"
#include "platform/http/NetworkReachability.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Tonvex.h"
#include "shell/graph/ApplicationConstants.h"
#include "shell/launch/PatchLoadingScreen.h"

namespace {

namespace fs = std::filesystem;
using namespace StompwellScripts;
using Clock = std::chrono::steady_clock;

constexpr int kBlock = 256;
constexpr int kJudgedPresses = 3000;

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
        engine_.Step(1.0 / 60.0);
        const auto due = static_cast<std::int64_t>(engine_.time().time * platform::audio::kSampleRate);
        if (rendered_ < 0) rendered_ = due - due % kBlock;
        for (; rendered_ + kBlock <= due; rendered_ += kBlock) native_->RenderOffline(kBlock);
        native_->FlushEvents();
    }
    // Where a sample asked for now starts: the next block's first frame.
    std::int64_t NextBlockFrame() const { return rendered_; }

    const app::PadSceneParts& pad() const { return *pad_; }

private:
    platform::tonvex::AudioEngineObject* NativeEngine() const {
        auto* android = dynamic_cast<Orvix::Audio::Internal::Android::AndroidTonvexAudioEngine*>(
            &pad_->services->nativeAudio()->GetTonvexAudioEngine());
        if (!android) return nullptr;
        return dynamic_cast<platform::tonvex::AudioEngineObject*>(
            android->GetAudioEngine().GetAndroidJavaObject().GetRawObject());
    }

    engine::Engine engine_;
    std::optional<app::PadSceneParts> pad_;
    platform::tonvex::AudioEngineObject* native_ = nullptr;
    std::int64_t rendered_ = -1;
};

struct Onset {
    std::string name;
    std::int64_t frame;
    bool started = false;
};

// The Demo of each lesson; the largest interval error in seconds, or nothing when a sample of a
// step never started.
std::optional<double> DemoIntervalError(OfflineApp& app, Lessons::LessonManager& lessons,
                                        const LessonList& all, int& pairs) {
    std::vector<Onset> asked;
    const auto askedId =
        app.pad().sampleFront->PadSampleAskedToPlayEvent.Subscribe([&](Sample::PadSample* s) {
            asked.push_back({s->FileName(), app.NextBlockFrame()});
        });
    const auto startedId =
        app.pad().services->nativeAudio()->SampleStartedEvent.Subscribe([&](const Audio::SamplePtr& s) {
            for (Onset& o : asked)
                if (!o.started && o.name == s->FileName()) {
                    o.started = true;
                    break;
                }
        });
    double worst = 0.0;
    bool complete = true;
    for (const auto& lesson : all) {
        asked.clear();
        std::vector<std::pair<std::string, float>> expected;
        for (const auto& step : lesson->LessonSteps)
            for (Sample::PadSample* s : step->GetSamples())
                expected.emplace_back(s->FileName(), step->GetTime());
        lessons.StartLesson(lesson, Common::ScreenNavigationEnum::None, Lessons::LessonMode::Demo);
        for (int frame = 0; frame < 60 * 120 && lessons.IsLessonPlaying(); ++frame) app.Frame();
        for (int frame = 0; frame < 10; ++frame) app.Frame();
        lessons.ClearCurrentLesson();
        if (asked.size() != expected.size()) {
            std::fprintf(stderr, "lessons: lesson %s asked for %zu samples, its steps hold %zu\n",
                         lesson->Id.c_str(), asked.size(), expected.size());
            complete = false;
            continue;
        }
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (!asked[i].started || asked[i].name != expected[i].first) {
                std::fprintf(stderr, "lessons: lesson %s sample %zu (%s) was not started by the mixer\n",
                             lesson->Id.c_str(), i, expected[i].first.c_str());
                complete = false;
            }
            if (i == 0) continue;
            const double heard =
                static_cast<double>(asked[i].frame - asked[i - 1].frame) / platform::audio::kSampleRate;
            const double meant = static_cast<double>(expected[i].second) - expected[i - 1].second;
            worst = std::max(worst, std::fabs(heard - meant));
            ++pairs;
        }
    }
    app.pad().sampleFront->PadSampleAskedToPlayEvent.Unsubscribe(askedId);
    app.pad().services->nativeAudio()->SampleStartedEvent.Unsubscribe(startedId);
    if (!complete) return std::nullopt;
    return worst;
}

// The main thread's own CPU time: other processes' load does not count.
double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Median seconds of one press through the presenter, in free play and during Manual lessons, on
// the lessons' own pads step by step; the two alternate lesson by lesson so both see the same
// machine load.
std::pair<double, double> PressCosts(OfflineApp& app, Lessons::LessonManager& lessons,
                                     const LessonList& all) {
    Pad::PadPresenter& presenter = app.pad().padScreen->GetPresenter();
    auto press = [&](Sample::PadSample* sample) {
        const std::vector<Pad::PadView*> views{presenter.GetPadForSample(sample)};
        const double start = ThreadSeconds();
        presenter.OnPadPressed(sample, views);
        return ThreadSeconds() - start;
    };
    std::vector<double> judged, free;
    auto play = [&](const Lessons::Lesson& lesson, std::vector<double>& into) {
        for (const auto& step : lesson.LessonSteps) {
            for (Sample::PadSample* s : step->Samples()) into.push_back(press(s));
            for (int f = 0; f < 3; ++f) app.Frame();
        }
    };
    while (judged.size() < static_cast<std::size_t>(kJudgedPresses)) {
        for (const auto& lesson : all) {
            lessons.StartLesson(lesson, Common::ScreenNavigationEnum::None, Lessons::LessonMode::Manual);
            app.Frame();
            play(*lesson, judged);
            lessons.ClearCurrentLesson();
            app.Frame();
            play(*lesson, free);
        }
    }
    // What reading the clock twice costs, taken off both.
    std::vector<double> empty;
    for (int i = 0; i < 1000; ++i) {
        const double start = ThreadSeconds();
        empty.push_back(ThreadSeconds() - start);
    }
    const double overhead = Median(empty);
    return {Median(free) - overhead, Median(judged) - overhead};
}

}  // namespace

// Takes no Google Benchmark arguments: both figures come from whole runs of the app.
int main() {
    engine::Log::SetPrintLevel(engine::LogSeverity::Error);
    const fs::path root = fs::temp_directory_path() / ("bench_lessons_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    engine::io::Paths::Override({root / "data", root / "cache", root / "config", {}});
    platform::http::ScopedReachability reachable{true};
    platform::tonvex::Tonvex::SetSettings({platform::audio::OutputKind::Offline, kBlock, 2});
    backend::Backend server(backend::BackendOptions{std::string(ORVIX_GENERATED_DIR) + "/backend", 0, {}},
                            (root / "backend.sqlite3").string());
    engine::LogCapture log;
    bool ok = true;
    {
        OfflineApp app(server.port());
        if (!app.ReachPadScreen(log)) {
            std::fprintf(stderr,
                         "lessons: the in-process app did not reach the pad screen with its sounds loaded\n");
            return 1;
        }
        Lessons::LessonManager& lessons = *PadScene::PadSceneGraph::GetLessonManager();
        const LessonList& all = PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz");
        int pairs = 0;
        const std::optional<double> error = DemoIntervalError(app, lessons, all, pairs);
        if (error) {
            std::fprintf(
                stderr,
                "lessons: Demo of %zu lessons of Devevuz, %d consecutive sample pairs, 60 Hz manual clock, "
                "offline mixer in %d-frame blocks: largest interval error %.3f ms\n",
                all.size(), pairs, kBlock, *error * 1000.0);
            bench::Figure("lessons.demo_interval_error_ms", *error * 1000.0, "ms");
        } else {
            ok = false;
        }
        const auto [freeCost, judgedCost] = PressCosts(app, lessons, all);
        std::fprintf(stderr,
                     "lessons: one press through the presenter, medians: free play %.2f us, judged %.2f us\n",
                     freeCost * 1e6, judgedCost * 1e6);
        bench::Figure("lessons.judge_cost_ratio", judgedCost / freeCost, "x");
    }
    engine::io::Paths::Reset();
    fs::remove_all(root);
    return ok ? 0 : 1;
}
