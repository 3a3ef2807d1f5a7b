#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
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

// --- order and sharing, over a decoder the test holds back ---------------------------------

// Decodes like the real one, but from a text file naming its frame count; a missing file fails,
// a cancel ends a decode early. Files the test holds wait at the gate until it lets them go.
class GatedDecoder {
public:
    DecodeResult operator()(const std::string& path, const std::atomic<bool>* cancel) {
        const std::string name = fs::path(path).stem().string();
        std::unique_lock lock(mutex_);
        order_.push_back(name);
        peak_ = std::max(peak_, ++running_);
        changed_.notify_all();
        // The real decoder checks its cancel between chunks; so does this one.
        while (held_.contains(name) && !cancel->load()) changed_.wait_for(lock, std::chrono::milliseconds(1));
        --running_;
        if (cancel->load()) return {nullptr, "Cannot decode \"" + path + "\": cancelled"};
        if (!fs::exists(path)) return {nullptr, "Cannot decode \"" + path + "\": no such file"};
        auto buffer = std::make_shared<AudioBuffer>();
        std::ifstream in(path);
        std::size_t frames = 0;
        in >> frames;
        buffer->samples.assign(2 * frames, 0.25f);
        return {buffer, {}};
    }
    void Hold(const std::string& name) {
        std::lock_guard lock(mutex_);
        held_.insert(name);
    }
    void ReleaseAll() {
        std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    void WaitStarted(const std::string& name) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return std::find(order_.begin(), order_.end(), name) != order_.end(); });
    }
    std::vector<std::string> Order() const {
        std::lock_guard lock(mutex_);
        return order_;
    }
    int Peak() const {
        std::lock_guard lock(mutex_);
        return peak_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> held_;
    std::vector<std::string> order_;
    int running_ = 0;
    int peak_ = 0;
};

class ExtractionOrder : public ::testing::Test {
protected:
    engine::testing::TestFolders folders;
    engine::LogCapture log;
    GatedDecoder decoder;

    std::unique_ptr<ExtractionCache> Cache(int workers) {
        return std::make_unique<ExtractionCache>(
            workers, [this](const std::string& path, const std::atomic<bool>* cancel) {
                return decoder(path, cancel);
            });
    }
    std::string File(const std::string& name) {
        return fixtures::WriteText((folders.root() / (name + ".pcm")).string(), "480");
    }
    std::vector<std::string> Files(std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names) paths.push_back(File(name));
        return paths;
    }
};

// Requests are decoded in turn, each in its own order, and a file both want is decoded once,
// where it was first queued.
TEST_F(ExtractionOrder, RequestsAreDecodedInTurnAndAFileAskedTwiceOnceWhereFirstQueued) {
    auto cache = Cache(1);
    decoder.Hold("a0");
    auto older = cache->Extract(Files({"a0", "a1", "a2"}));
    decoder.WaitStarted("a0");
    auto newer = cache->Extract(Files({"b0", "a2", "b1"}));
    decoder.ReleaseAll();
    EXPECT_EQ(Poll(*newer), ExtractionStatus::Success);
    EXPECT_EQ(Poll(*older), ExtractionStatus::Success);
    EXPECT_EQ(decoder.Order(), (std::vector<std::string>{"a0", "a1", "a2", "b0", "b1"}));
    EXPECT_EQ(cache->Size(), 5u);
}

// The sampler's load asks for a file it finds neither decoded nor decoding: it is decoded there
// and then, ahead of the queue, once, and the job that queued it still ends.
TEST_F(ExtractionOrder, ALoadTakesAQueuedFileAheadOfTheQueue) {
    auto cache = Cache(1);
    decoder.Hold("a0");
    const auto paths = Files({"a0", "a1", "a2"});
    auto job = cache->Extract(paths);
    decoder.WaitStarted("a0");
    const DecodeResult loaded = cache->Load(paths[2]);
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    EXPECT_EQ(job->Status(), ExtractionStatus::InProgress);
    decoder.ReleaseAll();
    EXPECT_EQ(Poll(*job), ExtractionStatus::Success);
    EXPECT_EQ(decoder.Order(), (std::vector<std::string>{"a0", "a2", "a1"}));
    EXPECT_EQ(cache->Find(paths[2]), loaded.buffer);
}

// A pack left before its decodes ran has them dropped, but never one a live job waits for, and
// a dropped file asked for again is decoded.
TEST_F(ExtractionOrder, RemovingUnusedFilesDropsOnlyTheDecodesNoJobWaitsFor) {
    auto cache = Cache(1);
    decoder.Hold("a0");
    const auto left = Files({"a0", "a1"});
    cache->Extract(left);  // its handle dropped at once, as a start's warm-up drops it
    decoder.WaitStarted("a0");
    auto kept = cache->Extract(Files({"b0"}));
    auto waiting = cache->Extract(Files({"c0"}));
    cache->RemoveUnused({(folders.root() / "b0.pcm").string()});
    decoder.ReleaseAll();
    EXPECT_EQ(Poll(*kept), ExtractionStatus::Success);
    EXPECT_EQ(Poll(*waiting), ExtractionStatus::Success);
    EXPECT_EQ(decoder.Order(), (std::vector<std::string>{"a0", "b0", "c0"})) << "a1 is dropped";
    EXPECT_EQ(Poll(*cache->Extract({left[1]})), ExtractionStatus::Success);
    EXPECT_NE(cache->Find(left[1]), nullptr);
}

// Two overlapping requests share the cache's workers: never more decoders than it was given,
// each file decoded once, and a failure ends only the jobs that wanted the file.
TEST_F(ExtractionOrder, OverlappingRequestsShareTheWorkersAndEachFileIsDecodedOnce) {
    auto cache = Cache(2);
    for (const char* name : {"a0", "a1", "a2"}) decoder.Hold(name);
    auto first = cache->Extract(Files({"a0", "a1", "a2", "a3"}));
    auto second = cache->Extract(Files({"a2", "a3", "b0"}));
    const std::string gone = (folders.root() / "gone.pcm").string();
    auto failing = cache->Extract({gone, (folders.root() / "b0.pcm").string()});
    decoder.ReleaseAll();
    EXPECT_EQ(Poll(*first), ExtractionStatus::Success);
    EXPECT_EQ(Poll(*second), ExtractionStatus::Success);
    EXPECT_EQ(Poll(*failing), ExtractionStatus::Error);
    EXPECT_NE(failing->Error().find(gone), std::string::npos) << failing->Error();
    EXPECT_TRUE(log.ContainsError(gone));
    auto order = decoder.Order();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"a0", "a1", "a2", "a3", "b0", "gone"}));
    EXPECT_LE(decoder.Peak(), 2);
}

// Shutting down with decodes queued and one running: every job ends, in Error, with no error
// logged, and no thread is left behind.
TEST_F(ExtractionOrder, DestroyingTheCacheEndsQueuedAndRunningDecodes) {
    auto cache = Cache(1);
    decoder.Hold("a0");
    auto job = cache->Extract(Files({"a0", "a1"}));
    decoder.WaitStarted("a0");
    auto queued = cache->Extract(Files({"b0"}));
    cache.reset();
    EXPECT_EQ(job->Status(), ExtractionStatus::Error);
    EXPECT_EQ(queued->Status(), ExtractionStatus::Error);
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace platform::audio
