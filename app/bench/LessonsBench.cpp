// lessons.demo_interval_error_ms: the app in process on the manual clock at 60 Hz, the mixer
// rendered offline in 256-frame blocks in step with the frames; each Demo of the default pack's
// lessons plays into it. A sample's onset is the mixer frame at which the mixer started it, as its
// start event tells. The figure is the largest difference, over every pair of consecutive
// samples, between their onsets' interval and their steps' interval.
// lessons.judge_cost_ratio: the main-thread cost of one press through the pad screen's presenter
// during a Manual lesson (judged and counted by the lesson manager) against one in free play, on
// the same pads, measured in one run: medians of the main thread's CPU time per press.
// lessons.lesson_frame_ratio: the 99th-percentile main-thread cost of a frame (its presses, the
// engine's frame and its off-screen drawing at 540 by 960, not the offline mixer) during Manual
// runs of the default pack's lessons (24 pads) with every lesson widget live: rings, cursors,
// marbles and a label on every press, each step pressed on time; against the same percentile
// of free-play frames of the same pack pressed on the same schedule, the two alternating lesson
// by lesson in one run.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/bench/OfflineApp.h"
#include "app/composition/PadSceneGraph.h"
#include "bench/BenchReport.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"

namespace {

using namespace StompwellScripts;
using benchapp::kBlock;
using benchapp::Median;
using benchapp::OfflineApp;
using benchapp::ThreadSeconds;

const int kJudgedPresses = bench::Repetitions(3000, 100);

struct Onset {
    std::string name;
    std::int64_t frame = -1;
    bool started = false;
};

// The Demo of each lesson; the largest interval error in seconds, or nothing when a sample of a
// step never started.
std::optional<double> DemoIntervalError(OfflineApp& app, Lessons::LessonManager& lessons,
                                        const LessonList& all, int& pairs) {
    std::vector<Onset> asked;
    // The app hears of the mixer's starts in their order: the n-th start event is the n-th frame.
    std::size_t starts = 0;
    const engine::Subscription onAsked = app.pad().sampleFront->PadSampleAskedToPlayEvent.Scoped(
        [&](Sample::PadSample* s) { asked.push_back({s->FileName()}); });
    const engine::Subscription onStarted =
        app.pad().services->nativeAudio()->SampleStartedEvent.Scoped([&](const Audio::SamplePtr& s) {
            const std::vector<std::int64_t> frames = app.SampleStartFrames();
            const std::int64_t frame = starts < frames.size() ? frames[starts] : -1;
            ++starts;
            for (Onset& o : asked)
                if (!o.started && o.name == s->FileName()) {
                    o.started = frame >= 0;
                    o.frame = frame;
                    break;
                }
        });
    double worst = 0.0;
    bool complete = true;
    for (const auto& lesson : all) {
        asked.clear();
        starts = 0;
        app.WatchSampleStarts();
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
    if (!complete) return std::nullopt;
    return worst;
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
    const double overhead = benchapp::ClockOverhead();
    return {Median(free) - overhead, Median(judged) - overhead};
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0
                     : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

struct FrameCosts {
    std::vector<double> lesson, free;
};

// Each lesson pressed on time through the presenter, once as a Manual run and once in free
// play; every frame's presses, engine frame and off-screen drawing timed on the main thread's
// clock, the mixer after it left out.
FrameCosts LessonFrameCosts(OfflineApp& app, Lessons::LessonManager& lessons, const LessonList& all) {
    std::unique_ptr<engine::render::Renderer> renderer = engine::render::Renderer::CreateOffscreen(540, 960);
    std::optional<engine::render::UiRenderer> ui;
    if (renderer) {
        engine::render::UiRenderer::InstallFontMetrics();
        ui.emplace(*renderer);
    }
    Pad::PadPresenter& presenter = app.pad().padScreen->GetPresenter();
    FrameCosts costs;
    auto play = [&](const std::shared_ptr<const Lessons::Lesson>& lesson, bool manual,
                    std::vector<double>& into) {
        if (manual)
            lessons.StartLesson(lesson, Common::ScreenNavigationEnum::None, Lessons::LessonMode::Manual);
        app.Frame();
        const double start = app.Time() + 0.5;
        const float first = lesson->LessonSteps.front()->GetTime();
        const double end = start + lesson->Duration - first + 1.5;
        std::size_t next = 0;
        while (app.Time() < end) {
            const double begin = ThreadSeconds();
            for (; next < lesson->LessonSteps.size() &&
                   app.Time() + 1e-6 >= start + lesson->LessonSteps[next]->GetTime() - first;
                 ++next)
                for (Sample::PadSample* s : lesson->LessonSteps[next]->Samples())
                    presenter.OnPadPressed(s, {presenter.GetPadForSample(s)});
            app.Step();
            if (ui) {
                engine::ui::Canvas::ForceUpdateCanvases();
                ui->RenderFrame();
            }
            into.push_back(ThreadSeconds() - begin);
            app.RenderMixer();
            if (manual && !lessons.IsLessonPlaying()) break;
        }
        lessons.ClearCurrentLesson();
        for (int f = 0; f < 30; ++f) app.Frame();
    };
    const int rounds = bench::Repetitions(3, 1);
    const std::size_t played = bench::Short() ? std::min<std::size_t>(2, all.size()) : all.size();
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < played; ++i) {
            play(all[i], true, costs.lesson);
            play(all[i], false, costs.free);
        }
    return costs;
}

}  // namespace

// Takes no Google Benchmark arguments: both figures come from whole runs of the app.
int main() {
    engine::Log::SetPrintLevel(engine::LogSeverity::Error);
    benchapp::Sandbox sandbox("bench_lessons");
    engine::LogCapture log;
    bool ok = true;
    {
        OfflineApp app(sandbox.port());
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
        const FrameCosts frames = LessonFrameCosts(app, lessons, all);
        const double lessonP99 = Percentile(frames.lesson, 0.99), freeP99 = Percentile(frames.free, 0.99);
        std::fprintf(
            stderr,
            "lessons: %zu Manual frames and %zu free-play frames of Devevuz drawn at 540x960: p99 %.3f ms "
            "against %.3f ms, medians %.3f ms and %.3f ms\n",
            frames.lesson.size(), frames.free.size(), lessonP99 * 1e3, freeP99 * 1e3,
            Percentile(frames.lesson, 0.5) * 1e3, Percentile(frames.free, 0.5) * 1e3);
        bench::Figure("lessons.lesson_frame_ratio", lessonP99 / freeP99, "x");
    }
    return ok ? 0 : 1;
}
