// The video player on clips written by the tests: prepare shows the first frame, play moves
// through the frames, the end event with and without looping, seek, and clips that are missing
// or do not decode.
#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform::video {
namespace {

// The callback captures this and bumps a plain int: LoopPointReached is raised inside Update,
// which the tests call on their own thread, so the counter needs no lock.
class VideoPlayerTest : public ::testing::Test {
protected:
    // Joining the seed with the test's name gives each test of a run its own folder, so TearDown
    // can delete it whole.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("orvix-video-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string clip;
    VideoPlayer player;
    int ends = 0;

    void SetUp() override {
        std::filesystem::create_directories(dir);
        clip = (dir / "clip.mp4").string();
        std::string error;
        // Ten frames a second for two seconds: about twenty frames, 0.1 s apart. The expectations
        // below count on these numbers.
        ASSERT_TRUE(WriteTestPatternClip(clip, 64, 48, 10, 2.0, &error)) << error;
        player.LoopPointReached.Subscribe([this] { ++ends; });
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Update(0) takes over what the worker has answered without moving the clock, so the prepared
    // or failed state can be read right after.
    void Prepare(const std::string& path) {
        player.Prepare(path);
        player.WaitUntilBuffered();
        player.Update(0);
    }
    // Plays `seconds` in 50 ms frames, the worker kept ahead.
    void Run(double seconds) {
        // The small tolerance absorbs the rounding of repeated 0.05 steps: Run(1.0) makes 20
        // updates, not 21.
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            player.WaitUntilBuffered();
            player.Update(0.05);
        }
    }
};

TEST_F(VideoPlayerTest, PrepareShowsTheFirstFrameThenPlayMovesThroughTheClipToItsEnd) {
    Prepare(clip);
    ASSERT_TRUE(player.isPrepared()) << player.error();
    // The tolerance is just over one frame's 0.1 s.
    EXPECT_NEAR(player.duration(), 2.0, 0.11);
    EXPECT_EQ(player.texture()->width, 64);
    EXPECT_EQ(player.texture()->height, 48);
    EXPECT_EQ(player.texture()->rgba.size(), 64u * 48u * 4u);
    const auto firstRevision = player.texture()->revision;
    EXPECT_GT(firstRevision, 0u);
    // Paused, the frame stays.
    player.Update(0.5);
    EXPECT_EQ(player.texture()->revision, firstRevision);
    player.Play();
    Run(1.0);
    // Ten frames fall due in one second; asking for 8 leaves room at the edges.
    EXPECT_GE(player.texture()->revision, firstRevision + 8);
    EXPECT_EQ(ends, 0);
    // Together with the first second this is 2.3 s, past the end at 2 s.
    Run(1.3);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, ALoopingClipReportsItsEndAndStartsAgain) {
    Prepare(clip);
    player.SetLooping(true);
    player.Play();
    // The end is passed near 2 s and 4 s, which leaves the clock at about 0.3 s.
    Run(4.3);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.time(), 0.6);
}

TEST_F(VideoPlayerTest, SeekShowsTheFrameThereAndStopGoesBackToTheStart) {
    Prepare(clip);
    const auto before = player.texture()->revision;
    player.Seek(1.5);
    player.WaitUntilBuffered();
    player.Update(0);
    EXPECT_GT(player.texture()->revision, before);
    EXPECT_DOUBLE_EQ(player.time(), 1.5);
    player.Play();
    // From 1.5 s this reaches 2.1 s, just past the end.
    Run(0.6);
    EXPECT_EQ(ends, 1);
    player.Stop();
    EXPECT_DOUBLE_EQ(player.time(), 0);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, AMissingOrUndecodableClipFailsWithItsReason) {
    Prepare((dir / "missing.mp4").string());
    EXPECT_TRUE(player.failed());
    EXPECT_FALSE(player.isPrepared());
    EXPECT_NE(player.error().find("missing.mp4"), std::string::npos);
    // Play copies the prepared flag, so it has no effect on a failed player.
    player.Play();
    EXPECT_FALSE(player.isPlaying());

    const auto garbage = dir / "garbage.mp4";
    std::ofstream(garbage) << "not a video at all";
    Prepare(garbage.string());
    EXPECT_TRUE(player.failed());
    EXPECT_FALSE(player.error().empty());
    // The same player takes a good clip afterwards.
    Prepare(clip);
    EXPECT_TRUE(player.isPrepared());
}

}  // namespace
}  // namespace platform::video
