#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Log.h"
#include "engine/testing/TestFolders.h"
#include "platform/audio/ExtractionCache.h"
#include "platform/audio/tests/AudioFixtures.h"

namespace platform::audio {
namespace {

namespace fs = std::filesystem;

// The main thread polls the job once a frame; here each poll stands for a frame.
ExtractionStatus Poll(const ExtractionJob& job) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (job.Status() == ExtractionStatus::InProgress && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return job.Status();
}

class Extraction : public ::testing::Test {
protected:
    engine::testing::TestFolders folders;
    engine::LogCapture log;
    ExtractionCache cache{4};
    std::vector<std::string> pads;

    void SetUp() override {
        for (int i = 0; i < 6; ++i)
            pads.push_back(
                fixtures::WriteSine((folders.root() / ("pad" + std::to_string(i) + ".opus")).string(),
                                    0.2 + 0.05 * i, 200.0 + 50 * i));
    }
};

TEST_F(Extraction, DecodesARequestIntoTheCacheKeyedByPath) {
    auto job = cache.Extract(pads);
    EXPECT_EQ(Poll(*job), ExtractionStatus::Success);
    EXPECT_EQ(cache.Size(), pads.size());
    for (std::size_t i = 0; i < pads.size(); ++i) {
        auto buffer = cache.Find(pads[i]);
        ASSERT_NE(buffer, nullptr) << pads[i];
        EXPECT_NEAR(buffer->Seconds(), 0.2 + 0.05 * static_cast<double>(i), 0.01);
    }
    // The same file by another spelling of its path is the same entry.
    const std::string spelled = (folders.root() / "." / "pad0.opus").string();
    EXPECT_EQ(cache.Find(spelled), cache.Find(pads[0]));
    // A second request for cached files is served without decoding again, and ends at once.
    auto before = cache.Find(pads[1]);
    EXPECT_EQ(cache.Extract({pads[1], pads[3]})->Status(), ExtractionStatus::Success);
    EXPECT_EQ(cache.Find(pads[1]), before);
}

TEST_F(Extraction, AnUpdatedFileIsDecodedAgain) {
    ASSERT_EQ(Poll(*cache.Extract(pads)), ExtractionStatus::Success);
    fixtures::WriteSine(pads[2], 0.5, 800.0);
    fs::last_write_time(pads[2], fs::last_write_time(pads[2]) + std::chrono::seconds(5));
    EXPECT_EQ(cache.Find(pads[2]), nullptr);
    ASSERT_EQ(Poll(*cache.Extract({pads[2]})), ExtractionStatus::Success);
    ASSERT_NE(cache.Find(pads[2]), nullptr);
    EXPECT_NEAR(cache.Find(pads[2])->Seconds(), 0.5, 0.01);
}

TEST_F(Extraction, AMissingOrBrokenFileEndsTheJobInErrorWithALoggedReason) {
    const std::string broken = fixtures::WriteTruncated(pads[0], (folders.root() / "broken.opus").string());
    const std::string text = fixtures::WriteText((folders.root() / "words.opus").string(), "not audio");
    for (const std::string& bad : {(folders.root() / "gone.opus").string(), broken, text}) {
        auto request = pads;
        request.insert(request.begin() + 3, bad);
        auto job = cache.Extract(request);
        EXPECT_EQ(Poll(*job), ExtractionStatus::Error) << bad;
        EXPECT_NE(job->Error().find(bad), std::string::npos) << job->Error();
        EXPECT_TRUE(log.ContainsError(bad));
        EXPECT_EQ(cache.Find(bad), nullptr);
    }
}

// Two requests for a file while it decodes: one decode, whose samples or failure both receive.
TEST_F(Extraction, ASecondRequestForAFileBeingDecodedSharesThatDecode) {
    const std::string song = fixtures::WriteSine((folders.root() / "song.opus").string(), 30.0, 330.0);
    const std::string cut = fixtures::WriteTruncated(song, (folders.root() / "cut.opus").string(), 0.9);
    for (const std::string& path : {song, cut}) {
        DecodeResult other;
        std::thread second([&] { other = cache.Load(path); });
        const DecodeResult first = cache.Load(path);
        second.join();
        if (path == song) {
            ASSERT_TRUE(first.Ok()) << first.error;
            EXPECT_EQ(other.buffer, first.buffer) << "decoded twice";
            EXPECT_EQ(cache.Find(song), first.buffer);
        } else {
            EXPECT_FALSE(first.Ok());
            EXPECT_FALSE(other.Ok());
            EXPECT_NE(other.error.find(cut), std::string::npos) << other.error;
            EXPECT_EQ(cache.Find(cut), nullptr);
        }
    }
}

TEST_F(Extraction, RemovingUnusedFilesTouchesOnlyTheCache) {
    ASSERT_EQ(Poll(*cache.Extract(pads)), ExtractionStatus::Success);
    cache.RemoveUnused({pads[0], pads[4], (folders.root() / "never-cached.opus").string()});
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_NE(cache.Find(pads[0]), nullptr);
    EXPECT_EQ(cache.Find(pads[1]), nullptr);
    for (const auto& p : pads) EXPECT_TRUE(fs::exists(p)) << p;
}

TEST_F(Extraction, DestroyingTheCacheEndsRunningJobs) {
    auto local = std::make_unique<ExtractionCache>(2);
    auto job = local->Extract(pads);
    local.reset();
    EXPECT_NE(job->Status(), ExtractionStatus::InProgress);
    EXPECT_TRUE(log.Errors().empty()) << "a shutdown's cancelled decodes are no fault of the files";
}

}  // namespace
}  // namespace platform::audio
