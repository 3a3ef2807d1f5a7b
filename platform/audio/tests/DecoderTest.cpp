/*
 * Writes short tones in each supported format, decodes them and measures what comes back. The
 * parameterised tests run once per extension, over good files and over missing, empty, non-audio
 * and cut ones. Sound is judged by its length and its level, never sample by sample, because the
 * codecs are lossy. A separate test covers cancelling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/testing/TestFolders.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/tests/AudioFixtures.h"

namespace platform::audio {
namespace {

namespace fs = std::filesystem;

// Root mean square of one channel over the frames from `from` up to but not including `to`. The
// range must be non-empty and lie inside the buffer, as neither is checked.
double Rms(const AudioBuffer& b, int channel, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += b.samples[i * kChannels + channel] * b.samples[i * kChannels + channel];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// The parameter is the extension with its dot, so it can be appended straight to a file name.
class DecoderTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::testing::TestFolders folders;
    std::string Path(const std::string& name) const { return (folders.root() / name).string(); }
};

TEST_P(DecoderTest, DecodesToFortyEightKilohertzStereoWithTheRightLengthAndChannels) {
    const std::string path = fixtures::WriteSine(Path(std::string("tone") + GetParam()), 1.0, 1000.0);
    const DecodeResult result = DecodeFile(path);
    ASSERT_TRUE(result.Ok()) << result.error;
    const AudioBuffer& b = *result.buffer;
    // Codecs add priming and padding, never more than a few frames of 1152.
    EXPECT_NEAR(static_cast<double>(b.Frames()), 48000.0, 2 * 1152.0);
    // Leaves out the first and last 0.1 s, where priming and padding would lower the level.
    const double left = Rms(b, 0, 4800, 43200);
    const double right = Rms(b, 1, 4800, 43200);
    // A sine's RMS is its peak over the square root of 2: 0.5 gives about 0.354. The right channel
    // was written at half that, so swapped channels would give a ratio near 2.
    EXPECT_NEAR(left, 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_NEAR(right / left, 0.5, 0.05);
}

TEST_P(DecoderTest, BadFilesFailWithAnErrorNamingTheFile) {
    const std::string ext = GetParam();
    const std::string good = fixtures::WriteSine(Path("good" + ext), 2.0);
    const std::string cases[] = {
        Path("missing" + ext),
        fixtures::WriteText(Path("empty" + ext), ""),
        fixtures::WriteText(Path("text" + ext), "this is not audio, just a few words of text\n"),
        fixtures::WriteTruncated(good, Path("half" + ext), 0.5),
        fixtures::WriteTruncated(good, Path("head" + ext), 0.02),
    };
    for (const std::string& path : cases) {
        const DecodeResult result = DecodeFile(path);
        EXPECT_FALSE(result.Ok()) << path << " decoded to " << (result.buffer ? result.buffer->Frames() : 0)
                                  << " frames";
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    }
}

// The suffix drops the dot, because test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, DecoderTest, ::testing::Values(".opus", ".mp3", ".aac"),
                         [](const auto& p) { return std::string(p.param + 1); });

TEST(DecoderCancel, ACancelledDecodeEndsInFailure) {
    engine::testing::TestFolders folders;
    const std::string path = fixtures::WriteSine((folders.root() / "long.mp3").string(), 3.0);
    // Set before the call, so a perfectly good file must still fail.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(DecodeFile(path, &cancel).Ok());
}

}  // namespace
}  // namespace platform::audio
