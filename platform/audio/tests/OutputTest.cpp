#include <gtest/gtest.h>

#include <algorithm>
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
    ASSERT_TRUE(WaitUntil([&] { return mixer.FrameClock() >= 4800; }));
    // Paced by the clock, not as fast as it can: 0.1 s of audio takes about 0.1 s.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    EXPECT_EQ(mixer.FrameClock() % 512, 0u);
}

TEST(AudioOutputs, WithoutASoundCardSdlFallsBackToTheNullDeviceWithAWarning) {
    engine::LogCapture log;
    SdlDriver driver("no-such-driver");
    Mixer mixer;
    auto output = OpenOutput(OutputConfig{OutputKind::Sdl, 256}, mixer);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Name(), "null");
    EXPECT_EQ(output->BufferFrames(), 256);
    EXPECT_TRUE(log.Contains("No sound card"));
    EXPECT_TRUE(WaitUntil([&] { return mixer.FrameClock() > 0; }));
}

TEST(AudioOutputs, SdlsDiskDriverReceivesTheMixedOutput) {
    engine::testing::TestFolders folders;
    const std::string file = (folders.root() / "out.raw").string();
    SdlDriver driver("disk", file);
    Mixer mixer;
    mixer.SetSamples({fixtures::Constant(48000, 0.5f, 0.25f)});
    mixer.PlaySample(0);
    auto output = OpenOutput(OutputConfig{OutputKind::Sdl, 256}, mixer);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Name(), "sdl:disk");
    ASSERT_TRUE(WaitUntil([&] { return mixer.FrameClock() >= 2048; }));
    output.reset();
    // SDL writes silence while the device is still paused; the mix follows it.
    std::ifstream in(file, std::ios::binary);
    std::vector<float> frames(fs::file_size(file) / sizeof(float));
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(float)));
    auto first = std::find_if(frames.begin(), frames.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, frames.end()) << "the disk driver received only silence";
    const auto at = static_cast<std::size_t>(first - frames.begin());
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
    const Case cases[] = {
        {nullptr, nullptr, OutputKind::Sdl, 256},
        {"null", "512", OutputKind::Null, 512},
        {"offline", "32", OutputKind::Offline, 32},
        {"alsa", "16", OutputKind::Sdl, 256},
        {"sdl", "256x", OutputKind::Sdl, 256},
        {"", "9000", OutputKind::Sdl, 256},
    };
    for (const Case& c : cases) {
        if (c.kind) setenv("ORVIX_AUDIO_OUTPUT", c.kind, 1); else unsetenv("ORVIX_AUDIO_OUTPUT");
        if (c.frames) setenv("ORVIX_AUDIO_BUFFER_FRAMES", c.frames, 1); else unsetenv("ORVIX_AUDIO_BUFFER_FRAMES");
        const OutputConfig config = OutputConfigFromEnvironment();
        EXPECT_EQ(config.kind, c.wantKind) << (c.kind ? c.kind : "unset");
        EXPECT_EQ(config.bufferFrames, c.wantFrames) << (c.frames ? c.frames : "unset");
    }
    unsetenv("ORVIX_AUDIO_OUTPUT");
    unsetenv("ORVIX_AUDIO_BUFFER_FRAMES");
}

TEST(AudioOutputs, OfflineHasNoDevice) {
    Mixer mixer;
    EXPECT_EQ(OpenOutput(OutputConfig{OutputKind::Offline, 256}, mixer), nullptr);
}

}  // namespace
}  // namespace platform::audio
