// analytics.send_event_cost_ratio: the main thread's CPU time for one SendEvent of the app's
// event facade, with every interceptor the app adds (the store-distribution configs, the A/B
// variations, the analytics instance id), against one press through the pad screen's presenter
// in free play, both in the same app in process; medians over rounds that alternate the two.
// analytics.offline_write_ms_300: the wall time to store a full offline file of 300 of the
// events the app built, median of 50 writes.
#include <cstdio>
#include <string>
#include <vector>

#include "app/bench/OfflineApp.h"
#include "app/composition/ApplicationGraph.h"
#include "app/composition/PadSceneGraph.h"
#include "bench/BenchReport.h"
#include "foundation/eventkit/EventSender.h"
#include "foundation/eventkit/EventStorage.h"

namespace {

using namespace StompwellScripts;
using ApplicationPackage::ApplicationGraph;
using benchapp::Median;
using benchapp::ThreadSeconds;

const int kRounds = bench::Repetitions(40, 3);
constexpr int kPerRound = 100;
constexpr int kOfflineWrites = 50;

std::vector<Sample::PadSample*> DefaultPackPads() {
    std::vector<Sample::PadSample*> pads;
    for (const auto& lesson : PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz"))
        for (const auto& step : lesson->LessonSteps)
            for (Sample::PadSample* s : step->Samples()) pads.push_back(s);
    return pads;
}

// Medians of one free-play press and of one event, in seconds.
std::pair<double, double> Costs(benchapp::OfflineApp& app, const std::vector<Sample::PadSample*>& pads) {
    Pad::PadPresenter& presenter = app.pad().padScreen->GetPresenter();
    Event::EventManager& events = *ApplicationGraph::GetEventManager();
    std::vector<double> presses, sends;
    std::size_t next = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kPerRound; ++i) {
            Sample::PadSample* sample = pads[next++ % pads.size()];
            const std::vector<Pad::PadView*> views{presenter.GetPadForSample(sample)};
            const double start = ThreadSeconds();
            presenter.OnPadPressed(sample, views);
            presses.push_back(ThreadSeconds() - start);
            if (i % 4 == 3) app.Frame();
        }
        for (int i = 0; i < kPerRound; ++i) {
            const std::string value = "round " + std::to_string(round) + " event " + std::to_string(i);
            const double start = ThreadSeconds();
            events.SendEvent("bench_event", value);
            sends.push_back(ThreadSeconds() - start);
            if (i % 4 == 3) app.Frame();
        }
    }
    const double overhead = benchapp::ClockOverhead();
    return {Median(presses) - overhead, Median(sends) - overhead};
}

// Median milliseconds of one write of a full offline file.
double OfflineWriteMs(const std::vector<Orvix::Kit::EventKit::Event>& built, const std::string& path) {
    std::vector<Orvix::Kit::EventKit::Event> full(built.end() - 300, built.end());
    const Orvix::Kit::EventKit::EventStorage storage(path);
    std::vector<double> ms;
    for (int i = 0; i < kOfflineWrites; ++i) {
        const auto start = benchapp::Clock::now();
        if (!storage.SaveEvents(full)) return -1.0;
        ms.push_back(std::chrono::duration<double, std::milli>(benchapp::Clock::now() - start).count());
    }
    return Median(ms);
}

}  // namespace

// Takes no Google Benchmark arguments: both figures come from one run of the app.
int main() {
    engine::Log::SetPrintLevel(engine::LogSeverity::Error);
    benchapp::Sandbox sandbox("bench_analytics");
    benchapp::OfflineApp app(sandbox.port());
    {
        // Only for the start: a capture would keep every line the measured calls write.
        engine::LogCapture log;
        if (!app.ReachPadScreen(log)) {
            std::fprintf(
                stderr,
                "analytics: the in-process app did not reach the pad screen with its sounds loaded\n");
            return 1;
        }
    }
    // The offline file's events, as the app builds them; kept apart from the measured sends.
    std::vector<Orvix::Kit::EventKit::Event> built;
    ApplicationGraph::GetEventSender()->onEventBuilt = [&](const Orvix::Kit::EventKit::Event& e) {
        built.push_back(e);
    };
    for (int i = 0; i < 300; ++i)
        ApplicationGraph::GetEventManager()->SendEvent("bench_event", std::to_string(i));
    ApplicationGraph::GetEventSender()->onEventBuilt = nullptr;
    const auto [press, send] = Costs(app, DefaultPackPads());
    if (built.size() < 300) {
        std::fprintf(stderr, "analytics: only %zu events were built\n", built.size());
        return 1;
    }
    std::fprintf(stderr,
                 "analytics: medians over %d rounds of %d: free-play press %.2f us, SendEvent %.2f us; "
                 "an event carries %zu columns, %zu bytes as JSON\n",
                 kRounds, kPerRound, press * 1e6, send * 1e6, built.back().fields().size(),
                 built.back().ToJsonObject().size());
    bench::Figure("analytics.send_event_cost_ratio", send / press, "x");
    const double write = OfflineWriteMs(built, (sandbox.root() / "bench-offline.dat").string());
    if (write < 0) {
        std::fprintf(stderr, "analytics: the offline file could not be written\n");
        return 1;
    }
    bench::Figure("analytics.offline_write_ms_300", write, "ms");
    return 0;
}
