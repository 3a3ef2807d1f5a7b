// The pack preview on the manual clock: downloads and music loads answer when the test says, so
// every interleaving of starts, stops, downloads and loads can be laid out frame by frame.
#include "pad/preview/PreviewManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/composition/PadSceneGraph.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "shell/screens/testing/JournalToasts.h"

namespace StompwellScripts::Audio::Preview {
namespace {

using Journal = std::vector<std::string>;

// Gives the word used for a status in the journal entries, as in "A Loading"; the last return is
// reached only by a value outside the enum.
const char* Name(PreviewStatus status) {
    switch (status) {
        case PreviewStatus::Stopped:
            return "Stopped";
        case PreviewStatus::Loading:
            return "Loading";
        case PreviewStatus::Playing:
            return "Playing";
    }
    return "?";
}

// Holds each preview download until the test calls Finish, so a preview can be stopped, replaced
// or destroyed in between.
class FakeContent final : public AdditionalContent::ISamplePackContentManager {
public:
    explicit FakeContent(Journal& journal) : _journal(journal) {}
    // In the order asked, each with its pack id and the callback still to be called; Finish takes
    // entries out.
    std::vector<std::pair<std::string, std::function<void(bool)>>> pending;

    void DownloadSamplePackIfNeeded(const SamplePack&, std::function<void(bool)> callback) override {
        callback(true);
    }
    void DownloadPreviewIfNeeded(const SamplePack& pack, std::function<void(bool)> callback) override {
        _journal.push_back("download " + pack.Id);
        pending.emplace_back(pack.Id, std::move(callback));
    }
    std::string GetDataPath(const std::string& id) const override { return "/packs/" + id + "/data"; }
    std::string GetPreviewPath(const std::string& id) const override { return "/packs/" + id + "/preview"; }
    bool IsSamplePackUpToDate(const AdditionalContent::SamplePackContentData&) const override { return true; }
    bool IsSamplePackUpToDate(const SamplePack&) const override { return true; }
    bool StoreSamplesZip(const std::string&, const std::string&) override { return true; }
    bool StoreData(const std::string&, const std::string&) override { return true; }
    bool IsDownloading() const override { return !pending.empty(); }

    // Ends the oldest running preview download of the pack.
    void Finish(const std::string& id, bool success) {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->first != id) continue;
            // The callback is moved out and its entry erased before the call, because the callback
            // may lead to a new download, and adding to the vector could invalidate the iterator.
            auto callback = std::move(it->second);
            pending.erase(it);
            callback(success);
            return;
        }
        FAIL() << "no download of " << id << " is running";
    }

private:
    Journal& _journal;
};

// Journals the calls and keeps the last load's continuation until the test calls Loaded; a new
// load overwrites one that was not answered.
class FakePlayer final : public Player::PlayerManager {
public:
    explicit FakePlayer(Journal& journal) : _journal(journal) {}
    std::function<void(bool)> continuation;

    void LoadMusic(const SamplePack& pack, std::function<void()> c) override {
        LoadMusicWithResult(pack, [c = std::move(c)](bool) { c(); });
    }
    void LoadMusicWithResult(const SamplePack& pack, std::function<void(bool)> c) override {
        _journal.push_back("load " + pack.Id);
        continuation = std::move(c);
    }
    void PlayMusic() override { _journal.push_back("play"); }
    void PauseMusic() override { _journal.push_back("pause"); }
    void StopMusic() override { _journal.push_back("stop"); }

    void Loaded(bool success = true) {
        // Emptied before the call, so one load cannot be answered twice and a load begun by the
        // continuation is kept.
        auto c = std::exchange(continuation, nullptr);
        ASSERT_TRUE(c) << "no music load is running";
        c(success);
    }

private:
    Journal& _journal;
};

// Derives the texts from the id, so pack A has the title "A title", which the toasts show. Each
// call makes a new object, which lets a test have two objects with the same id.
SamplePackRef MakePack(const std::string& id, float previewDuration = 10.0f) {
    return std::make_shared<const SamplePack>(
        id, id + " title", "artist", Content::Data::SamplePackDifficulty::Easy, id + "-preview",
        previewDuration, 1, true, std::make_shared<Content::Data::SamplePackImages>(), id + "-data",
        id + "-samples");
}

// The fakes, the toasts, the events and the status subscription all write to one journal, so a
// test checks the order across them and not only what each received.
class PreviewManagerTest : public engine::testing::EngineTest {
protected:
    // Declared before the members that take a reference to it, since members are built in order of
    // declaration.
    Journal journal;
    FakeContent content{journal};
    FakePlayer player{journal};
    Toasts::testing::JournalToasts toasts{journal};
    Sample::testing::RecordingEvents events{journal};
    bool sceneReady = true;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    PreviewManager* preview = nullptr;
    SamplePackRef a = MakePack("A"), b = MakePack("B");

    void SetUp() override {
        executor = engine::GameObject::Create("executor")
                       ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        preview = engine::GameObject::Create("preview")->AddComponent<PreviewManager>(
            PreviewManager::Collaborators{&content, &toasts, executor, &events, &player},
            [this] { return sceneReady; });
        // Only this manager's statuses reach the journal; tests that build another manager see
        // just what its collaborators write.
        preview->PreviewStatusChanged.Subscribe([this](const SamplePack& pack, PreviewStatus status) {
            journal.push_back(pack.Id + " " + Name(status));
        });
        // By the end of this frame the manager has taken its collaborators; without them
        // StartPreview would only log an error.
        Frame();
    }

    // What happened since the last call.
    Journal Take() { return std::exchange(journal, {}); }

    // Starts A and brings it to Playing.
    void PlayA(const std::string& source = "catalogue") {
        preview->StartPreview(a, source);
        content.Finish("A", true);
        player.Loaded();
        // The routine notices the music's answer only when it is resumed, which takes a frame.
        Frame();
        ASSERT_EQ(preview->LastStatus(), PreviewStatus::Playing);
        Take();
    }
};

TEST_F(PreviewManagerTest, DownloadsLoadsPlaysForThePreviewDurationThenStopsByItself) {
    preview->StartPreview(a, "catalogue");
    EXPECT_EQ(Take(), (Journal{"A Loading", "download A"}));
    EXPECT_EQ(preview->GetPreviewStatus(*a), PreviewStatus::Loading);
    EXPECT_EQ(preview->GetPreviewStatus(*b), PreviewStatus::Stopped);

    content.Finish("A", true);
    // Reached without a frame: the download's callback executes the job, whose first step asks for
    // the load and raises Loading again.
    EXPECT_EQ(Take(), (Journal{"load A", "A Loading"}));
    // The reading follows the download only: the music still loads, yet it answers Playing.
    EXPECT_EQ(preview->GetPreviewStatus(*a), PreviewStatus::Playing);
    EXPECT_EQ(preview->LastStatus(), PreviewStatus::Loading);
    Frames(3);
    EXPECT_TRUE(Take().empty());

    player.Loaded();
    Frame();
    EXPECT_EQ(Take(), (Journal{"play", "A Playing", "preview_play A catalogue"}));

    // The same pack object again changes nothing.
    preview->StartPreview(a, "details");
    EXPECT_TRUE(Take().empty());

    Frames(39, 0.25);  // 9.75 s
    EXPECT_TRUE(Take().empty());
    // 9.75 s and 0.3 s make 10.05 s, just past the pack's default 10 s.
    Frame(0.3);
    EXPECT_EQ(Take(), (Journal{"stop", "A Stopped"}));
    EXPECT_EQ(preview->GetPreviewStatus(*a), PreviewStatus::Stopped);
    EXPECT_EQ(executor->HeldJobCount(), 0u);

    // A later preview of the pack downloads (or checks) its file again.
    preview->StartPreview(a, "catalogue");
    EXPECT_EQ(Take(), (Journal{"A Loading", "download A"}));
}

TEST_F(PreviewManagerTest, AnotherPackFirstStopsThePreviousOneWhereverItStands) {
    // B while A downloads: A's download, when it ends, starts nothing.
    preview->StartPreview(a, "catalogue");
    Take();
    preview->StartPreview(b, "catalogue");
    // There is no "stop" entry, because A had only a download and no job; A's download keeps
    // running beside B's.
    EXPECT_EQ(Take(), (Journal{"A Stopped", "B Loading", "download B"}));
    content.Finish("A", true);
    Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(preview->GetPreviewStatus(*a), PreviewStatus::Stopped);
    EXPECT_EQ(preview->GetPreviewStatus(*b), PreviewStatus::Loading);

    // A while B's music loads: B's job is cancelled and its late continuation plays nothing.
    content.Finish("B", true);
    EXPECT_EQ(Take(), (Journal{"load B", "B Loading"}));
    // Taken out by hand, since A's load would overwrite it in the fake player.
    auto lateB = std::exchange(player.continuation, nullptr);
    preview->StartPreview(a, "catalogue");
    // Here "stop" appears though nothing has played: StopPreview stops the player whenever there
    // was a job.
    EXPECT_EQ(Take(), (Journal{"stop", "B Stopped", "A Loading", "download A"}));
    EXPECT_EQ(executor->HeldJobCount(), 0u);
    // Sets flags in B's own run, which the current preview does not share.
    lateB(true);
    Frames(2);
    EXPECT_TRUE(Take().empty());

    // B while A plays: the music stops and A reports Stopped before B reports Loading.
    content.Finish("A", true);
    player.Loaded();
    Frame();
    Take();
    preview->StartPreview(b, "details");
    EXPECT_EQ(Take(), (Journal{"stop", "A Stopped", "B Loading", "download B"}));
}

TEST_F(PreviewManagerTest, StoppingDuringTheDownloadReportsStoppedAtOnceAndPlaysNothingLater) {
    preview->StartPreview(a, "catalogue");
    Take();
    preview->StopPreview();
    EXPECT_EQ(Take(), (Journal{"A Stopped"}));
    EXPECT_EQ(preview->GetPreviewStatus(*a), PreviewStatus::Stopped);
    // The stop left the download running; its callback now finds no previewed pack and returns.
    content.Finish("A", true);
    Frames(2);
    EXPECT_TRUE(Take().empty());

    // Nothing previewed: stopping again raises nothing.
    preview->StopPreview();
    EXPECT_TRUE(Take().empty());
}

TEST_F(PreviewManagerTest, AStartDuringItsOwnRunningDownloadWaitsForItAndReportsTheFirstSource) {
    preview->StartPreview(a, "catalogue");
    // Leaves A's id among the running downloads, which is what the next start comes upon.
    preview->StopPreview();
    Take();
    // Another object of the same pack counts as the same pack.
    const SamplePackRef sameA = MakePack("A");
    preview->StartPreview(sameA, "details");
    // No second "download A": the start finds the id already downloading and only raises Loading.
    EXPECT_EQ(Take(), (Journal{"A Loading"}));
    EXPECT_EQ(preview->GetPreviewStatus(*a), PreviewStatus::Loading);
    EXPECT_EQ(content.pending.size(), 1u);

    content.Finish("A", true);
    player.Loaded();
    Frame();
    // The event carries "catalogue" because that source was captured in the download's callback;
    // the waiting start's "details" is not kept.
    EXPECT_EQ(Take(), (Journal{"load A", "A Loading", "play", "A Playing", "preview_play A catalogue"}));
}

TEST_F(PreviewManagerTest, AFailedDownloadShowsOneToastAndStops) {
    preview->StartPreview(a, "catalogue");
    Take();
    content.Finish("A", false);
    // Stopped comes before the toast because FailPreview ends the preview first.
    EXPECT_EQ(
        Take(),
        (Journal{"A Stopped", "toast Failed to download preview for sample pack A title. Please try again"}));
    EXPECT_EQ(preview->GetPreviewStatus(*a), PreviewStatus::Stopped);
    Frames(2);
    EXPECT_TRUE(Take().empty());

    // The user can try again.
    preview->StartPreview(a, "catalogue");
    // A new download is asked for, as the end of the failed one removed the id from the running
    // set.
    EXPECT_EQ(Take(), (Journal{"A Loading", "download A"}));
}

TEST_F(PreviewManagerTest, MusicThePlayerCannotLoadStopsWithTheSameToastInsteadOfPlayingSilence) {
    preview->StartPreview(a, "catalogue");
    content.Finish("A", true);
    Take();
    // The failure is stored in the run and acted on only in the next frame.
    player.Loaded(false);
    Frame();
    EXPECT_EQ(
        Take(),
        (Journal{"A Stopped", "toast Failed to download preview for sample pack A title. Please try again"}));
    EXPECT_EQ(preview->GetPreviewStatus(*a), PreviewStatus::Stopped);
    EXPECT_EQ(executor->HeldJobCount(), 0u);
}

TEST_F(PreviewManagerTest, LosingFocusStopsThePreview) {
    engine->SetApplicationFocus(false);  // nothing previewed: nothing happens
    engine->SetApplicationFocus(true);
    EXPECT_TRUE(Take().empty());

    PlayA();
    engine->SetApplicationFocus(false);
    EXPECT_EQ(Take(), (Journal{"stop", "A Stopped"}));
    EXPECT_EQ(executor->HeldJobCount(), 0u);
    // 50 steps of 0.25 s make 12.5 s, past the 10 s at which the preview would have ended by
    // itself; no second "stop" may come.
    Frames(50, 0.25);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PreviewManagerTest, AListenerThatStopsThePreviewAsItStartsPlayingEndsItCleanly) {
    // Stops from inside the raise of Playing, while the routine is still in the middle of its
    // step.
    preview->PreviewStatusChanged.Subscribe([this](const SamplePack&, PreviewStatus status) {
        if (status == PreviewStatus::Playing) preview->StopPreview();
    });
    preview->StartPreview(a, "catalogue");
    content.Finish("A", true);
    player.Loaded();
    Frame();
    // There is no "preview_play" entry: after the raise current() is false, so the routine returns
    // before sending the event.
    EXPECT_EQ(Take(), (Journal{"A Loading", "download A", "load A", "A Loading", "play", "A Playing", "stop",
                               "A Stopped"}));
    Frames(50, 0.25);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(executor->HeldJobCount(), 0u);
}

TEST_F(PreviewManagerTest, WaitsFrameByFrameForTheSceneBeforeTakingItsCollaborators) {
    // The fixture's manager is ready already and does not ask again, so only the one made below
    // waits.
    sceneReady = false;
    int asked = 0;
    auto* late = engine::GameObject::Create("late")->AddComponent<PreviewManager>(
        PreviewManager::CollaboratorsProvider([&] {
            // Counts how often the manager asks; the check below, after further frames, wants
            // exactly one.
            ++asked;
            return PreviewManager::Collaborators{&content, &toasts, executor, &events, &player};
        }),
        [this] { return sceneReady; });
    Frames(3);
    EXPECT_FALSE(late->IsReady());
    late->StartPreview(a, "catalogue");
    EXPECT_TRUE(log.ContainsError("before the pad scene was ready"));
    EXPECT_EQ(late->GetPreviewStatus(*a), PreviewStatus::Stopped);

    sceneReady = true;
    Frame();
    EXPECT_TRUE(late->IsReady());
    Frames(3);
    EXPECT_EQ(asked, 1);
    late->StartPreview(a, "catalogue");
    EXPECT_EQ(content.pending.size(), 1u);
}

TEST_F(PreviewManagerTest, ByDefaultTheSceneIsReadyOnceThePadSceneIsInitialised) {
    // Read by the default readiness, as this manager is given none; it is set to false again at
    // the end so that later tests do not find the scene initialised.
    PadScene::PadSceneGraph::SetInitialized(false);
    auto* scenePreview = engine::GameObject::Create("scene preview")
                             ->AddComponent<PreviewManager>(PreviewManager::Collaborators{
                                 &content, &toasts, executor, &events, &player});
    Frames(2);
    EXPECT_FALSE(scenePreview->IsReady());
    PadScene::PadSceneGraph::SetInitialized(true);
    Frame();
    EXPECT_TRUE(scenePreview->IsReady());
    PadScene::PadSceneGraph::SetInitialized(false);
}

TEST_F(PreviewManagerTest, AMissingCollaboratorIsAClearErrorAndTheManagerStaysUnready) {
    // The null toast manager is the second to be checked, so the content manager passes and the
    // toast message is the one logged.
    auto* broken = engine::GameObject::Create("broken")->AddComponent<PreviewManager>(
        PreviewManager::Collaborators{&content, nullptr, executor, &events, &player}, [] { return true; });
    Frame();
    EXPECT_FALSE(broken->IsReady());
    EXPECT_TRUE(log.ContainsError("The preview needs the toast manager"));
}

TEST_F(PreviewManagerTest, ADownloadOrPlaybackOutlivingTheComponentIsHarmless) {
    PlayA();
    // Neither "stop" nor "A Stopped" is expected after this: the routine belongs to the executor's
    // job, lives on, and returns once its liveness observer says that the manager is gone.
    engine::GameObject::Destroy(&preview->gameObject());
    Frames(50, 0.25);  // the job's routine wakes after the duration and finds the manager gone
    EXPECT_TRUE(Take().empty());

    auto* second = engine::GameObject::Create("second")->AddComponent<PreviewManager>(
        PreviewManager::Collaborators{&content, &toasts, executor, &events, &player}, [] { return true; });
    Frame();
    second->StartPreview(b, "catalogue");
    engine::GameObject::Destroy(&second->gameObject());
    Frame();
    // Drops the "download B" entry, so what the check sees comes from the late callback alone.
    Take();
    // The callback still runs, but its liveness check returns before it touches the destroyed
    // manager.
    content.Finish("B", true);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace StompwellScripts::Audio::Preview
