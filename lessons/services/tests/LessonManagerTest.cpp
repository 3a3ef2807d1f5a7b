// The lesson manager over the real sample front, deck manager, clock, scheduler and job
// executor, on the manual clock at 60 frames per second: event order, judging, waits, scores,
// unlocking, Demo playback and deck steps.
#include "lessons/services/LessonManagerImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "pad/sample_manager/SampleModule.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "shell/rating/testing/CountingStatistics.h"

namespace StompwellScripts::Lessons {
namespace {

using Common::ScreenNavigationEnum;
using Content::Data::SampleState;
using Sample::SampleGroup;
using Sample::testing::Pad;
using Strings = std::vector<std::string>;

// Keeps both score maps in memory and logs each write by name, so a test can check that the last
// scores are written before the best. It stores a map as given, without clamping, so a corrected
// value found here was corrected by the manager.
struct MemoryScoreStorage final : LessonScoreStorage {
    ScoreMap best, last;
    Strings writes;
    ScoreMap ReadBestScores() override { return best; }
    void WriteBestScores(ScoreMap& scores) override {
        best = scores;
        writes.push_back("best");
    }
    ScoreMap ReadLastScores() override { return last; }
    void WriteLastScores(ScoreMap& scores) override {
        last = scores;
        writes.push_back("last");
    }
};

using ::Rating::testing::CountingStatistics;

class LessonManagerTest : public engine::testing::EngineTest, protected Sample::testing::SampleManagerFakes {
protected:
    Sample::testing::FakeNativeAudioManager audio;
    // Members are initialised in declaration order, so root has to stay above the components,
    // whose initialisers add them to it.
    engine::GameObject* root = engine::GameObject::Create("PadScene");
    Sample::DebounceSampleManager* front = root->AddComponent<Sample::DebounceSampleManager>();
    LessonTimerBehaviour* timer = root->AddComponent<LessonTimerBehaviour>();
    LessonStepSchedulerBehaviour* scheduler = root->AddComponent<LessonStepSchedulerBehaviour>();
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* jobs =
        root->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    Deck::DeckManager deck;
    MemoryScoreStorage storage;
    CountingStatistics statistics;
    FeatureDiscoveryManagerInMemory discovery;
    // Stays null until Build, so that a test can fill the storage before the manager reads it. The
    // two scheduler tests leave it null and drive the components directly.
    std::unique_ptr<LessonManagerImpl> manager;

    // Pack P: drums 0-3, leads 4-8 and 11, two interrupting basses 9 and 10, basses 12 and 13 on
    // deck B.
    std::vector<std::shared_ptr<PadSample>> pads;
    Strings seen;  // the manager's events
    std::vector<float> deviations;
    std::vector<LessonScoreResult> results;
    std::vector<bool> newCompletions;
    // The lesson MakeLesson built last. Index looks steps up here, so the step numbers in the
    // event log refer to this lesson, even while an earlier one is playing.
    std::shared_ptr<const Lesson> lesson;

    void SetUp() override {
        for (int i = 0; i < 14; ++i) {
            // Position 11 is a lead because it passes none of the earlier tests: it is not below
            // 4, not 9 or 10, and not above 11.
            const SampleGroup group = i < 4                           ? SampleGroup::Drums
                                      : (i == 9 || i == 10 || i > 11) ? SampleGroup::Bass
                                                                      : SampleGroup::Lead;
            // The name is a group letter plus the position, so the pad at 4 is m4 and the pad at
            // 12 is b12. The expected event and audio lists rely on these names.
            const std::string name = (group == SampleGroup::Drums  ? "d"
                                      : group == SampleGroup::Bass ? "b"
                                                                   : "m") +
                                     std::to_string(i);
            pads.push_back(Pad("P", name, group, i, i == 9 || i == 10));
        }
        packs.packs["P"] = {pads.begin(), pads.end()};
        packs.packs["Devevuz"] = {Pad("Devevuz", "dev0", SampleGroup::Drums, 0)};
        // The unlocking test counts on pack P having three lessons, which makes P3 its last.
        raws[1].LessonCount = 3;
        Sample::SampleModule::SetupDebounceSampleManager(front, &audio, &packs, &raws, &configs, &lastUsed,
                                                         &played, &amplitude, &events, &switches, "Devevuz");
        ASSERT_TRUE(front->SetCurrentSamplePackId("P", ScreenNavigationEnum::CatalogueScreen, false,
                                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog));
        scheduler->SetServices(front, &deck);
        Frame();
        // Drops what the set-up itself logged, so that a test can compare the whole journal with
        // just the entries its own actions cause.
        journal.clear();
    }

    void TearDown() override {
        // The manager holds raw pointers to components on root, so it has to go before root is
        // destroyed. A reset of a null manager, as after the scheduler tests, does nothing.
        manager.reset();
        engine::GameObject::Destroy(root);
        Frame();
    }

    PadSample* P(int position) const { return pads[static_cast<std::size_t>(position)].get(); }

    // Wires the manager to the fixture's components and fakes, then subscribes the event log. A
    // test may call it again to have changed storage read: the new manager is built before the old
    // one is released, and events already in seen are kept.
    void Build() {
        LessonManagerImpl::Collaborators s;
        s.sampleManager = front;
        s.deckManager = &deck;
        s.nativeAudioManager = &audio;
        s.eventManager = &events;
        s.amplitudeSender = &amplitude;
        s.scoreStorage = &storage;
        s.scheduler = scheduler;
        s.timer = timer;
        s.statistics = &statistics;
        s.jobExecutor = jobs;
        s.featureDiscovery = &discovery;
        s.samplePackManager = &packs;
        s.defaultSamplePackId = "Devevuz";
        manager = std::make_unique<LessonManagerImpl>(std::move(s));
        Record(*manager);
    }

    // Compares steps by pointer, not by time or content. -1 stands for no step, as in
    // "active:-1>0" for the first step or "melody:0>-1" when none follows; -2 marks a step that is
    // not in the current lesson.
    int Index(const StepPtr& step) const {
        if (!step || !lesson) return -1;
        for (std::size_t i = 0; i < lesson->LessonSteps.size(); ++i)
            if (lesson->LessonSteps[i] == step) return static_cast<int>(i);
        return -2;
    }

    // Turns each event into one string in a single list, so that a test checks the order across
    // different events as well as their arguments. The handlers capture the fixture, which
    // outlives the manager.
    void Record(LessonManager& m) {
        m.CurrentLessonChangedEvent.Subscribe(
            [this](auto l) { seen.push_back("changed:" + (l ? l->Id : "none")); });
        m.LessonStartedEvent.Subscribe(
            [this](auto, LessonMode mode) { seen.push_back("started:" + Mode(mode)); });
        m.LessonStoppedEvent.Subscribe([this](auto, LessonMode mode, float, bool finished) {
            seen.push_back("stopped:" + Mode(mode) + (finished ? ":finished" : ""));
        });
        m.LessonFinishedEvent.Subscribe([this](const LessonScoreResult& r, LessonMode mode, bool isNew) {
            char text[64];
            std::snprintf(text, sizeof text, "finished:%s:%.2f%s", Mode(mode).c_str(), r.CurrentScorePercent,
                          isNew ? ":new" : "");
            seen.push_back(text);
            results.push_back(r);
            newCompletions.push_back(isNew);
        });
        m.LessonPreviewPhaseChanged.Subscribe([this](auto, LessonPreviewPhase p) {
            seen.push_back("phase:" + std::to_string(static_cast<int>(p)));
        });
        m.FailedMultiInput.Subscribe([this](std::vector<PadSample*> missing) {
            std::string text = "failed";
            for (PadSample* s : missing) text += ":" + s->FileName();
            seen.push_back(text);
        });
        m.SuccessMultiInput.Subscribe([this] { seen.push_back("success"); });
        m.CurrentLessonStepCompleted.Subscribe([this] { seen.push_back("completed"); });
        m.NewLessonStepActive.Subscribe([this](StepPtr prev, StepPtr step) {
            seen.push_back("active:" + std::to_string(Index(prev)) + ">" + std::to_string(Index(step)));
        });
        // The deviation goes into its own list, since it is compared with a tolerance while the
        // strings are compared exactly. The rhythm handler drops its deviation, so the list has
        // one entry per melody event.
        m.MelodyStepCompleted.Subscribe([this](StepPtr step, StepPtr next, float deviation) {
            seen.push_back("melody:" + std::to_string(Index(step)) + ">" + std::to_string(Index(next)));
            deviations.push_back(deviation);
        });
        m.RhythmStepCompleted.Subscribe([this](StepPtr step, StepPtr next, float) {
            seen.push_back("rhythm:" + std::to_string(Index(step)) + ">" + std::to_string(Index(next)));
        });
        m.AllStepsPressed.Subscribe([this](bool all) { seen.push_back(all ? "all:true" : "all:false"); });
    }

    static std::string Mode(LessonMode mode) { return mode == LessonMode::Manual ? "manual" : "demo"; }

    // Steps as the pack parser lays them out; the duration is the last sound's end.
    std::shared_ptr<const Lesson> MakeLesson(std::vector<std::shared_ptr<LessonStep>> steps, int index = 0,
                                             const std::string& packId = "P") {
        // Grows to the latest end of any sound, whatever the order of steps. With one-second pads
        // at 0.5, 1.0 and 1.5 s the lesson lasts 2.5 s; without steps it stays 0.
        float duration = 0.0f;
        std::vector<PadSample*> active;
        for (const auto& step : steps)
            for (PadSample* s : step->GetSamples()) {
                duration = std::max(duration, step->GetTime() + s->Duration);
                // A pad used by several steps is listed once, at the place of its first use.
                if (std::find(active.begin(), active.end(), s) == active.end()) active.push_back(s);
            }
        // The index counts from zero and the lesson's id from one: pack P with index 0 appears in
        // events and scores as P1.
        lesson = std::make_shared<const Lesson>("L", duration, std::move(steps), active, packId, index);
        return lesson;
    }
    static std::shared_ptr<LessonStep> Step(float time, std::vector<PadSample*> samples) {
        return std::make_shared<LessonStep>(time, std::move(samples));
    }
    static std::shared_ptr<LessonStep> DeckStep(float time, Deck::Deck d) {
        return std::make_shared<LessonStepDeck>(time, d);
    }

    double Now() const { return engine->time().time; }
    // Runs whole frames until the clock reaches the end, so 0.5 s is 30 frames and a time between
    // frames is rounded up. The small tolerance keeps accumulated rounding from adding one frame
    // more.
    void RunFor(double seconds) {
        const double end = Now() + seconds;
        while (Now() < end - 1e-9) Frame();
    }
    // Plays the pads in the given order without running a frame, so they all fall at the same
    // clock time.
    void Press(std::initializer_list<int> positions) {
        for (int p : positions) front->PlaySample(*P(p));
    }
    // Hands over the events so far and empties the list, so the next comparison covers just what
    // happened in between.
    Strings Take() { return std::exchange(seen, {}); }
};

TEST_F(LessonManagerTest, OneStepManualLessonInOrder) {
    Build();
    manager->StartLesson(MakeLesson({Step(0.5f, {P(4)})}), ScreenNavigationEnum::LessonList, std::nullopt);
    EXPECT_EQ(Take(), (Strings{"changed:P1", "active:-1>0", "started:manual"}));
    EXPECT_EQ(journal, (Strings{"start_lesson:P:P1:LessonList", "amplitude:start_lesson:P:P1:LessonList"}));
    EXPECT_EQ(timer->GetTimerState(), LessonTimerState::WaitingForFirstInput);
    EXPECT_TRUE(manager->IsLessonPlaying());
    Frame();
    EXPECT_EQ(front->GetSampleState(*P(5)), SampleState::Deactivated) << "only the lesson's pads stay on";

    // A pad of another pack is an error and starts nothing.
    Sample::PadSample foreign(SampleGroup::Lead, "other", 4, 1.0f, false);
    front->PlaySample(foreign);
    // The wrong press does not start the clock, but it is counted: it is the one error input in
    // the result below.
    EXPECT_EQ(timer->GetTimerState(), LessonTimerState::WaitingForFirstInput);

    RunFor(0.3);
    Press({4});
    EXPECT_EQ(Take(), (Strings{"completed", "melody:0>-1", "all:true"}));
    // The step's own time of 0.5 s and the 0.3 s of waiting do not matter, because the first
    // correct press starts the clock and is judged as exactly on time.
    EXPECT_EQ(deviations, std::vector<float>{0.0f});
    EXPECT_EQ(timer->GetCurrentLessonTime(), 0.0f);
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::ManualLessonStep), DiscoveryState::Discovered);
    EXPECT_TRUE(manager->IsLessonFinishing());

    // The last sound lasts 1 s, and the result waits 1 s more.
    RunFor(1.95);
    EXPECT_TRUE(seen.empty());
    // The two runs bracket the 2 s wait: 1.95 s falls just short of it and 2.05 s is past it.
    RunFor(0.1);
    EXPECT_EQ(Take(), (Strings{"all:false", "stopped:manual:finished", "finished:manual:1.00:new"}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].PerfectInputs, 1);
    // The error from the foreign pad does not lower the score, which is still 1.00 for one perfect
    // input out of one.
    EXPECT_EQ(results[0].ErrorInputs, 1);
    EXPECT_EQ(results[0].MissingInputs, 0);
    EXPECT_EQ(results[0].NavigationOrigin, "LESSON_LIST_SCREEN");
    EXPECT_EQ(storage.writes, (Strings{"last", "best"}));
    EXPECT_EQ(manager->GetBestScore("P1"), 1.0f);
    EXPECT_EQ(statistics.games, 1);
    EXPECT_FALSE(manager->IsLessonPlaying());
    EXPECT_EQ(manager->GetCurrentLesson(), lesson) << "a stopped lesson stays loaded";

    // The pads come back once the result screen is up.
    RunFor(0.1);
    // The two checks bracket the release of the pads: about 0.1 s after the result they are still
    // off, and by about 0.3 s they are on again.
    EXPECT_EQ(front->GetSampleState(*P(5)), SampleState::Deactivated);
    RunFor(0.2);
    EXPECT_EQ(front->GetSampleState(*P(5)), SampleState::Activated);
}

TEST_F(LessonManagerTest, MultiStepManualLessonWithAMissingPadAndADeckStep) {
    Build();
    // A lead, then a drum with a lead, a deck switch half-way, and a bass of deck B.
    manager->StartLesson(MakeLesson({Step(0.0f, {P(4)}), Step(0.5f, {P(0), P(5)}),
                                     DeckStep(0.75f, Deck::Deck::DeckB), Step(1.0f, {P(12)})}),
                         ScreenNavigationEnum::LessonPad, LessonMode::Manual);
    EXPECT_TRUE(journal.empty()) << "a restart from the pad screen is no new start";
    Take();
    Press({4});
    EXPECT_EQ(Take(), (Strings{"completed", "melody:0>1", "active:0>1"}));

    RunFor(0.5);
    Press({0});
    // The step holds a drum and a lead, so its first pad raises both a melody and a rhythm event.
    // Each names the next step of its own kind: the bass step 3 for melody, past the deck step,
    // and none for rhythm.
    EXPECT_EQ(Take(), (Strings{"completed", "melody:1>3", "rhythm:1>-1", "active:1>2"}));
    // Another step's pads while the step waits for its second pad: errors, no advance.
    Press({4, 12});
    // Step 2 has already been announced as active, yet the current step remains step 1 while its
    // second pad is awaited.
    EXPECT_EQ(manager->GetCurrentLessonStep(), lesson->LessonSteps[1].get());
    RunFor(0.25);
    EXPECT_EQ(Take(), (Strings{"failed:m5", "active:2>3"})) << "the deck step passes at once";
    EXPECT_EQ(deck.GetCurrentDeck(), Deck::Deck::DeckB);
    EXPECT_EQ(deck.GetStatus(), Deck::Status::Idle);

    // 0.1 s late against the interval from the previous step that is not a deck step.
    RunFor(0.35);
    // The clock reads about 1.1 s and the previous press came at about 0.5 s, so 0.6 s have passed
    // where the steps are 0.5 s apart. This has to be asked before the press, which completes the
    // step being judged.
    const LessonInputScore judged = manager->ProcessInputScore(manager->GetCurrentLessonTime());
    Press({12});
    EXPECT_EQ(judged.Status, StepAccuracyStatus::Good);
    EXPECT_EQ(Take(), (Strings{"completed", "melody:3>-1", "all:true"}));
    EXPECT_NEAR(deviations.back(), 0.1f, 0.035f);
    EXPECT_FLOAT_EQ(deviations.back(), judged.Accuracy) << "the events' deviation is the judged one";

    RunFor(2.1);
    ASSERT_EQ(results.size(), 1u);
    // Perfect are the presses of 4 and 0, good is the late 12, missing is 5, and the errors are
    // the 4 and 12 pressed during the wait.
    EXPECT_EQ(results[0].PerfectInputs, 2);
    EXPECT_EQ(results[0].GoodInputs, 1);
    EXPECT_EQ(results[0].MissingInputs, 1);
    EXPECT_EQ(results[0].ErrorInputs, 2);

    // A stop within the wait for a step's other pads ends that wait.
    manager->StartLesson(lesson, ScreenNavigationEnum::LessonPad, std::nullopt);
    Press({4});
    RunFor(0.5);
    Press({0});
    manager->StopLesson(false);
    // Longer than the 0.25 s within which the missing pad was reported in the first run, so a wait
    // that was still alive would show up as a "failed" event.
    RunFor(0.3);
    for (const std::string& e : Take()) EXPECT_NE(e.rfind("failed", 0), 0u) << e;
    EXPECT_EQ(front->GetSampleState(*P(6)), SampleState::Activated)
        << "an unfinished stop frees the pads at once";
}

TEST_F(LessonManagerTest, BestAndLastScoresCompletionAndTheResultScreenWait) {
    Build();
    // One step of ten pads: pressing k of them scores k / 10.
    MakeLesson({Step(0.0f, {P(0), P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8), P(11)})});
    const int allPads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11};
    struct Run {
        int pressed;
        float best, last;
        bool isNew;
    };
    // 0.6 is the first score to reach 0.51 and so the one new completion. 0.7 raises the best
    // score of a lesson that is already complete, and 0.5 replaces the last score while the best
    // stays at 0.7.
    const Run runs[] = {
        {4, 0.4f, 0.4f, false}, {6, 0.6f, 0.6f, true}, {7, 0.7f, 0.7f, false}, {5, 0.7f, 0.5f, false}};
    for (const Run& run : runs) {
        manager->StartLesson(lesson, ScreenNavigationEnum::LessonPad, std::nullopt);
        for (int i = 0; i < run.pressed; ++i) front->PlaySample(*P(allPads[i]));
        RunFor(2.5);
        ASSERT_FALSE(results.empty());
        EXPECT_NEAR(results.back().CurrentScorePercent, run.last, 1e-5f) << run.pressed;
        EXPECT_NEAR(results.back().BestScorePercent, run.best, 1e-5f) << run.pressed;
        EXPECT_EQ(newCompletions.back(), run.isNew) << run.pressed;
        EXPECT_NEAR(storage.last.at("P1"), run.last, 1e-5f);
        EXPECT_NEAR(storage.best.at("P1"), run.best, 1e-5f);
    }
    EXPECT_EQ(statistics.games, 2) << "only the runs of at least 0.51";
    // The last run pressed five of the ten pads, and each pad left out counts as one missing
    // input.
    EXPECT_EQ(results.back().MissingInputs, 5);

    // Another lesson started while the finished one waits for its result screen keeps its own
    // pads.
    manager->StartLesson(lesson, ScreenNavigationEnum::LessonPad, std::nullopt);
    Press({0});
    RunFor(2.1);
    // After 2.1 s the first lesson has delivered its result but not yet released its pads.
    // Starting the next lesson in this gap must neither add a result nor let the pending release
    // switch on pads the new lesson keeps off.
    const size_t finishedRuns = results.size();
    manager->StartLesson(MakeLesson({Step(0.0f, {P(4)})}), ScreenNavigationEnum::LessonPad, std::nullopt);
    EXPECT_EQ(results.size(), finishedRuns);
    RunFor(0.5);
    EXPECT_EQ(front->GetSampleState(*P(6)), SampleState::Deactivated);
}

TEST_F(LessonManagerTest, UnlockingCompletionAndStoredScoresOutOfRange) {
    storage.best = {{"P1", 1.7f}, {"P2", 0.3f}};
    storage.last = {{"P1", -0.5f}};
    Build();
    EXPECT_EQ(storage.writes, (Strings{"last", "best"})) << "corrected at creation";
    EXPECT_EQ(manager->GetBestScore("P1"), 1.0f);
    EXPECT_EQ(storage.last.at("P1"), 0.0f);

    // Each call replaces the fixture's lesson; just the index matters here, as it decides which
    // lesson's score is looked up.
    auto lessonOf = [this](int index) { return MakeLesson({Step(0.0f, {P(4)})}, index); };
    struct Case {
        float bestOfFirst;
        bool secondUnlocked;
        int latestPlayable;
    };
    // Exactly 0.51 completes the first lesson but does not unlock the second.
    for (const Case& c : {Case{0.5f, false, 0}, Case{0.51f, false, 1}, Case{0.52f, true, 1}}) {
        // Scores are read when a manager is created, so each case needs a fresh one after the
        // storage has changed.
        storage.best = {{"P1", c.bestOfFirst}};
        Build();
        EXPECT_TRUE(manager->IsLessonUnlocked(*lessonOf(0)));
        EXPECT_EQ(manager->IsLessonUnlocked(*lessonOf(1)), c.secondUnlocked) << c.bestOfFirst;
        EXPECT_EQ(manager->IsLessonComplete("P1"), c.bestOfFirst >= 0.51f) << c.bestOfFirst;
        // The value is a zero-based lesson index, or -1 when there is none to offer. At 0.5 it is
        // still the first lesson; at 0.51 it moves to the second, even though that lesson is not
        // unlocked until the score exceeds 0.51.
        EXPECT_EQ(manager->GetLatestPlayableLesson("P"), c.latestPlayable) << c.bestOfFirst;
        EXPECT_FALSE(manager->IsSamplePackComplete("P"));
    }
    manager->AdminUnlockAllLessons();
    EXPECT_TRUE(manager->IsLessonUnlocked(*lessonOf(2)));
    EXPECT_EQ(manager->GetLatestPlayableLesson("P"), -1);
    manager->AdminLockAllLessons();
    // Locking again takes back what the admin unlock gave: the third lesson has no score before it
    // that would unlock it.
    EXPECT_FALSE(manager->IsLessonUnlocked(*lessonOf(2)));

    // Only the pack's last lesson makes it complete.
    storage.best = {{"P3", 0.51f}};
    Build();
    EXPECT_TRUE(manager->IsSamplePackComplete("P"));
    EXPECT_EQ(manager->GetLatestPlayableLesson("P"), -1);

    // A lesson without steps is refused and nothing is loaded.
    manager->StartLesson(MakeLesson({}), ScreenNavigationEnum::LessonPad, std::nullopt);
    EXPECT_TRUE(log.ContainsError("has no steps"));
    // The manager was built afresh just above, so no earlier lesson could be left loaded here.
    EXPECT_EQ(manager->GetCurrentLesson(), nullptr);
}

TEST_F(LessonManagerTest, DemoPlaysTheStepsAtTheirTimesAndSwitchesTheDeck) {
    Build();
    std::vector<std::pair<std::string, double>> asked;
    front->PadSampleAskedToPlayEvent.Subscribe(
        [&](PadSample* s) { asked.emplace_back(s->FileName(), Now()); });
    std::vector<std::pair<Deck::Status, double>> statuses;
    deck.StatusChanged.Subscribe([&](Deck::Status s) { statuses.emplace_back(s, Now()); });

    // The second step holds two interrupting basses: the front plays one, the step completes.
    manager->StartLesson(MakeLesson({Step(0.5f, {P(4)}), Step(1.0f, {P(9), P(10)}),
                                     DeckStep(1.25f, Deck::Deck::DeckB), Step(1.5f, {P(12)})}),
                         ScreenNavigationEnum::LessonList, LessonMode::Demo);
    // No frame has run since the start, so this is the moment from which the step times are
    // measured.
    const double start = Now();
    EXPECT_EQ(Take(), (Strings{"changed:P1", "active:-1>0", "started:demo", "phase:2"}));
    audio.calls.clear();
    RunFor(1.6);
    EXPECT_EQ(Take(), (Strings{"completed", "melody:0>1", "active:0>1", "completed", "melody:1>3",
                               "active:1>2", "active:2>3", "completed", "melody:3>-1", "all:true"}));
    const std::pair<std::string, double> expected[] = {{"m4", 0.5}, {"b9", 1.0}, {"b10", 1.0}, {"b12", 1.5}};
    ASSERT_EQ(asked.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(asked[i].first, expected[i].first);
        EXPECT_GE(asked[i].second - start, expected[i].second - 1e-6) << expected[i].first;
        EXPECT_LT(asked[i].second - start, expected[i].second + 1.0 / 60.0) << expected[i].first;
    }
    // All four pads were asked for, but b10 came in the same frame as b9, and the front played
    // just the first of the two interrupting basses. The step completes all the same.
    EXPECT_EQ(audio.calls, (Strings{"play:m4", "play:b9", "play:b12"}))
        << "the front kept its same-frame rule";
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].first, Deck::Status::Highlighted);
    EXPECT_NEAR(statuses[0].second - start, 1.0, 1.0 / 60.0) << "from the step before the deck step";
    EXPECT_EQ(statuses[1].first, Deck::Status::Idle);
    EXPECT_NEAR(statuses[1].second - start, 1.25, 1.0 / 60.0);
    EXPECT_EQ(deck.GetCurrentDeck(), Deck::Deck::DeckB);

    // The clock started with the first sample: the Demo ends as it passes the duration (2.5 s).
    RunFor(2.5 - (Now() - start - 0.5) - 0.05);
    // About 1.6 s after the start, a clock that began at 0.5 s reads 1.1 s. The further 1.35 s
    // bring it to about 2.45 s, just short of the duration.
    EXPECT_TRUE(seen.empty());
    RunFor(0.1);
    EXPECT_EQ(Take(), (Strings{"phase:0", "all:false", "stopped:demo:finished", "finished:demo:0.00"}));
    EXPECT_TRUE(storage.writes.empty()) << "a Demo stores nothing";
}

TEST_F(LessonManagerTest, DefaultPackDemoZoomsOutFirstAndBackInAtItsEnd) {
    Build();
    // The lesson's pack id decides the zoom, not its pads: the pad here still belongs to pack P.
    // The demo does not start until the zoom is over, between 0.2 and 0.3 s later.
    manager->StartLesson(MakeLesson({Step(0.0f, {P(4)})}, 0, "Devevuz"), ScreenNavigationEnum::LessonList,
                         LessonMode::Demo);
    EXPECT_EQ(Take(), (Strings{"changed:Devevuz1", "active:-1>0", "phase:1"}));
    RunFor(0.2);
    EXPECT_TRUE(seen.empty());
    RunFor(0.1);
    EXPECT_EQ(Take(), (Strings{"started:demo", "phase:2", "completed", "melody:0>-1", "all:true"}));
    RunFor(1.1);
    // Zooming in starts with the stop; the pad screen ignores a Demo's result.
    EXPECT_EQ(Take(), (Strings{"phase:3", "finished:demo:0.00"}));
    RunFor(0.3);
    EXPECT_EQ(Take(), (Strings{"phase:0", "all:false", "stopped:demo:finished"}));
}

TEST_F(LessonManagerTest, SchedulerPlaysSameTimeStepsAFrameApartAndANewScheduleReplacesTheOld) {
    std::vector<std::pair<std::string, std::uint64_t>> asked;
    front->PadSampleAskedToPlayEvent.Subscribe(
        [&](PadSample* s) { asked.emplace_back(s->FileName(), engine->time().frameCount); });
    scheduler->Schedule({Step(0.5f, {P(4)}), Step(0.6f, {P(5)})});
    RunFor(0.2);
    scheduler->Schedule({Step(0.1f, {P(6)}), Step(0.1f, {P(7)})});
    // Long enough to pass 0.5 and 0.6 s, the times of the first schedule, so m4 or m5 would be
    // heard if the second call had merely added to it.
    RunFor(1.0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, "m6");
    EXPECT_EQ(asked[1].first, "m7");
    EXPECT_EQ(asked[1].second, asked[0].second + 1);
    EXPECT_FALSE(scheduler->IsPlaying());
}

// Steps due between frames are played in the first frame at or after their time, as before, and
// their sounds are asked for with what keeps the steps' intervals: each starts at its step's time
// plus one 60 Hz frame, from the playback's start. Pads of one step start together.
TEST_F(LessonManagerTest, SchedulerStartsEachSoundAtItsStepsTimePlusOneFrame) {
    // Most of these times fall between frames: 0.137 s is due in frame 9, at 0.15 s, while its
    // sound is to start at about 0.1537 s. Both 0.29 and 0.3 s come due in frame 18, so with steps
    // played a frame apart the second is asked for in frame 19, right at the upper bound checked
    // below.
    const std::vector<float> times = {0.0f, 0.137f, 0.29f, 0.3f, 0.555f, 1.001f};
    std::vector<std::shared_ptr<LessonStep>> steps;
    for (std::size_t i = 0; i < times.size(); ++i) steps.push_back(Step(times[i], {P(static_cast<int>(i))}));
    steps.push_back(Step(1.2f, {P(6), P(7)}));
    std::vector<double> askedAt;
    front->PadSampleAskedToPlayEvent.Subscribe([&](PadSample*) { askedAt.push_back(engine->time().time); });
    audio.dueStarts.clear();
    const double start = engine->time().time;
    scheduler->Schedule(steps);
    RunFor(1.5);
    // Six steps of one pad and one step of two pads give eight starts.
    ASSERT_EQ(audio.dueStarts.size(), 8u);
    for (std::size_t i = 0; i < audio.dueStarts.size(); ++i) {
        // Starts 6 and 7 both belong to the last step, so the index is capped at 6.
        const double stepTime = steps[std::min<std::size_t>(i, 6)]->GetTime();
        SCOPED_TRACE(audio.dueStarts[i].first);
        EXPECT_GE(askedAt[i] - start, stepTime - 1e-6);
        EXPECT_LE(askedAt[i] - start, stepTime + 1.0 / 60.0 + 1e-6);
        EXPECT_NEAR(audio.dueStarts[i].second - start, stepTime + 1.0 / 60.0, 1e-4);
    }
    // Compared exactly, not within a tolerance, since the two pads of a step have to share one
    // start time.
    EXPECT_EQ(audio.dueStarts[6].second, audio.dueStarts[7].second);
}

}  // namespace
}  // namespace StompwellScripts::Lessons
