// video.decode_realtime_factor (milliseconds of decoding per millisecond of clip): the worker's decoding (to
// RGBA, ready to upload) of a 10 s header-sized clip, over the clip's duration.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchReport.h"
#include "platform/video/VideoClip.h"

namespace {

namespace fs = std::filesystem;
const fs::path kClip = fs::temp_directory_path() / "orvix-bench-video.mp4";
constexpr double kSeconds = 10;

void BM_DecodeClip(benchmark::State& state) {
    for (auto _ : state) {
        platform::video::VideoDecoder decoder;
        if (!decoder.Open(kClip.string())) {
            state.SkipWithError(decoder.error().c_str());
            return;
        }
        platform::video::VideoFrame frame;
        int frames = 0;
        while (decoder.Next(frame)) ++frames;
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_DecodeClip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!platform::video::WriteTestPatternClip(kClip.string(), 640, 360, 30, kSeconds, &error)) {
        fprintf(stderr, "cannot write the clip: %s\n", error.c_str());
        return 1;
    }
    auto t = bench::RunAll(argc, argv);
    bench::Figure("video.decode_realtime_factor", t["BM_DecodeClip/real_time"] / (kSeconds * 1e3), "x");
    fs::remove(kClip);
    return 0;
}
