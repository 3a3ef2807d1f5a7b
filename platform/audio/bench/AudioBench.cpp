// Audio figures, printed as "audio.<figure>: <value> <unit>":
//   mix_ratio               time per output frame mixing 56 playing voices, against a plain loop
//                           summing 56 float buffers (the memory-bound limit)
//   trigger_extra_periods   whole periods after the next callback at which a play command given
//                           between two callbacks starts
//   decode_ratio_vs_opusdec extraction of a pack of 24 ".opus" files against opusdec decoding the
//                           same files one after another
//   encode_ratio_vs_ffmpeg  encoding 60 s of recorded output against "ffmpeg -c:a aac" on the
//                           same audio as WAV
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchReport.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ExtractionCache.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/tests/AudioFixtures.h"

namespace fs = std::filesystem;
using namespace platform::audio;

namespace {

// The mixer's slots and the reference sum both use this count, so the two sides of the ratio read
// the same number of sources.
constexpr int kVoices = 56;
constexpr int kBlock = 256;
// 256 blocks of 256 frames are 65536 frames. This must stay below the 96000 frames of the 2 s
// buffers, since Sum indexes them without a bounds check.
constexpr int kBlocksPerRun = 256;  // about 1.4 s of output per run

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The fastest of a few runs: the machine is shared, and other work only ever adds time.
template <typename F>
double BestOf(int runs, F&& f) {
    // Any real run beats this starting value; with zero runs it is returned as it stands.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

// Each voice plays its own 2 s buffer, so the mix reads as much memory as the reference sum.
struct MixSetup {
    std::vector<AudioBufferPtr> buffers;
    Mixer mixer{MixerConfig{.samplerSlots = kVoices, .players = 2, .captureSeconds = 0}};
    std::vector<float> out = std::vector<float>(kBlock * kChannels);
    MixSetup() {
        // At 0.01 each, 56 voices add up to at most 0.56, so the mix stays within full scale.
        for (int i = 0; i < kVoices; ++i) buffers.push_back(fixtures::Sine(2.0, 100.0 + 10 * i, 0.01f));
        mixer.SetSamples(buffers);
        mixer.Render(out.data(), kBlock);
    }
    void Mix() {
        // A run renders 65536 of a voice's 96000 frames, so a voice started here still has samples
        // left in the last block.
        for (int i = 0; i < kVoices; ++i) mixer.PlaySample(i);
        for (int b = 0; b < kBlocksPerRun; ++b) mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    void Sum() {
        for (int b = 0; b < kBlocksPerRun; ++b) {
            std::fill(out.begin(), out.end(), 0.0f);
            // Counted in floats, not frames: block 1 starts at 1 * 256 * 2 = 512, and the last
            // block ends at 131072 of 192000.
            const std::size_t offset = static_cast<std::size_t>(b) * kBlock * kChannels;
            for (const auto& buffer : buffers) {
                const float* src = buffer->samples.data() + offset;
                for (std::size_t i = 0; i < out.size(); ++i) out[i] += src[i];
            }
            // Sits inside the loop because the next block overwrites the sums; without it the
            // compiler could drop the work of all but the last block.
            benchmark::DoNotOptimize(out.data());
        }
    }
};

// Built on the first call and shared by both benchmarks, so they read the very same buffers.
MixSetup& Setup() {
    static MixSetup setup;
    return setup;
}

void BM_Mix56Voices(benchmark::State& state) {
    for (auto _ : state) Setup().Mix();
    // Counts output frames, not voices: 65536 for each iteration. BM_Sum56Buffers covers the same
    // number, so the two times can be divided directly.
    state.SetItemsProcessed(state.iterations() * kBlocksPerRun * kBlock);
}
BENCHMARK(BM_Mix56Voices);

void BM_Sum56Buffers(benchmark::State& state) {
    for (auto _ : state) Setup().Sum();
    state.SetItemsProcessed(state.iterations() * kBlocksPerRun * kBlock);
}
BENCHMARK(BM_Sum56Buffers);

// Plays a constant, non-zero sample, so the first non-zero output value marks the period in which
// the voice started.
int TriggerExtraPeriods() {
    Mixer mixer;
    mixer.SetSamples({fixtures::Constant(48000, 0.5f, 0.5f)});
    std::vector<float> out(kBlock * kChannels);
    mixer.Render(out.data(), kBlock);
    mixer.PlaySample(0);  // between two callbacks
    // Period 0 is the first callback after the command, so a return of 0 means no extra delay.
    for (int period = 0; period < 100; ++period) {
        mixer.Render(out.data(), kBlock);
        if (std::any_of(out.begin(), out.end(), [](float v) { return v != 0.0f; })) return period;
    }
    // Stands for a voice that stayed silent through all 100 periods.
    return 100;
}

bool Run(const std::string& command) {
    // The shell also returns non-zero when the program isn't installed, so a missing tool and a
    // failing one both give false.
    return std::system(command.c_str()) == 0;
}

// The bench's own temporary paths hold no quote.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Returns our time divided by opusdec's, so below 1 means faster than the reference, or -1 when a
// reference run fails.
double DecodeRatio(const fs::path& dir) {
    std::vector<std::string> pack;
    // 24 files of 4 s make 96 s of audio; the pitch repeats every six files, from 110 to 660 Hz.
    for (int i = 0; i < 24; ++i)
        pack.push_back(fixtures::WriteSine((dir / ("pad" + std::to_string(i) + ".opus")).string(), 4.0,
                                           110.0 * (1 + i % 6)));
    // The cache is built and destroyed inside the timed function, so starting and ending it count
    // as part of our time.
    const double ours = BestOf(5, [&] {
        ExtractionCache cache;  // cold every run
        auto job = cache.Extract(pack);
        while (job->Status() == ExtractionStatus::InProgress)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (job->Status() != ExtractionStatus::Success)
            std::fprintf(stderr, "extraction failed: %s\n", job->Error().c_str());
    });
    // One shell runs opusdec on each file in turn, as a person would from a terminal.
    const std::string script = (dir / "opusdec.sh").string();
    {
        std::ofstream out(script);
        // Stops at the first file that fails and passes its status on; otherwise the script would
        // report only the last file's result. Every file decodes to the same out.wav, which is
        // overwritten in turn.
        out << "set -e\n";
        for (const auto& p : pack)
            out << "opusdec --quiet " << Quote(p) << " " << Quote((dir / "out.wav").string()) << "\n";
    }
    const std::string command = "sh " + Quote(script) + " >/dev/null 2>&1";
    bool ok = true;
    // Run comes before "&& ok" so that each repeat really executes. The other way round, a failure
    // would skip the later runs and they would time as almost nothing.
    const double reference = BestOf(3, [&] { ok = Run(command) && ok; });
    if (!ok) {
        std::fprintf(stderr, "opusdec failed or is missing\n");
        return -1.0;
    }
    return ours / reference;
}

// Puts a 44-byte header in front of the recorder's raw bytes without converting them, so the take
// must already hold interleaved 32-bit floats in the kChannels and kSampleRate layout. The whole
// take is held in memory, about 23 MB for 60 s.
void WriteWav(const std::string& pcm, const std::string& wav) {
    std::ifstream in(pcm, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(wav, std::ios::binary);
    // Writes the bytes in the host's own order; WAV fields are little-endian, so the host must be
    // too.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // RIFF counts everything after this field: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's header make 36, plus the samples.
    u32(static_cast<std::uint32_t>(36 + data.size()));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(kChannels);
    u32(kSampleRate);
    // Bytes per second: 48000 * 2 * 4 = 384000. The next field is the size of one frame, 8 bytes.
    u32(kSampleRate * kChannels * 4);
    u16(kChannels * 4);
    u16(32);
    out.write("data", 4);
    u32(static_cast<std::uint32_t>(data.size()));
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Records the same 60 s three times through an offline system, timing each encode from the request
// to its closing event, then times ffmpeg on the last take's WAV. Returns ours over ffmpeg's, or
// -1 when ffmpeg fails.
double EncodeRatio(const fs::path& dir) {
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by mutex: the event handler raises it on the notifier's thread while this thread
    // waits on it.
    int finished = 0;
    AudioSystemConfig config;
    config.output.kind = OutputKind::Offline;
    config.workFolder = (dir / "takes").string();
    config.mixer.captureSeconds = 70;
    AudioSystem system(config, [&](const AudioEvent& e) {
        // An error counts as finished too, so a failed encode ends the wait below instead of
        // hanging it.
        if (e.kind != AudioEvent::Kind::RecorderEncodingFinished && e.kind != AudioEvent::Kind::RecorderError)
            return;
        std::lock_guard lock(mutex);
        ++finished;
        cv.notify_all();
    });
    std::vector<AudioBufferPtr> samples;
    for (int i = 0; i < 8; ++i) samples.push_back(fixtures::Sine(0.5, 220.0 * (1 + i), 0.1f));
    system.GetMixer().SetSamples(samples);
    Recorder& recorder = *system.GetRecorder();
    const std::string wav = (dir / "take.wav").string();
    const std::string out = (dir / "ours.aac").string();
    std::vector<float> block(kBlock * kChannels);

    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        recorder.StartRecord();
        // 60 * 48000 / 256 is exactly 11250 blocks, so no part of the minute is lost to rounding.
        const int blocks = 60 * kSampleRate / kBlock;
        for (int b = 0; b < blocks; ++b) {
            // A new sample starts every 40 blocks, about 0.21 s, while each lasts 0.5 s, so voices
            // overlap and the take has no long silences.
            if (b % 40 == 0) system.GetMixer().PlaySample((b / 40) % 8);
            system.RenderOffline(block.data(), kBlock);
        }
        recorder.StopRecord();
        // Copied while the take is still pending, and before the clock starts, so writing the WAV
        // isn't charged to the encoder.
        WriteWav(recorder.PendingTakePath(), wav);
        // Held from reading the count until cv.wait releases it, so the handler can't count in
        // between. EncodePendingRecord must therefore not wait for the handler itself, or both
        // would block.
        std::unique_lock lock(mutex);
        const int before = finished;
        const auto start = Clock::now();
        recorder.EncodePendingRecord(out);
        cv.wait(lock, [&] { return finished > before; });
        times.push_back(Seconds(Clock::now() - start));
        // Released before polling, so that the handler can take the mutex for any further event.
        lock.unlock();
        // The closing event may come before the recorder is idle again, and the next run starts a
        // new recording.
        while (recorder.State() != RecorderState::Idle)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double ours = *std::min_element(times.begin(), times.end());

    // -y lets the second and third runs overwrite the first one's output, and -nostdin keeps
    // ffmpeg from reading the terminal.
    const std::string command = "ffmpeg -nostdin -y -loglevel error -i " + Quote(wav) +
                                " -c:a aac -b:a 128k " + Quote((dir / "ffmpeg.aac").string()) +
                                " >/dev/null 2>&1";
    bool ok = true;
    const double reference = BestOf(3, [&] { ok = Run(command) && ok; });
    if (!ok) {
        std::fprintf(stderr, "ffmpeg failed or is missing\n");
        return -1.0;
    }
    return ours / reference;
}

}  // namespace

int main(int argc, char** argv) {
    auto times = bench::RunAll(argc, argv);
    // The process id keeps two benches running at once out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("orvix-bench-audio-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The keys must match the function names given to BENCHMARK above.
    bench::Figure("audio.mix_ratio", times["BM_Mix56Voices"] / times["BM_Sum56Buffers"], "x");
    std::printf("audio.trigger_extra_periods: %d periods\n", TriggerExtraPeriods());
    std::fflush(stdout);
    const double decode = DecodeRatio(dir);
    bench::Figure("audio.decode_ratio_vs_opusdec", decode, "x");
    const double encode = EncodeRatio(dir);
    bench::Figure("audio.encode_ratio_vs_ffmpeg", encode, "x");
    std::error_code ec;
    // The error_code form doesn't throw, so a failed cleanup can't spoil figures already printed.
    fs::remove_all(dir, ec);
    // A negative ratio marks a reference tool that failed; the other figures are still printed
    // before the exit code says so.
    return decode < 0 || encode < 0 ? 1 : 0;
}
