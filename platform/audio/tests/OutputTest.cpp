/*
 * Checks how an output device pulls audio from a Mixer: the null device paced by the clock, SDL
 * with chosen drivers, and a fake card that can be lost, refused and brought back. An open output
 * renders from a thread other than the test's, so the tests poll the mixer's frame clock or the
 * log with a time limit. Each mixer is declared before its output and therefore outlives the
 * thread that renders it. The settings travel through process-wide environment variables, which
 * are removed again after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/testing/TestFolders.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/tests/AudioFixtures.h"

namespace platform::audio {
namespace {

namespace fs = std::filesystem;

// Checks the condition before the deadline, so one that already holds returns at once. The
// condition runs on the test thread while a device thread is working, so it may read only state
// that can be shared between threads.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Points SDL at one audio driver for the life of the object.
class SdlDriver {
public:
    // Must be built before the output is opened, since the driver is picked from the environment
    // when SDL starts its audio.
    explicit SdlDriver(const char* driver, const std::string& file = {}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!file.empty()) setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~SdlDriver() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

TEST(AudioOutputs, TheNullDeviceRendersAtTheRealTimePaceInItsBufferSize) {
    Mixer mixer;
    auto output = OpenOutput(OutputConfig{OutputKind::Null, 512}, mixer);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Name(), "null");
    EXPECT_EQ(output->BufferFrames(), 512);
    const auto start = std::chrono::steady_clock::now();
    // With blocks of 512 the clock first passes 4800 at the tenth block, at frame 5120.
    ASSERT_TRUE(WaitUntil([&] { return mixer.FrameClock() >= 4800; }));
    // Paced by the clock, not as fast as it can: 0.1 s of audio takes about 0.1 s.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    // The device is still running during this read, so the check holds only if the clock moves by
    // whole blocks.
    EXPECT_EQ(mixer.FrameClock() % 512, 0u);
}

TEST(AudioOutputs, WithoutASoundCardSdlFallsBackToTheNullDeviceWithAWarning) {
    engine::LogCapture log;
    // A driver name SDL does not know makes its audio fail to open, which stands for a machine
    // without a sound card.
    SdlDriver driver("no-such-driver");
    Mixer mixer;
    auto output = OpenOutput(OutputConfig{OutputKind::Sdl, 256}, mixer);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Name(), "null");
    EXPECT_EQ(output->BufferFrames(), 256);
    EXPECT_TRUE(log.Contains("No sound card"));
    EXPECT_TRUE(WaitUntil([&] { return mixer.FrameClock() > 0; }));
}

// A sound card that can be unplugged and refused; an open device renders from its own thread.
class FakeCard final : public CardDriver {
public:
    // Shared with the test, because the card itself is handed over to the output. The test steers
    // the card through it and can still read the counters after the output is gone. The fields are
    // atomic because several threads use them.
    struct State {
        std::atomic<bool> available{true};
        std::atomic<bool> unplugged{false};
        std::atomic<int> opens{0};
        std::atomic<int> rendering{0};                      // open devices calling into the mixer
        std::atomic<int> openMilliseconds{0};               // how long a successful open takes
        std::atomic<std::uint64_t> renderedDuringOpens{0};  // by anything else
    };
    explicit FakeCard(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // Destroying a std::thread that is still joinable ends the process, so an open device is
    // closed here first.
    ~FakeCard() override { Close(1); }

    std::uint32_t Open(Mixer& mixer, int& frames, std::string& error) override {
        if (!state_->available) {
            error = "refused";
            return 0;
        }
        ++state_->opens;
        // This card's own thread does not run yet, so any advance of the clock during the sleep
        // comes from another device rendering the same mixer.
        const std::uint64_t before = mixer.FrameClock();
        std::this_thread::sleep_for(std::chrono::milliseconds(state_->openMilliseconds.load()));
        state_->renderedDuringOpens += mixer.FrameClock() - before;
        state_->unplugged = false;
        // Set before the thread starts, or its loop could see false and end at once. The thread
        // copies frames, since that reference may not outlive this call, but refers to the mixer,
        // which must.
        running_ = true;
        ++state_->rendering;
        thread_ = std::thread([this, &mixer, frames] {
            std::vector<float> block(static_cast<std::size_t>(frames) * kChannels);
            while (running_) {
                mixer.Render(block.data(), frames);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        return 1;
    }
    bool Lost(std::uint32_t) override { return state_->unplugged; }
    void Close(std::uint32_t) override {
        // A second Close does nothing, so the count of rendering devices is not lowered twice.
        if (!thread_.joinable()) return;
        running_ = false;
        thread_.join();
        // Lowered only after the join, so a count of 0 means that no card thread can still be
        // inside Render.
        --state_->rendering;
    }
    std::string Name() override { return "fake"; }

private:
    std::shared_ptr<State> state_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

int Warnings(const engine::LogCapture& log) {
    return static_cast<int>(log.Messages(engine::LogSeverity::Warning).size());
}

TEST(AudioOutputs, ALostCardIsReopenedElseTheNullDeviceTakesOverUntilItIsBack) {
    engine::LogCapture log;
    auto card = std::make_shared<FakeCard::State>();
    Mixer mixer;
    std::string error;
    auto output = OpenCardOutput(mixer, 256, std::make_unique<FakeCard>(card), error,
                                 std::chrono::milliseconds(5), std::chrono::milliseconds(20));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Name(), "fake");

    card->unplugged = true;  // the sound server restarts
    ASSERT_TRUE(WaitUntil([&] { return log.Contains("The audio device was lost; reopened fake"); }));
    EXPECT_EQ(card->opens, 2);
    EXPECT_EQ(output->Name(), "fake");

    // Refusal is switched on before the loss. In the other order the output could reopen the card
    // in between and never reach the null device.
    card->available = false;  // unplugged for good
    card->unplugged = true;
    ASSERT_TRUE(WaitUntil([&] { return log.Contains("playing on the null device"); }));
    EXPECT_EQ(output->Name(), "null");
    EXPECT_EQ(card->rendering, 0);
    const std::uint64_t at = mixer.FrameClock();
    ASSERT_TRUE(WaitUntil([&] { return mixer.FrameClock() > at + 2048; }));  // still rendered
    std::this_thread::sleep_for(std::chrono::milliseconds(100));             // several refused retries
    // One warning for each of the two losses so far: the retries refused during the wait must not
    // add more.
    EXPECT_EQ(Warnings(log), 2);
    EXPECT_TRUE(log.Contains("cannot be reopened (refused); playing on the null device"));

    // Set before the card becomes available, so that the successful open is the slow one. A block
    // of 256 lasts about 5.3 ms, so a null device left running would render several within these
    // 40 ms and be noticed.
    card->openMilliseconds = 40;
    card->available = true;  // plugged back in
    ASSERT_TRUE(WaitUntil([&] { return log.Contains("The audio device is back: fake"); }));
    EXPECT_EQ(output->Name(), "fake");
    EXPECT_EQ(card->rendering, 1);
    EXPECT_EQ(card->renderedDuringOpens, 0u) << "the null device rendered while the card opened";
    output.reset();
    EXPECT_EQ(card->rendering, 0);
}

TEST(AudioOutputs, SdlsDiskDriverReceivesTheMixedOutput) {
    engine::testing::TestFolders folders;
    const std::string file = (folders.root() / "out.raw").string();
    SdlDriver driver("disk", file);
    Mixer mixer;
    // The sound is waiting before the device opens, so the first frame mixed already carries it.
    mixer.SetSamples({fixtures::Constant(48000, 0.5f, 0.25f)});
    mixer.PlaySample(0);
    auto output = OpenOutput(OutputConfig{OutputKind::Sdl, 256}, mixer);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Name(), "sdl:disk");
    ASSERT_TRUE(WaitUntil([&] { return mixer.FrameClock() >= 2048; }));
    // Closing the output first ends the writing, so the file no longer grows while it is measured
    // and read.
    output.reset();
    // SDL writes silence while the device is still paused; the mix follows it.
    std::ifstream in(file, std::ios::binary);
    std::vector<float> frames(fs::file_size(file) / sizeof(float));
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(frames.data()),
            static_cast<std::streamsize>(frames.size() * sizeof(float)));
    auto first = std::find_if(frames.begin(), frames.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, frames.end()) << "the disk driver received only silence";
    const auto at = static_cast<std::size_t>(first - frames.begin());
    // Samples alternate left and right, so an even index means the sound begins on a left sample
    // and the channels are not shifted.
    EXPECT_EQ(at % 2, 0u);
    EXPECT_EQ(frames[at], 0.5f);
    EXPECT_EQ(frames[at + 1], 0.25f);
}

TEST(AudioOutputs, TheEnvironmentOverridesTheDeviceAndItsBufferSize) {
    struct Case {
        const char* kind;
        const char* frames;
        OutputKind wantKind;
        int wantFrames;
    };
    // The two variables are judged separately, and a value that is not accepted gives that
    // setting's default: sizes 32 and 512 are taken, while 16 and 9000 lead to 256.
    const Case cases[] = {
        {nullptr, nullptr, OutputKind::Sdl, 256},   {"null", "512", OutputKind::Null, 512},
        {"offline", "32", OutputKind::Offline, 32}, {"alsa", "16", OutputKind::Sdl, 256},
        {"sdl", "256x", OutputKind::Sdl, 256},      {"", "9000", OutputKind::Sdl, 256},
    };
    for (const Case& c : cases) {
        // A null entry removes the variable, which is a different case from the empty string in
        // the last row.
        if (c.kind)
            setenv("ORVIX_AUDIO_OUTPUT", c.kind, 1);
        else
            unsetenv("ORVIX_AUDIO_OUTPUT");
        if (c.frames)
            setenv("ORVIX_AUDIO_BUFFER_FRAMES", c.frames, 1);
        else
            unsetenv("ORVIX_AUDIO_BUFFER_FRAMES");
        const OutputConfig config = OutputConfigFromEnvironment();
        EXPECT_EQ(config.kind, c.wantKind) << (c.kind ? c.kind : "unset");
        EXPECT_EQ(config.bufferFrames, c.wantFrames) << (c.frames ? c.frames : "unset");
    }
    unsetenv("ORVIX_AUDIO_OUTPUT");
    unsetenv("ORVIX_AUDIO_BUFFER_FRAMES");
}

TEST(AudioOutputs, OfflineHasNoDevice) {
    Mixer mixer;
    // Null is the expected result here, not a failure: no device pulls the mixer, so it advances
    // only when code calls Render itself.
    EXPECT_EQ(OpenOutput(OutputConfig{OutputKind::Offline, 256}, mixer), nullptr);
}

}  // namespace
}  // namespace platform::audio
