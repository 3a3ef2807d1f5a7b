// Statistics over best scores and finished lessons, and the trophies unlocked from them: figures,
// stored files across a restart, damaged files, the unlock pass, the popup queue and the seen flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/testing/TestFolders.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "lessons/progression/LessonCompletionTracking.h"
#include "lessons/progression/Statistics.h"
#include "lessons/progression/Trophies.h"
#include "pad/sample_manager/SampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "pad/scene/tests/RecordingScreenManager.h"

namespace StompwellScripts::Lessons {
namespace {

using engine::io::File;
using Nav = Common::ScreenNavigationEnum;

Content::Data::Raw::SamplePackRaw Pack(const std::string& id, int lessons) {
    auto raw = Sample::testing::RawPack(id);
    raw.LessonCount = lessons;
    return raw;
}

// The two packs have 3 + 2 = 5 lessons, and the expected totals below rest on that. Lesson indexes
// start at 0 but the ids used as best score keys start at 1, so index 1 of P is "P2".
class ProgressionTest : public ::testing::Test, protected Sample::testing::SampleManagerFakes {
protected:
    engine::testing::TestFolders folders;
    Sample::testing::FakeNativeAudioManager audio;
    testing::FakeLessonManager lessons;
    std::unique_ptr<Sample::SampleManager> samples;

    ProgressionTest() : SampleManagerFakes({Pack("Devevuz", 3), Pack("P", 2)}) {
        samples = std::make_unique<Sample::SampleManager>(&audio, &packs, raws, &configs, &lastUsed, &played,
                                                          &amplitude, &events, &switches, "Devevuz");
    }

    std::shared_ptr<const Lesson> LessonOf(const std::string& pack, int index) {
        return std::make_shared<Lesson>("L", 4.0f, std::vector<std::shared_ptr<LessonStep>>{},
                                        std::vector<PadSample*>{}, pack, index);
    }
    // Takes the counts from perfect down to miss, while LessonScoreResult takes miss first and
    // perfect last. The best score also serves as the score of the run.
    LessonScoreResult Result(const std::string& pack, int index, float best, int perfect = 0, int good = 0,
                             int early = 0, int late = 0, int miss = 0) {
        return LessonScoreResult(LessonOf(pack, index), "FreePad", best, best, miss, 0, early, late, good,
                                 perfect);
    }
};

TEST_F(ProgressionTest, FiguresComeFromTheBestScoresAtTheirBounds) {
    // Each row gives three best scores and the figures they must lead to. In the fourth row 0.996
    // earns platinum and 0.994 gold, at three stars each, so six stars. In the last row 0.75 earns
    // silver with two stars and 0.9 gold with three, so five.
    struct Case {
        float devevuzLast, p1, p2;
        int stars, bronze, silver, gold, platinum, finished;
    };
    // Devevuz's last lesson is its third; P has two.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0, 0},
        {0.51f, 0.0f, 0.0f, 1, 1, 0, 0, 0, 0},  // complete at 0.51, but not finished
        {0.52f, 0.0f, 0.0f, 1, 1, 0, 0, 0, 1},
        {0.0f, 0.996f, 0.994f, 6, 0, 0, 1, 1, 1},
        {0.0f, 0.75f, 0.9f, 5, 0, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        lessons.bestScores = {{"Devevuz3", c.devevuzLast}, {"P1", c.p1}, {"P2", c.p2}};
        // Storage and manager are built anew for each row, after the scores are set, so no figure
        // is carried over from the row before.
        StatisticsStorageImpl storage;
        StatisticsManagerImpl stats(lessons, storage, *samples);
        SCOPED_TRACE(std::to_string(c.devevuzLast) + " " + std::to_string(c.p1) + " " + std::to_string(c.p2));
        // Five lessons at three stars each.
        EXPECT_EQ(stats.GetTotalStars(), 15);
        EXPECT_EQ(stats.GetTotalSamplePacks(), 2);
        EXPECT_EQ(stats.GetTotalStarsUnlocked(), c.stars);
        EXPECT_EQ(stats.GetTotalBronzeVinyl(), c.bronze);
        EXPECT_EQ(stats.GetTotalSilverVinyl(), c.silver);
        EXPECT_EQ(stats.GetTotalGoldVinyl(), c.gold);
        EXPECT_EQ(stats.GetTotalPlatinumVinyl(), c.platinum);
        // A pack counts as finished on its last lesson alone: the third row has no score for the
        // first two lessons of Devevuz and still expects one finished pack.
        EXPECT_EQ(stats.GetSamplePackFinished(), c.finished);
        // Each succeeded lesson holds exactly one vinyl, that of its highest tier, so the four
        // vinyl counts add up to the succeeded lessons.
        EXPECT_EQ(stats.GetTotalLessonSucceed(), c.bronze + c.silver + c.gold + c.platinum);
        // No input has been recorded at this point. The percentages must then be 0, not the result
        // of dividing by a zero total.
        EXPECT_EQ(stats.GetPerfectPercent(), 0.0f);
        EXPECT_EQ(stats.GetMissPercent(), 0.0f);
    }
}

TEST_F(ProgressionTest, ManualResultsAddUpAndComeBackAfterARestart) {
    int updates = 0;
    {
        StatisticsStorageImpl storage;
        StatisticsManagerImpl stats(lessons, storage, *samples);
        // A fresh start writes its zero totals at once, in the stored member order.
        EXPECT_EQ(File::ReadAllText(StatisticsStorageImpl::FilePath()).value_or(""),
                  R"({"totalMiss":0,"totalEarly":0,"totalLate":0,"totalGood":0,"totalPerfect":0})");
        // Subscribed after construction, so the counter sees only updates caused by the lessons
        // finished below.
        stats.OnStatisticsUpdate.Subscribe([&] { ++updates; });

        // A demo run with the same figures must change nothing: no update is raised and no stars
        // are gained.
        lessons.Finish(Result("P", 0, 0.996f, 6, 2, 1, 0, 1), LessonMode::Demo);
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(stats.GetTotalStarsUnlocked(), 0);

        lessons.Finish(Result("P", 0, 0.996f, 6, 2, 1, 0, 1));
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(stats.GetTotalStarsUnlocked(), 3);
        // The inputs are 6 + 2 + 1 + 0 + 1 = 10, so six perfect ones give 0.6. The percentages are
        // fractions from 0 to 1. Early and late get different counts, so swapping the two would
        // show.
        EXPECT_FLOAT_EQ(stats.GetPerfectPercent(), 0.6f);
        EXPECT_FLOAT_EQ(stats.GetGoodPercent(), 0.2f);
        EXPECT_FLOAT_EQ(stats.GetEarlyPercent(), 0.1f);
        EXPECT_FLOAT_EQ(stats.GetMissPercent(), 0.1f);
        EXPECT_FLOAT_EQ(stats.GetLatePercent(), 0.0f);
    }
    EXPECT_EQ(File::ReadAllText(StatisticsStorageImpl::FilePath()).value_or(""),
              R"({"totalMiss":1,"totalEarly":1,"totalLate":0,"totalGood":2,"totalPerfect":6})");
    // A second pair of objects plays the restart. The percentages come back from the five stored
    // totals. Stars and vinyls are not in that file; they are worked out again from the best
    // scores kept by the lesson manager, which outlives the inner block.
    StatisticsStorageImpl storage;
    StatisticsManagerImpl stats(lessons, storage, *samples);
    EXPECT_FLOAT_EQ(stats.GetPerfectPercent(), 0.6f);
    EXPECT_EQ(stats.GetTotalStarsUnlocked(), 3);
    EXPECT_EQ(stats.GetTotalPlatinumVinyl(), 1);
}

TEST_F(ProgressionTest, DamagedStoredFilesAreSetAsideAndReplacedByFreshRecords) {
    // Text that is not JSON, a negative count, an array in place of an object, and a string in
    // place of a number. The second and fourth are valid JSON, so parsing alone would not reject
    // them.
    const std::string bad[] = {"not json", R"({"totalMiss":-4})", R"([1,2])", R"({"totalMiss":"x"})"};
    for (const std::string& text : bad) {
        // The folder may be missing in the first round and is there in later ones, so either a
        // successful creation or an existing folder will do.
        ASSERT_TRUE(File::CreateDirectory(StatisticsStorageImpl::FileDirectory()) ||
                    File::DirectoryExists(StatisticsStorageImpl::FileDirectory()));
        ASSERT_TRUE(File::WriteAtomic(StatisticsStorageImpl::FilePath(), text));
        engine::LogCapture log;
        StatisticsStorageImpl storage;
        StatisticsManagerImpl stats(lessons, storage, *samples);
        EXPECT_TRUE(log.ContainsError("damaged")) << text;
        EXPECT_EQ(stats.GetMissPercent(), 0.0f);
        // The statistics manager writes its zero totals on a fresh start, so the path must hold
        // new content by now and not the damaged text.
        EXPECT_NE(File::ReadAllText(StatisticsStorageImpl::FilePath()).value_or(""), text);
    }
    // A tier that forms no trophy with its kind (Score has no Platinum) counts as damaged too.
    ASSERT_TRUE(
        File::WriteAtomic(TrophyStorageImpl::FilePath(),
                          R"({"bestUnlockedTrophy":{"Lessons":1,"Score":8},"HasUserSeenChange":false})"));
    engine::LogCapture log;
    TrophyStorageImpl storage;
    EXPECT_TRUE(log.ContainsError("damaged"));
    // The Lessons entry was valid by itself, yet it is dropped too: one bad entry discards the
    // whole record. The seen flag shows the same, stored as false but read back as true, its value
    // in a fresh record.
    EXPECT_EQ(storage.ReadTrophyData().bestUnlockedTrophy.at(TrophyTypeEnum::Lessons),
              TrophyRarenessEnum::None);
    EXPECT_TRUE(storage.ReadTrophyData().hasUserSeenChange);
    // Unlike the statistics, a fresh trophy record is not written at once, so the path stays empty
    // after the damaged file is moved away.
    EXPECT_FALSE(File::Exists(TrophyStorageImpl::FilePath()));
}

// A read that fails says nothing of what is stored: the file is neither set aside nor written over.
TEST_F(ProgressionTest, AStoredFileThatCannotBeReadIsLeftAsItIs) {
    // Pairs a stored file with an action that opens its storage and then tries to save, so one
    // loop checks the same rule on the three storages.
    struct Case {
        std::string path;
        std::function<void()> openAndSave;
    };
    const Case cases[] = {
        {StatisticsStorageImpl::FilePath(),
         [] { StatisticsStorageImpl().WriteStatistics(StatisticsData(1, 2, 3, 4, 5)); }},
        {TrophyStorageImpl::FilePath(), [] { TrophyStorageImpl().WriteTrophyData({}); }},
        {PackCompletionTrackingStorageFile("_t").FilePath(),
         [] { PackCompletionTrackingStorageFile("_t").AddSamplePack("A"); }},
    };
    for (const auto& c : cases) {
        // The link needs its parent folder, which no storage may have created yet. Folders that
        // already exist are not an error for this call.
        std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
        // Reading /proc/self/mem from its start fails with an I/O error, even for root.
        std::filesystem::create_symlink("/proc/self/mem", c.path);
        engine::LogCapture log;
        c.openAndSave();
        EXPECT_TRUE(log.ContainsError("cannot be read")) << c.path;
        // The save must have been dropped. Had a new file been moved over the path, a regular file
        // would now stand where the link was.
        EXPECT_TRUE(std::filesystem::is_symlink(c.path)) << c.path;
        EXPECT_FALSE(File::Exists(c.path + ".damaged")) << c.path;
    }
}

TEST(TrophyTest, ValuesNamesAndTheTwoTables) {
    EXPECT_EQ(Trophy(TrophyEnum::ScoreGold).GetAssetName(), "scores_gold");
    EXPECT_EQ(Trophy(TrophyEnum::SamplePacksSuperPlatinum).GetAssetName(), "sample_packs_super_platinum");
    EXPECT_EQ(Trophy(TrophyTypeEnum::Lessons, TrophyRarenessEnum::Gold).GetTrophyEnum(),
              TrophyEnum::LessonsGold);
    // Gold is the last tier of Score. The end of a chain appears in two forms: an empty optional
    // from NextTrophy and None from NextTrophyEnum.
    EXPECT_EQ(Trophy(TrophyEnum::ScoreGold).NextTrophy(), std::nullopt);
    EXPECT_EQ(Trophy(TrophyEnum::LessonsMegaPlatinum).NextTrophyEnum(), TrophyEnum::None);
    EXPECT_EQ(Trophy(TrophyEnum::StarsGold).NextTrophyEnum(), TrophyEnum::StarsPlatinum);
    // The exception is caught by hand because its message and parameter name are checked too,
    // which EXPECT_THROW does not do. ADD_FAILURE is reached only if the constructor accepts the
    // pair.
    try {
        Trophy(TrophyTypeEnum::Score, TrophyRarenessEnum::Platinum);
        ADD_FAILURE() << "no throw";
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(),
                     "the composite trophyEnum value is false, check TrophyType and TrophyRareness Enum");
        EXPECT_EQ(e.ParamName(), "TrophyEnum");
    }

    TrophyRepositoryImpl repository(nullptr);
    const auto all = repository.GetAllTrophyData();
    ASSERT_EQ(all.size(), 19u);
    EXPECT_EQ(all.front().trophy.GetTrophyEnum(), TrophyEnum::LessonsBronze);
    EXPECT_EQ(repository.GetTrophyData(TrophyEnum::StarsSuperPlatinum).quantityToUnlock, 1000);
    EXPECT_STREQ(repository.GetTrophyData(TrophyEnum::LessonsMegaPlatinum).title.c_str(),
                 "trophy_screen_trophy_lesson_title_completed");
    EXPECT_STREQ(repository.GetTrophyData(TrophyEnum::LessonsPlatinum).subtitle.c_str(),
                 "trophy_screen_lesson_trophy_subtitle");
    // None marks the absence of a trophy and has no entry in the table, so looking it up throws.
    EXPECT_THROW(repository.GetTrophyData(TrophyEnum::None), std::out_of_range);

    // The debug state replaces the real quantities with 1, 2, 3 and so on along each kind's chain,
    // which brings each tier within reach after a few lessons.
    repository.AdminSetTrophyDebugState(true);
    for (TrophyTypeEnum kind : TrophyUtils::AllTypes()) {
        int n = 0;
        // Walks one kind from its first tier until NextTrophy returns empty. The counter restarts
        // for each kind, so a tier missing from the chain or out of order breaks the match.
        for (std::optional<Trophy> t = Trophy(TrophyUtils::GetFirstTrophy(kind)); t; t = t->NextTrophy())
            EXPECT_EQ(repository.GetTrophyData(*t).quantityToUnlock, ++n) << t->GetAssetName();
        EXPECT_EQ(Trophy(TrophyUtils::GetRarestTrophy(kind)).GetTrophyRareness(),
                  TrophyUtils::RarestTrophy(kind));
    }
}

// The objects are held by pointer so that a test can replace them before Build. Their order
// matters: the statistics manager refers to its storage, and the trophy manager gets raw pointers
// to the members above it.
class TrophyManagerTest : public ProgressionTest {
protected:
    PadScene::testing::RecordingScreenManager screens;
    TrophyRepositoryImpl repository{nullptr};
    std::unique_ptr<StatisticsStorageImpl> statisticsStorage = std::make_unique<StatisticsStorageImpl>();
    std::unique_ptr<StatisticsManagerImpl> stats =
        std::make_unique<StatisticsManagerImpl>(lessons, *statisticsStorage, *samples);
    std::unique_ptr<TrophyStorageImpl> storage = std::make_unique<TrophyStorageImpl>();
    std::unique_ptr<TrophyManagerImpl> trophies;
    std::vector<std::string> unlocked;
    int seenChanges = 0;

    // Kept out of the constructor so that a test can first prepare scores and stored trophies. The
    // subscriptions come after construction, so unlocks made while the manager is being created do
    // not appear in unlocked or seenChanges.
    void Build() {
        trophies = std::make_unique<TrophyManagerImpl>(stats.get(), &screens, storage.get(), &repository);
        trophies->OnNewTrophyUnlocked.Subscribe(
            [this](const TrophyData& d) { unlocked.push_back(d.trophy.GetAssetName()); });
        trophies->OnUserSeenChange.Subscribe([this] { ++seenChanges; });
    }
    // Plays the closing of a screen, the signal on which the popup queue moves on.
    void Hidden(Nav screen) {
        screens.visibility.Raise(Screen::ScreenVisibilityData(Nav::None, Nav::LessonResult, screen,
                                                              Screen::ScreenBehaviour::Visibility::Hidden));
    }
};

TEST_F(TrophyManagerTest, AFirstLessonUnlocksNothingAndAFinishedPackUnlocksItsBronze) {
    Build();
    lessons.Finish(Result("Devevuz", 0, 0.996f));
    EXPECT_TRUE(unlocked.empty());
    EXPECT_FALSE(File::Exists(TrophyStorageImpl::FilePath()));  // nothing written before an unlock

    lessons.Finish(Result("P", 1, 0.8f));  // P's last lesson: a finished pack
    EXPECT_EQ(unlocked, (std::vector<std::string>{"sample_packs_bronze"}));
    // The unlock turns the seen flag from true to false and raises the event once.
    EXPECT_EQ(seenChanges, 1);
    EXPECT_FALSE(trophies->HasUserSeenChange());
    EXPECT_TRUE(trophies->isTrophyUnlocked(Trophy(TrophyEnum::SamplePacksBronze)));
    EXPECT_FALSE(trophies->isTrophyUnlocked(Trophy(TrophyEnum::SamplePacksSilver)));
    EXPECT_EQ(
        File::ReadAllText(TrophyStorageImpl::FilePath()).value_or(""),
        R"({"bestUnlockedTrophy":{"Lessons":0,"Stars":0,"SamplePacks":1,"Score":0},"HasUserSeenChange":false})");

    // Only the first call changes the flag, so the count goes from 1 to 2 and the second call
    // raises nothing. A newly created storage then confirms that the change reached the file.
    trophies->NotifyThatUserSeenChange();
    trophies->NotifyThatUserSeenChange();
    EXPECT_EQ(seenChanges, 2);
    EXPECT_TRUE(TrophyStorageImpl().ReadTrophyData().hasUserSeenChange);
}

TEST_F(TrophyManagerTest, SeveralTiersUnlockInOnePassInRisingOrderAndPopupsFollowOneAnother) {
    // 52 succeeded lessons at once, in a catalogue of one pack.
    stats.reset();
    raws = {Pack("Big", 52)};
    samples = std::make_unique<Sample::SampleManager>(&audio, &packs, raws, &configs, &lastUsed, &played,
                                                      &amplitude, &events, &switches, "Big");
    // The statistics manager holds on to the sample manager it is given, so it is rebuilt after
    // the catalogue has been swapped.
    stats = std::make_unique<StatisticsManagerImpl>(lessons, *statisticsStorage, *samples);
    Build();
    // The scores are put straight into the map. The single Finish that follows makes all 52
    // lessons count in one pass, and index 51 is the last lesson, so the pack is finished as well.
    for (int i = 0; i < 52; ++i) lessons.bestScores[Lesson::GenerateLessonId("Big", i)] = 0.6f;
    lessons.Finish(Result("Big", 51, 0.6f));
    // Kinds are passed in the order Stars, SamplePacks, Lessons, and within a kind the tiers rise.
    // Skipped tiers are reported too: 52 lessons unlock bronze, silver and gold on the way to
    // platinum.
    const std::vector<TrophyEnum> order = {TrophyEnum::StarsBronze,       TrophyEnum::StarsSilver,
                                           TrophyEnum::SamplePacksBronze, TrophyEnum::LessonsBronze,
                                           TrophyEnum::LessonsSilver,     TrophyEnum::LessonsGold,
                                           TrophyEnum::LessonsPlatinum};
    std::vector<std::string> names;
    for (TrophyEnum t : order) names.push_back(Trophy(t).GetAssetName());
    EXPECT_EQ(unlocked, names);
    ASSERT_EQ(trophies->PendingPopups().size(), order.size());

    bool finished = false;
    trophies->DisplayPopupIsNecessary([&] { finished = true; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Must stop the test on failure, as the next check reads calls[i]. One popup is open at a
        // time: the second call appears only after the first popup is hidden.
        ASSERT_EQ(screens.calls.size(), i + 1);
        EXPECT_EQ(screens.calls[i], "ShowTrophyUnlockedScreen None NoTransition " +
                                        TrophyManagerImpl::TrophyArgument(Trophy(order[i])));
        EXPECT_FALSE(finished);
        Hidden(Nav::ProgressScreen);  // another screen hiding does not unstack
        EXPECT_EQ(screens.calls.size(), i + 1);
        Hidden(Nav::TrophyUnlockedScreen);
    }
    EXPECT_TRUE(finished);
    // The callback has run and the queue is empty, so another hidden popup must not open an eighth
    // screen.
    Hidden(Nav::TrophyUnlockedScreen);  // no longer listening
    EXPECT_EQ(screens.calls.size(), order.size());
    EXPECT_EQ(trophies->GetBestUnlockedTrophy(TrophyTypeEnum::Lessons), Trophy(TrophyEnum::LessonsPlatinum));
    EXPECT_EQ(trophies->GetBestUnlockedTrophy(TrophyTypeEnum::Score), std::nullopt);
}

TEST_F(TrophyManagerTest, UnlocksFoundAtCreationAreKeptAndTheRarestTierAddsNothing) {
    TrophyUnlockedData held;
    // Score is stored at its last tier before the manager exists, so the manager starts with
    // nothing left to unlock in that kind.
    held.bestUnlockedTrophy[TrophyTypeEnum::Score] = TrophyRarenessEnum::Gold;
    storage->WriteTrophyData(held);
    lessons.bestScores["P2"] = 0.8f;  // P was finished in an earlier run
    // Rebuilt after the best score is set, so that the finished pack is already in the figures
    // when Build creates the trophy manager.
    stats = std::make_unique<StatisticsManagerImpl>(lessons, *statisticsStorage, *samples);
    Build();
    EXPECT_TRUE(trophies->isTrophyUnlocked(Trophy(TrophyEnum::SamplePacksBronze)));
    EXPECT_FALSE(trophies->HasUserSeenChange());  // the progress tab's dot shows
    EXPECT_EQ(trophies->GetBestUnlockedTrophy(TrophyTypeEnum::Score), Trophy(TrophyEnum::ScoreGold));
    lessons.bestScores["P1"] = lessons.bestScores["P2"] = 1.0f;  // two platinum vinyls
    // Cleared so that the check below covers this one Finish. P was already counted as finished,
    // so the number of finished packs stays at one.
    unlocked.clear();
    lessons.Finish(Result("P", 0, 1.0f));
    EXPECT_TRUE(unlocked.empty());  // Score is at its rarest; nothing else reached
}

}  // namespace
}  // namespace StompwellScripts::Lessons
