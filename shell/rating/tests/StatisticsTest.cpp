/*
 * Tests the stored records byte by byte and the counters built on them, through real files in the
 * persistent data folder. StatsBytes and RatingBytes assemble the expected files by hand, so a
 * mistake shared by the writer and the reader would still show. Most tests put such bytes in
 * place, build a StatisticsImpl, which loads both files in its constructor, count something and
 * read the files back. Constructing a second instance over the same folder plays the part of the
 * next launch.
 */
#include "shell/rating/Statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/testing/EngineTest.h"
#include "platform/nrbf/tests/NrbfBytes.h"

namespace Rating {
namespace {

using platform::nrbf::Bytes;
using platform::nrbf::testing::ByteBuilder;

// Builds a usage file without using Serialize. A null `version` writes the null form of that
// member, and `className` can be changed to make a record that must be refused.
Bytes StatsBytes(std::int32_t launches, std::int32_t games, std::int32_t packs, const char* version,
                 const char* className = "Rating.StatisticPersistence") {
    ByteBuilder b;
    b.header();
    b.u8({0x0C}).i32(2).str(kStatisticsLibrary);
    b.u8({0x05}).i32(1).str(className);
    b.i32(4)
        .str("AppLaunches")
        .str("TotalNumberOfGames")
        .str("NbSamplePackLoaded")
        .str("LastLaunchAppVersion");
    // One entry per member in the order of the names above: three counters alike, then the string.
    // The next line gives the integer type of the three counters only.
    b.u8({0x00, 0x00, 0x00, 0x01});
    b.u8({0x08, 0x08, 0x08});
    b.i32(2);
    b.i32(launches).i32(games).i32(packs);
    if (version) {
        b.u8({0x06}).i32(3).str(version);
    } else {
        b.u8({0x0A});
    }
    return b.end().bytes;
}

// The prompt file has the same layout with two integer members and no string.
Bytes RatingBytes(std::int32_t shown, std::int32_t accepted) {
    ByteBuilder b;
    b.header();
    b.u8({0x0C}).i32(2).str(kStatisticsLibrary);
    b.u8({0x05}).i32(1).str("Rating.RatingStatisticPersistence");
    b.i32(2).str("NumRatingRequestForThisVersion").str("NumRatingAcceptedForThisVersion");
    b.u8({0x00, 0x00});
    b.u8({0x08, 0x08});
    b.i32(2);
    b.i32(shown).i32(accepted);
    return b.end().bytes;
}

class StatisticsTest : public engine::testing::EngineTest {
protected:
    void TearDown() override { StatisticsImpl::ResetInstance(); }

    // The file names are spelled out rather than taken from the records, so renaming a file, which
    // would lose the counts already stored, fails these tests.
    std::string StatsPath() const { return engine::io::Paths::persistentDataPath() + "/baseStatistics.dat"; }
    std::string RatingPath() const {
        return engine::io::Paths::persistentDataPath() + "/ratingStatistics.dat";
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    void Put(const std::string& path, const Bytes& bytes) {
        ASSERT_TRUE(engine::io::File::WriteAtomic(path, bytes));
    }
    // A missing file reads as empty bytes, which Deserialize then rejects. A usage file still
    // being written in the background is seen by this read, so the tests need not wait for it.
    Bytes Stored(const std::string& path) { return engine::io::File::ReadAllBytes(path).value_or(Bytes{}); }
};

TEST_F(StatisticsTest, RecordsAreByteExactBothWaysWithAndWithoutVersion) {
    StatisticPersistence withVersion{3, 1, 2, "1.4.0"};
    StatisticPersistence without{7, 0, 0, std::nullopt};
    EXPECT_EQ(withVersion.Serialize(), StatsBytes(3, 1, 2, "1.4.0"));
    EXPECT_EQ(without.Serialize(), StatsBytes(7, 0, 0, nullptr));
    EXPECT_EQ(StatisticPersistence::Deserialize(StatsBytes(3, 1, 2, "1.4.0")), withVersion);
    EXPECT_EQ(StatisticPersistence::Deserialize(StatsBytes(7, 0, 0, nullptr)), without);

    RatingStatisticPersistence rating{2, 1};
    EXPECT_EQ(rating.Serialize(), RatingBytes(2, 1));
    EXPECT_EQ(RatingStatisticPersistence::Deserialize(RatingBytes(2, 1)), rating);

    // Another library name is read all the same: the class name identifies the record.
    ByteBuilder b;
    b.header();
    b.u8({0x0C}).i32(2).str("SomeOtherAssembly, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
    b.u8({0x05}).i32(1).str("Rating.RatingStatisticPersistence");
    b.i32(2).str("NumRatingRequestForThisVersion").str("NumRatingAcceptedForThisVersion");
    b.u8({0x00, 0x00, 0x08, 0x08}).i32(2).i32(4).i32(0);
    EXPECT_EQ(RatingStatisticPersistence::Deserialize(b.end().bytes), (RatingStatisticPersistence{4, 0}));
}

TEST_F(StatisticsTest, LaunchCountingRecordsTheVersionAndResetsPromptsOnANewOne) {
    struct Case {
        const char* name;
        bool files;                 // start from stored files, else from none
        const char* storedVersion;  // with files
        int launches, shownAfter, acceptedAfter;
    };
    // The app is always version "2.0.0" and stored launches start at 5, so one launch gives 6. A
    // file without a version takes the current one and keeps its prompts 3 and 1; only a different
    // stored version resets them. "2.0" counts as different because the whole strings are
    // compared.
    const Case cases[] = {
        {"first launch", false, nullptr, 1, 0, 0},
        {"stored without a version", true, nullptr, 6, 3, 1},
        {"same version", true, "2.0.0", 6, 3, 1},
        {"new version", true, "1.9.9", 6, 0, 0},
        {"a prefix of the version", true, "2.0", 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so files left by the previous case must go first.
        engine::io::File::Delete(StatsPath());
        engine::io::File::Delete(RatingPath());
        if (c.files) {
            Put(StatsPath(), StatsBytes(5, 2, 1, c.storedVersion));
            Put(RatingPath(), RatingBytes(3, 1));
        }
        StatisticsImpl stats("2.0.0");
        EXPECT_FALSE(stats.GetDidDisplayRatingRequestThisSession());
        stats.IncrementNumAppLaunches();
        EXPECT_EQ(stats.GetNumberAppLaunches(), c.launches);
        EXPECT_EQ(stats.stats().LastLaunchAppVersion, std::optional<std::string>("2.0.0"));
        EXPECT_EQ(stats.GetNumRatingRequestDisplayForCurrentAppVersion(), c.shownAfter);
        EXPECT_EQ(stats.GetNumRatingRequestAcceptedForCurrentAppVersion(), c.acceptedAfter);
        // What is in memory is what is stored.
        EXPECT_EQ(StatisticPersistence::Deserialize(Stored(StatsPath())), stats.stats());
        // On a first launch nothing writes the prompt file, so there is nothing to read back.
        if (c.files) {
            EXPECT_EQ(RatingStatisticPersistence::Deserialize(Stored(RatingPath())), stats.ratingStats());
        }
    }
    // A missing file is a normal start and must not be logged as an error.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(StatisticsTest, CountersCarryOverToTheNextInstanceOverTheSameFiles) {
    {
        StatisticsImpl first("1.0.0");
        first.IncrementNumAppLaunches();
        first.IncrementTotalNumberOfGames();
        first.IncrementNbSamplePackLoaded();
        first.IncrementNbSamplePackLoaded();
        first.IncrementNumRatingRequestDisplay();
        first.IncrementNumRatingRequestAccepted();
        // Set on the first instance to show below that a new one starts with false.
        first.SetDidDisplayRatingRequestThisSession(true);
    }
    StatisticsImpl second("1.0.0");
    EXPECT_EQ(second.GetNumberAppLaunches(), 1);
    EXPECT_EQ(second.GetTotalNumberOfGames(), 1);
    EXPECT_EQ(second.GetNbSamplePackLoaded(), 2);
    EXPECT_EQ(second.GetNumRatingRequestDisplayForCurrentAppVersion(), 1);
    EXPECT_EQ(second.GetNumRatingRequestAcceptedForCurrentAppVersion(), 1);
    EXPECT_FALSE(second.GetDidDisplayRatingRequestThisSession());  // never stored
    second.IncrementNumAppLaunches();
    // A temporary instance reads the file again: 1 carried over plus 1 launch gives 2.
    EXPECT_EQ(StatisticsImpl("1.0.0").GetNumberAppLaunches(), 2);

    // The process-wide instance is one object, loaded again only after a reset.
    StatisticsImpl& instance = StatisticsImpl::Instance();
    EXPECT_EQ(&instance, &StatisticsImpl::Instance());
    EXPECT_EQ(instance.GetNumberAppLaunches(), 2);
    // `second` now has 3 on disk, but the process-wide instance keeps the 2 it loaded: instances
    // over the same files do not see each other's counts.
    second.IncrementNumAppLaunches();
    EXPECT_EQ(StatisticsImpl::Instance().GetNumberAppLaunches(), 2);
    // Destroys the object behind `instance`, so that reference must not be used after this line.
    StatisticsImpl::ResetInstance();
    EXPECT_EQ(StatisticsImpl::Instance().GetNumberAppLaunches(), 3);
}

TEST_F(StatisticsTest, DamagedFilesAreLoggedSetAsideAndReadAsNew) {
    Bytes truncated = StatsBytes(9, 9, 9, "1.0.0");
    // Cuts the end marker and the five characters of "1.0.0", leaving a string whose length is
    // announced but whose text is gone.
    truncated.resize(truncated.size() - 6);
    Bytes wrongType = StatsBytes(9, 9, 9, "1.0.0");
    // Counted from the end: 1 byte of end marker, 11 of version string, 12 of counter values and 4
    // of library id make 28, so the 29th byte is the type of the third counter. A change to the
    // layout or the version text moves it.
    wrongType[wrongType.size() - 29] = 0x09;  // NbSamplePackLoaded declared Int64: it swallows what follows
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The counters hold 9 wherever there is a record, so a value taken from a damaged file would
    // show up against the expected zeros.
    const Case cases[] = {
        {"empty file", {}},
        {"truncated record", truncated},
        {"foreign class name", StatsBytes(9, 9, 9, "1.0.0", "Rating.SomethingElse")},
        {"the other record's file", RatingBytes(9, 9)},
        {"member of another type", wrongType},
        {"not MS-NRBF", Bytes{'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Removes the copy set aside by the previous case, so the one checked below comes from
        // this case.
        engine::io::File::Delete(StatsPath() + ".damaged");
        Put(StatsPath(), c.bytes);
        Put(RatingPath(), RatingBytes(2, 0));

        StatisticsImpl stats("1.0.0");
        EXPECT_EQ(stats.stats(), StatisticPersistence{});
        EXPECT_TRUE(log.ContainsError("damaged statistics file " + StatsPath()));
        // The damaged bytes are kept aside, the healthy file is untouched.
        EXPECT_EQ(Stored(StatsPath() + ".damaged"), c.bytes);
        // Loading moves the damaged file away but writes no new one; that happens at the next
        // increment.
        EXPECT_FALSE(engine::io::File::Exists(StatsPath()));
        EXPECT_EQ(stats.GetNumRatingRequestDisplayForCurrentAppVersion(), 2);

        stats.IncrementTotalNumberOfGames();
        // The file could be set aside, so saving stays enabled: the new record holds one game and
        // no version, as only a launch records a version.
        EXPECT_EQ(StatisticPersistence::Deserialize(Stored(StatsPath())),
                  (StatisticPersistence{0, 1, 0, std::nullopt}));
    }
}

TEST_F(StatisticsTest, AVersionChangeIsRecordedOnlyOnceItsPromptCountsAreResetOnDisk) {
    Put(StatsPath(), StatsBytes(3, 0, 0, "1.0.0"));
    Put(RatingPath(), RatingBytes(4, 1));
    {
        // The files must load while they are still healthy. Putting the folder in place before
        // this would make the load fail instead of the save being tested.
        StatisticsImpl loaded("1.1.0");
        engine::io::File::Delete(RatingPath());
        ASSERT_TRUE(engine::io::File::CreateDirectory(RatingPath()));  // the reset cannot be written
        loaded.IncrementNumAppLaunches();
        // The counts in memory are reset even though the save failed.
        EXPECT_EQ(loaded.GetNumRatingRequestAcceptedForCurrentAppVersion(), 0);
    }
    EXPECT_EQ(StatisticPersistence::Deserialize(Stored(StatsPath())).LastLaunchAppVersion, "1.0.0")
        << "the next launch resets again";
    // The launch itself is saved, 3 + 1 = 4, while the old version stays beside it; that mismatch
    // is what triggers the reset again.
    EXPECT_EQ(StatisticPersistence::Deserialize(Stored(StatsPath())).AppLaunches, 4);
    ASSERT_TRUE(engine::io::File::DeleteDirectory(RatingPath()));
    StatisticsImpl next("1.1.0");
    // With the folder gone the reset can be written, and only then is "1.1.0" recorded.
    next.IncrementNumAppLaunches();
    EXPECT_EQ(StatisticPersistence::Deserialize(Stored(StatsPath())).LastLaunchAppVersion, "1.1.0");
}

TEST_F(StatisticsTest, AFailedSaveIsLoggedAndCountingGoesOn) {
    StatisticsImpl stats("1.0.0");
    stats.IncrementNumAppLaunches();
    // A folder in the file's place makes every later save fail.
    engine::io::File::Delete(StatsPath());
    ASSERT_TRUE(engine::io::File::CreateDirectory(StatsPath()));
    stats.IncrementTotalNumberOfGames();
    // The usage file is written off the main thread and a failure is logged from there, so the log
    // can be checked only after the pending writes have ended.
    engine::io::File::FinishBackgroundWrites();
    EXPECT_TRUE(log.ContainsError("could not save " + StatsPath()));
    EXPECT_EQ(stats.GetTotalNumberOfGames(), 1);
    // The prompt file is separate and still saves. It is written before the call returns, so no
    // wait is needed.
    stats.IncrementNumRatingRequestDisplay();
    EXPECT_EQ(RatingStatisticPersistence::Deserialize(Stored(RatingPath())).NumRatingRequestForThisVersion,
              1);
}

TEST_F(StatisticsTest, CountersStopAtTheTopOfTheirRange) {
    constexpr auto top = std::numeric_limits<std::int32_t>::max();
    // One more step from the top would overflow a signed integer, which is undefined in C++; each
    // counter must stay where it is.
    Put(StatsPath(), StatsBytes(top, top, top, "1.0.0"));
    StatisticsImpl stats("1.0.0");
    stats.IncrementNumAppLaunches();
    stats.IncrementTotalNumberOfGames();
    stats.IncrementNbSamplePackLoaded();
    EXPECT_EQ(stats.stats(), (StatisticPersistence{top, top, top, "1.0.0"}));
}

}  // namespace
}  // namespace Rating
