#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "engine/core/WallClock.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "performances/core/PerformanceRepository.h"
#include "performances/core/tests/PerformanceFakes.h"

namespace StompwellScripts::Performances {
namespace {

using engine::io::File;
using namespace testing;

class RepositoryTest : public engine::testing::EngineTest {
protected:
    Journal journal;
    FakeDevice device;
    FakeSampleManager samples{journal};
    Sample::testing::FakePackManager packs;
    std::unique_ptr<FilePerformanceStorage> storage;
    std::string data;
    std::string indexPath;
    int changes = 0;

    void SetUp() override {
        samples.Add("Devevuz");
        data = folders.data();
        indexPath = data + "/performance-ids-storage.json";
        storage = std::make_unique<FilePerformanceStorage>(&device, &samples, &packs);
        engine::WallClock::Set(engine::WallClock::TimePoint(std::chrono::milliseconds(1700000000000)));
    }
    void TearDown() override { engine::WallClock::Set(std::nullopt); }

    std::unique_ptr<PerformanceRepositoryImpl> Open() {
        auto repository = std::make_unique<PerformanceRepositoryImpl>(storage.get(), DeviceTarget::Android);
        repository->PerformancesChanged.Subscribe([this] { ++changes; });
        return repository;
    }
    // The encoder's file, as the recorder unit leaves it before the save.
    PendingPerformance Encoded(const std::string& id, const std::string& name = "beat") {
        File::WriteAtomic(data + "/records/" + id + ".aac", std::string("aac"));
        return PendingPerformance(id, "Devevuz", name, 12, {});
    }
    std::vector<std::string> Names(const PerformanceRepository& repository) {
        std::vector<std::string> names;
        for (const auto& p : repository.GetPerformances()) names.push_back(p->GetDisplayName());
        return names;
    }
};

TEST_F(RepositoryTest, ListsNewestFirstAndKeepsSaveOrderOnEqualTimes) {
    auto repository = Open();
    EXPECT_TRUE(repository->GetPerformances().empty());
    repository->SavePerformance(Encoded("a_1", "first"));
    repository->SavePerformance(Encoded("b_1", "same time"));
    engine::WallClock::Advance(std::chrono::seconds(5));
    repository->SavePerformance(Encoded("c_1", "newest"));
    EXPECT_EQ(Names(*repository), (std::vector<std::string>{"newest", "first", "same time"}));
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(repository->GetPerformanceById("zz_1"));
    EXPECT_EQ(File::ReadAllText(indexPath), R"({"availablePerformancesIds":["a_1","b_1","c_1"]})");
    // The next scene start reads the same list in the same order.
    EXPECT_EQ(Names(*Open()), (std::vector<std::string>{"newest", "first", "same time"}));
}

TEST_F(RepositoryTest, LoadingLeavesOutWhatCannotBeListedAndTheNextWriteForgetsIt) {
    auto first = Open();
    first->SavePerformance(Encoded("a_1"));
    first->SavePerformance(Encoded("b_1"));
    first->SavePerformance(Encoded("c_1"));
    File::Delete(data + "/records/b_1.aac");  // removed by hand
    // A record claiming another performance's id would make a delete remove that one's files.
    File::WriteAtomic(data + "/records/c_1.json",
                      std::string(R"({"id":"a_1","samplePackId":"Devevuz","displayName":"x"})"));
    auto repository = Open();
    ASSERT_EQ(repository->GetPerformances().size(), 1u);
    EXPECT_TRUE(log.ContainsError("names the id a_1"));
    repository->SavePerformance(Encoded("d_1"));
    EXPECT_EQ(File::ReadAllText(indexPath), R"({"availablePerformancesIds":["a_1","d_1"]})");
    EXPECT_TRUE(File::Exists(data + "/records/c_1.json"));
}

TEST_F(RepositoryTest, RenameRewritesOnlyTheRecordAndMakesANewObject) {
    auto repository = Open();
    repository->SavePerformance(Encoded("a_1", "old"));
    engine::WallClock::Advance(std::chrono::seconds(1));
    repository->SavePerformance(Encoded("b_1", "other"));
    const PerformancePtr old = repository->GetPerformanceById("a_1");
    const auto index = File::ReadAllText(indexPath);
    const auto record = File::ReadAllText(data + "/records/a_1.json");
    changes = 0;
    for (const char* bad : {"", "bad!", "x\n", "a/b"})
        EXPECT_FALSE(repository->RenamePerformance(old, bad)) << bad;
    EXPECT_EQ(File::ReadAllText(data + "/records/a_1.json"), record);
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(repository->RenamePerformance(old, "new name"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(old->GetDisplayName(), "old");
    EXPECT_NE(repository->GetPerformanceById("a_1"), old);
    EXPECT_EQ(Names(*repository), (std::vector<std::string>{"other", "new name"}));
    EXPECT_EQ(File::ReadAllText(indexPath), index);
    EXPECT_NE(File::ReadAllText(data + "/records/a_1.json")->find("\"displayName\":\"new name\""),
              std::string::npos);
    // The same name again is stored again and told.
    EXPECT_TRUE(repository->RenamePerformance(repository->GetPerformanceById("a_1"), "new name"));
    EXPECT_EQ(changes, 2);
}

TEST_F(RepositoryTest, DeletingTheLastOneLeavesAnEmptyIndexAndNoFiles) {
    auto repository = Open();
    repository->SavePerformance(Encoded("a_1"));
    repository->DeletePerformance(repository->GetPerformanceById("a_1"));
    EXPECT_TRUE(repository->GetPerformances().empty());
    EXPECT_EQ(File::ReadAllText(indexPath), R"({"availablePerformancesIds":[]})");
    EXPECT_FALSE(File::Exists(data + "/records/a_1.json"));
    EXPECT_FALSE(File::Exists(data + "/records/a_1.aac"));
    EXPECT_EQ(changes, 2);
}

TEST_F(RepositoryTest, AFailedWriteChangesNothingAndSaysSo) {
    auto repository = Open();
    ASSERT_TRUE(repository->SavePerformance(Encoded("a_1", "kept")));
    const auto index = File::ReadAllText(indexPath);
    changes = 0;
    // The index cannot be replaced: a folder stands where it goes.
    File::Delete(indexPath);
    ASSERT_TRUE(File::CreateDirectory(indexPath));
    EXPECT_FALSE(repository->SavePerformance(Encoded("b_1")));
    repository->DeletePerformance(repository->GetPerformanceById("a_1"));
    EXPECT_TRUE(File::Exists(data + "/records/a_1.aac"));
    EXPECT_EQ(Names(*repository), std::vector<std::string>{"kept"});
    EXPECT_EQ(changes, 0);
    File::DeleteDirectory(indexPath);
    File::WriteAtomic(indexPath, *index);
    // The record cannot be written: the records folder is a file now.
    File::DeleteDirectory(data + "/records");
    ASSERT_TRUE(File::WriteAtomic(data + "/records", std::string("x")));
    EXPECT_FALSE(repository->SavePerformance(PendingPerformance("c_1", "Devevuz", "c", 1, {})));
    EXPECT_FALSE(repository->RenamePerformance(repository->GetPerformanceById("a_1"), "renamed"));
    EXPECT_EQ(Names(*repository), std::vector<std::string>{"kept"});
    EXPECT_EQ(File::ReadAllText(indexPath), index);
    EXPECT_EQ(changes, 0);
}

// The app killed at any point of repeated saves: every listed performance has its files, and
// every save that completed is still listed.
TEST_F(RepositoryTest, AKillDuringSavesNeverListsBrokenOrLosesSavedOnes) {
    std::mt19937 random(2026);
    int confirmed = 0;
    for (int round = 0; round < 30; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            auto repository =
                std::make_unique<PerformanceRepositoryImpl>(storage.get(), DeviceTarget::Android);
            for (int i = 0;; ++i) {
                const std::string id = "r" + std::to_string(round) + "_" + std::to_string(i);
                if (repository->SavePerformance(Encoded(id))) {
                    const char done = 1;
                    if (write(pipeFds[1], &done, 1) != 1) _exit(1);
                }
            }
        }
        close(pipeFds[1]);
        // Wait for a first save of this round, then kill at a random moment.
        char byte = 0;
        ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);
        int confirmedThisRound = 1;
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(child, SIGKILL);
        while (read(pipeFds[0], &byte, 1) == 1) ++confirmedThisRound;
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        confirmed += confirmedThisRound;

        auto repository = Open();
        const auto listed = repository->GetPerformances();
        ASSERT_GE(static_cast<int>(listed.size()), confirmed) << "round " << round;
        for (const auto& p : listed) {
            ASSERT_TRUE(File::Exists(data + "/records/" + p->GetId() + ".json")) << p->GetId();
            ASSERT_TRUE(File::Exists(p->GetAudioFilePath())) << p->GetId();
        }
        confirmed = static_cast<int>(listed.size());
    }
}

}  // namespace
}  // namespace StompwellScripts::Performances
