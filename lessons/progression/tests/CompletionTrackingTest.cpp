// Time spent in a pack's distinct lessons, reported per 30-second batch, and a completed pack
// reported once per installation.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/testing/TestFolders.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "lessons/progression/LessonCompletionTracking.h"
#include "pad/sample_manager/SampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"

namespace StompwellScripts::Lessons {
namespace {

using engine::io::File;

// Both tracking senders write to one vector, so a single list shows what was sent and in which
// order. The prefix names the sender: completing pack A reads "completed A" from here and
// "amplitude A" from TrackedAmplitude.
struct TrackedEvents final : Sample::testing::RecordingEvents {
    std::vector<std::string>& journal;
    explicit TrackedEvents(std::vector<std::string>& j) : RecordingEvents(j), journal(j) {}
    void SendLessonTrackingTimeSpent(const std::string& packId) override {
        journal.push_back("time " + packId);
    }
    void SendSamplePackCompleted(const std::string& packId) override {
        journal.push_back("completed " + packId);
    }
};

struct TrackedAmplitude final : Sample::testing::RecordingAmplitude {
    std::vector<std::string>& journal;
    explicit TrackedAmplitude(std::vector<std::string>& j) : RecordingAmplitude(j), journal(j) {}
    void SendSamplePackCompleted(const std::string& packId) override {
        journal.push_back("amplitude " + packId);
    }
};

class CompletionTrackingTest : public ::testing::Test, protected Sample::testing::SampleManagerFakes {
protected:
    engine::testing::TestFolders folders;
    Sample::testing::FakeNativeAudioManager audio;
    testing::FakeLessonManager lessons;
    std::unique_ptr<Sample::SampleManager> samples;
    std::vector<std::string> sent;
    TrackedEvents tracked{sent};
    TrackedAmplitude trackedAmplitude{sent};
    std::unique_ptr<PackCompletionTrackingStorageFile> storage;
    // Gets raw pointers to the sample manager and the storage, so it is declared after them and
    // destroyed before them.
    std::unique_ptr<LessonCompletionTrackingManagerImpl> tracking;

    CompletionTrackingTest() {
        raws = {Sample::testing::RawPack("A"), Sample::testing::RawPack("B")};
        // Completion is judged on the last lesson, which these counts place at index 2 for A and
        // index 0 for B.
        raws[0].LessonCount = 3;
        raws[1].LessonCount = 1;
        samples = std::make_unique<Sample::SampleManager>(&audio, &packs, raws, &configs, &lastUsed, &played,
                                                          &amplitude, &events, &switches, "A");
        Restart();
    }
    // Stands for a new launch of the app. The old manager goes first because it was given a raw
    // pointer to the storage replaced on the next line. The storage argument stays "v1", so the
    // new storage reads the file the old one wrote.
    void Restart() {
        tracking.reset();
        storage = std::make_unique<PackCompletionTrackingStorageFile>("v1");
        tracking = std::make_unique<LessonCompletionTrackingManagerImpl>(
            &lessons, &tracked, &trackedAmplitude, LessonCompletionTrackingConst::TIME_LIMIT, samples.get(),
            storage.get());
    }
    // The score fills both score slots of the result, and the input counts stay zero because these
    // tests depend on duration, score and mode alone.
    void Finish(const std::string& pack, int index, float duration, float score,
                LessonMode mode = LessonMode::Manual) {
        auto lesson = std::make_shared<Lesson>("L", duration, std::vector<std::shared_ptr<LessonStep>>{},
                                               std::vector<PadSample*>{}, pack, index);
        lessons.Finish(LessonScoreResult(lesson, "FreePad", score, score, 0, 0, 0, 0, 0, 0), mode);
    }
};

TEST_F(CompletionTrackingTest, DistinctLessonsOfOnePackAddUpToThirtySecondsThenCountAgain) {
    // A repeat counted twice would give 40 seconds and a counted demo 20 + 12 = 32, so either
    // would report too early. The score of 0.3 keeps B, whose only lesson is also its last, from
    // being completed.
    Finish("A", 0, 20.0f, 0.3f);
    Finish("A", 0, 20.0f, 0.3f);  // the same lesson again adds nothing
    Finish("B", 0, 20.0f, 0.3f);  // another pack counts apart
    Finish("A", 1, 12.0f, 0.3f, LessonMode::Demo);
    EXPECT_TRUE(sent.empty());
    Finish("A", 1, 12.0f, 0.3f);
    EXPECT_EQ(sent, (std::vector<std::string>{"time A"}));
    // The report also forgets which lessons were counted, so lesson 0 adds its 20 seconds again
    // and lesson 1 brings the batch to 32.
    Finish("A", 0, 20.0f, 0.3f);  // a new batch
    EXPECT_EQ(sent.size(), 1u);
    Finish("A", 1, 12.0f, 0.3f);
    EXPECT_EQ(sent, (std::vector<std::string>{"time A", "time A"}));
}

TEST_F(CompletionTrackingTest, APackIsReportedCompletedOncePerInstallationOnThisRunsScore) {
    // One-second lessons keep the pack far below the time limit, so no time entry gets into the
    // list.
    Finish("A", 2, 1.0f, 0.5f);  // below the bar on this run
    Finish("A", 1, 1.0f, 0.9f);  // not the last lesson
    EXPECT_TRUE(sent.empty());
    Finish("A", 2, 1.0f, 0.6f);  // earlier lessons never completed: still reported
    EXPECT_EQ(sent, (std::vector<std::string>{"completed A", "amplitude A"}));
    Finish("A", 2, 1.0f, 0.6f);
    // The repeat before this line is held back within one run; the one after it can only be held
    // back by the stored file.
    Restart();
    Finish("A", 2, 1.0f, 0.9f);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(File::ReadAllText(storage->FilePath()).value_or(""), R"(["A"])");
    Finish("Gone", 0, 1.0f, 0.9f);  // a pack the catalogue no longer lists
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(CompletionTrackingTest, AGarbageFileIsSetAsideAndReadAsEmpty) {
    // One text that is not JSON, one object where an array is expected, and one array whose
    // entries are not strings.
    for (const char* text : {"{nope", R"({"A":1})", R"([1, 2])"}) {
        ASSERT_TRUE(File::WriteAtomic(storage->FilePath(), std::string(text)));
        // The capture has to exist before Restart, because the error is logged while the storage
        // and manager are rebuilt, before the first query.
        engine::LogCapture log;
        Restart();
        EXPECT_TRUE(log.ContainsError("damaged")) << text;
        EXPECT_FALSE(storage->IsSamplePackAlreadyValidated("A"));
    }
}

}  // namespace
}  // namespace StompwellScripts::Lessons
