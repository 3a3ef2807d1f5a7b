// performances.replay_drift_ms: the app in process on the manual clock at 60 Hz, the mixer
// rendered offline in 256-frame blocks in step with the frames. A take is recorded while pads are
// pressed at uneven times, then replayed from its captured hits. An onset is the mixer frame at
// which a pad's start applies (the start of the block rendered after the sampler was asked); the
// figure is the largest difference between a replayed onset and its original press, each counted
// from the first one of its run.
// performances.list_ratio_1000: loading the performance list (index, records, audio files
// checked) of 1,000 performances against loading one, medians of the main thread's CPU time.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/bench/OfflineApp.h"
#include "app/composition/PadSceneGraph.h"
#include "bench/BenchReport.h"
#include "engine/io/File.h"
#include "performances/core/PerformanceRepository.h"

namespace {

using namespace StompwellScripts;
using benchapp::Median;
using benchapp::OfflineApp;
using benchapp::ThreadSeconds;

// Frames (at 60 Hz) after the take's start at which a pad is pressed: uneven, some in
// neighbouring frames, some in the same frame.
const std::vector<int> kPressFrames = {3, 4, 9, 9, 17, 30, 31, 44, 58, 59, 60, 77, 95, 96, 120, 151};

std::vector<std::int64_t> Onsets(OfflineApp& app, const std::function<void(int frame)>& atFrame, int frames) {
    std::vector<std::int64_t> onsets;
    const engine::Subscription onPlaying = app.pad().sampleFront->PadSamplePlayingEvent.Scoped(
        [&](Sample::PadSample*) { onsets.push_back(app.NextBlockFrame()); });
    for (int frame = 0; frame < frames; ++frame) {
        atFrame(frame);
        app.Frame();
    }
    return onsets;
}

double ReplayDriftMs(OfflineApp& app, bool& ok) {
    Performances::PerformanceRecorder& recorder = *PadScene::PadSceneGraph::GetPerformanceRecorder();
    const PadSampleList& pads = PadScene::PadSceneGraph::GetSamplePackManager()->GetSamples("Devevuz");
    recorder.StartRecord();
    const std::vector<std::int64_t> original = Onsets(
        app,
        [&](int frame) {
            for (std::size_t i = 0; i < kPressFrames.size(); ++i)
                if (kPressFrames[i] == frame) app.pad().sampleFront->PlaySample(*pads[i % pads.size()]);
        },
        200);
    recorder.StopRecord();
    recorder.StartPreviewPendingPerformance();
    const std::vector<std::int64_t> replayed = Onsets(
        app, [](int) {}, 240);
    recorder.DeletePendingPerformance();
    if (original.size() != replayed.size() || original.empty()) {
        std::fprintf(stderr, "performances: %zu presses were heard, %zu replayed\n", original.size(),
                     replayed.size());
        ok = false;
        return 0;
    }
    double worst = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        const double heard = static_cast<double>(replayed[i] - replayed[0]);
        const double meant = static_cast<double>(original[i] - original[0]);
        worst = std::max(worst, std::fabs(heard - meant) / platform::audio::kSampleRate);
    }
    std::fprintf(
        stderr,
        "performances: %zu presses in a take, replayed from their hits, 60 Hz manual clock, offline mixer "
        "in %d-frame blocks: largest onset difference %.3f ms\n",
        original.size(), benchapp::kBlock, worst * 1000.0);
    return worst * 1000.0;
}

// A list of `count` performances on disk, as saves leave it.
void WriteList(int count) {
    engine::io::File::DeleteDirectory(Performances::PerformanceUtils::RecordsFolder());
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
        const std::string id = "devevuz_" + std::to_string(1700000000000 + i);
        ids.push_back(id);
        Performances::Performance p(id, "Devevuz", "Take " + std::to_string(i), "", 1700000000000 + i, 37);
        engine::io::File::WriteAtomic(Performances::PerformanceUtils::BuildJsonFilePath(id),
                                      Performances::PerformanceParser::WriteRecord(
                                          Performances::PerformanceParser::ConvertPerformance(p)));
        engine::io::File::WriteAtomic(
            Performances::PerformanceUtils::BuildEncodedFilePath(Performances::DeviceTarget::Android, id),
            std::string("aac"));
    }
    engine::io::File::WriteAtomic(Performances::FilePerformanceStorage::IndexPath(),
                                  Performances::PerformanceParser::WriteIndex({ids}));
}

double LoadSeconds(Performances::PerformanceStorage& storage, int repeats, std::size_t expected, bool& ok) {
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        const double start = ThreadSeconds();
        Performances::PerformanceRepositoryImpl repository(&storage, Performances::DeviceTarget::Android);
        const double spent = ThreadSeconds() - start;
        if (repository.GetPerformances().size() != expected) ok = false;
        times.push_back(spent);
    }
    return Median(times) - benchapp::ClockOverhead();
}

}  // namespace

int main() {
    engine::Log::SetPrintLevel(engine::LogSeverity::Error);
    benchapp::Sandbox sandbox("bench_performances");
    engine::LogCapture log;
    bool ok = true;
    {
        OfflineApp app(sandbox.port());
        if (!app.ReachPadScreen(log) || !PadScene::PadSceneGraph::GetPerformanceRecorder()) {
            std::fprintf(stderr,
                         "performances: the in-process app did not reach the pad screen with its sounds\n");
            return 1;
        }
        const double drift = ReplayDriftMs(app, ok);
        if (ok) bench::Figure("performances.replay_drift_ms", drift, "ms");

        auto* device = ApplicationPackage::ApplicationGraph::GetDeviceManager();
        Performances::FilePerformanceStorage storage(device, app.pad().sampleFront,
                                                     PadScene::PadSceneGraph::GetSamplePackManager());
        WriteList(1);
        const double one = LoadSeconds(storage, bench::Repetitions(301, 11), 1, ok);
        WriteList(1000);
        const double thousand = LoadSeconds(storage, bench::Repetitions(31, 3), 1000, ok);
        std::fprintf(stderr, "performances: loading the list, medians: 1 performance %.1f us, 1000 %.1f us\n",
                     one * 1e6, thousand * 1e6);
        bench::Figure("performances.list_ratio_1000", thousand / one, "x");
    }
    return ok ? 0 : 1;
}
