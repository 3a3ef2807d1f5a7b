#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>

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
    PendingPerformance Encoded(const std::string& id, const std::string& name = "beat",
                               const std::string& pack = "Devevuz") {
        File::WriteAtomic(data + "/records/" + id + ".aac", std::string("aac"));
        return PendingPerformance(id, pack, name, 12, {});
    }
    std::vector<std::string> Ids(const PerformanceRepository& repository) {
        std::vector<std::string> ids;
        for (const auto& p : repository.GetPerformances()) ids.push_back(p->GetId());
        std::sort(ids.begin(), ids.end());
        return ids;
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

TEST_F(RepositoryTest, LoadingLeavesOutWhatCannotBeListedAndSetsDamagedRecordsAside) {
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
    EXPECT_FALSE(File::Exists(data + "/records/c_1.json"));
    EXPECT_TRUE(File::Exists(data + "/records/c_1.json.damaged"));
    repository->SavePerformance(Encoded("d_1"));
    EXPECT_EQ(File::ReadAllText(indexPath), R"({"availablePerformancesIds":["a_1","d_1"]})");
}

// An offline start may have a catalogue of fewer packs: their takes are not shown, but no write
// drops them from the index, and they are listed again once their pack is back.
TEST_F(RepositoryTest, TakesOfPacksOutOfTheCatalogueStayInTheIndex) {
    samples.Add("Lumora");
    auto first = Open();
    first->SavePerformance(Encoded("a_1"));
    first->SavePerformance(Encoded("b_1", "beat", "Lumora"));
    samples.packs.erase("Lumora");
    auto offline = Open();
    EXPECT_EQ(Ids(*offline), std::vector<std::string>{"a_1"});
    offline->SavePerformance(Encoded("c_1"));
    ASSERT_TRUE(offline->DeletePerformance(offline->GetPerformanceById("a_1")));
    EXPECT_EQ(File::ReadAllText(indexPath), R"({"availablePerformancesIds":["c_1","b_1"]})");
    samples.Add("Lumora");
    EXPECT_EQ(Ids(*Open()), (std::vector<std::string>{"b_1", "c_1"}));
}

// The records are what an index is rebuilt from: one set aside as damaged, or one that misses a
// take whose record was written just before the run ended.
TEST_F(RepositoryTest, AnIndexThatIsDamagedOrMissesARecordIsRebuiltFromTheRecords) {
    auto first = Open();
    first->SavePerformance(Encoded("a_1"));
    first->SavePerformance(Encoded("b_1"));
    for (const char* index :
         {"{", R"({"availablePerformancesIds":[7]})", R"({"availablePerformancesIds":["a_1"]})"}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(File::WriteAtomic(indexPath, std::string(index)));
        auto repository = Open();
        EXPECT_EQ(Ids(*repository), (std::vector<std::string>{"a_1", "b_1"}));
        repository->SavePerformance(Encoded("c_1"));
        EXPECT_EQ(File::ReadAllText(indexPath), R"({"availablePerformancesIds":["a_1","b_1","c_1"]})");
        ASSERT_TRUE(repository->DeletePerformance(repository->GetPerformanceById("c_1")));
    }
    EXPECT_TRUE(File::Exists(indexPath + ".damaged"));
    EXPECT_TRUE(File::Exists(indexPath + ".damaged.1"));
    EXPECT_FALSE(File::Exists(indexPath + ".damaged.2"));  // a short index is no damage
}

// Forwards to the file storage but reads a list record by record, as any storage may.
class OneByOne final : public PerformanceStorage {
public:
    explicit OneByOne(PerformanceStorage& files) : _files(files) {}
    std::vector<std::string> ReadPerformanceIds() override { return _files.ReadPerformanceIds(); }
    bool WritePerformanceIds(const std::vector<std::string>& ids) override {
        return _files.WritePerformanceIds(ids);
    }
    PerformancePtr ReadPerformance(const std::string& id) override { return _files.ReadPerformance(id); }
    StoredPerformance ReadStoredPerformance(const std::string& id) override {
        return _files.ReadStoredPerformance(id);
    }
    StoredPerformance ReadStoredPerformance(const std::string& id, const RecordsFolder& folder) override {
        return _files.ReadStoredPerformance(id, folder);
    }
    std::vector<std::string> ReadRecordIds() override { return _files.ReadRecordIds(); }
    RecordsFolder ListRecordsFolder() override { return _files.ListRecordsFolder(); }
    bool WritePerformance(const Performance& p) override { return _files.WritePerformance(p); }
    bool DeletePerformanceRecord(const std::string& id) override {
        return _files.DeletePerformanceRecord(id);
    }
    bool DeletePerformanceFiles(const Performance& p) override { return _files.DeletePerformanceFiles(p); }

private:
    PerformanceStorage& _files;
};

// A list long enough to be read ahead on worker threads gives what reading it record by record
// gives: the same performances in the same order, the same lines logged in the same order, the
// same records set aside.
TEST_F(RepositoryTest, ALongListReadsAsItWouldRecordByRecord) {
    samples.Add("Lumora");
    const std::string records = data + "/records/";
    auto write = [&](const std::string& id, const std::string& text) {
        ASSERT_TRUE(File::WriteAtomic(records + id + ".json", text));
        ASSERT_TRUE(File::WriteAtomic(records + id + ".aac", std::string("aac")));
    };
    auto lay = [&] {
        File::DeleteDirectory(data + "/records");
        std::vector<std::string> index{"gone_1"};  // its record never written
        for (int i = 46; i > 10; --i) {
            const std::string id = "t_" + std::to_string(i);
            index.push_back(id);
            write(id,
                  PerformanceParser::WriteRecord({id, i == 24 ? "Lumora" : "Devevuz",
                                                  "take " + std::to_string(i), 1700000000000 + i % 7, 3}));
        }
        write("t_12", "{");
        File::Delete(records + "t_15.aac");
        write("t_18", R"({"id":"t_19","samplePackId":"Devevuz"})");
        File::Delete(records + "t_21.json");
        File::CreateDirectory(records + "t_21.json");
        write("t_27", R"({"id":"t_27","samplePackId":"Devevuz","duration":"long"})");
        write("t_30", "{");
        File::Delete(records + "t_30.aac");  // damaged, but without its audio: left alone
        // Not in the index: listed again, or set aside.
        write("u_2", PerformanceParser::WriteRecord({"u_2", "Devevuz", "found", 1700000000009, 3}));
        write("u_1", "[]");
        ASSERT_TRUE(storage->WritePerformanceIds(index));
        samples.packs.erase("Lumora");
    };
    struct Seen {
        std::vector<std::string> listed;
        std::vector<std::string> lines;
        std::vector<std::string> files;
    };
    auto read = [&](PerformanceStorage& from) {
        lay();
        log.Clear();
        PerformanceRepositoryImpl repository(&from, DeviceTarget::Android);
        Seen seen;
        for (const auto& p : repository.GetPerformances())
            seen.listed.push_back(p->GetId() + " " + p->GetDisplayName() + " " + p->GetAudioFilePath());
        for (const auto& entry : log.Entries())
            seen.lines.push_back(std::to_string(static_cast<int>(entry.severity)) + " " + entry.message);
        seen.files = File::ListFiles(data + "/records");
        std::sort(seen.files.begin(), seen.files.end());
        samples.Add("Lumora");
        return seen;
    };
    static_assert(FilePerformanceStorage::kParallelReadFrom <= 36);
    OneByOne oneByOne(*storage);
    const Seen expected = read(oneByOne);
    const Seen ahead = read(*storage);
    EXPECT_EQ(ahead.listed, expected.listed);
    EXPECT_EQ(ahead.lines, expected.lines);
    EXPECT_EQ(ahead.files, expected.files);
    // What the list holds, so that the comparison covers every way a record can fail.
    EXPECT_EQ(expected.listed.size(), 36u - 7u + 1u);
    EXPECT_EQ(log.Errors().size(), 5u);  // t_12, t_18, t_21, t_27, u_1
    EXPECT_TRUE(log.ContainsError("Is a directory"));
    EXPECT_TRUE(log.Contains("the performance u_2 is listed again"));
    EXPECT_TRUE(File::Exists(records + "t_30.json"));
    EXPECT_TRUE(File::Exists(records + "u_1.json.damaged"));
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
    const std::string record = data + "/records/a_1.json";
    const auto recordText = File::ReadAllText(record);
    changes = 0;
    // The index cannot be replaced: a folder stands where it goes. The record written first is
    // taken back, or the next start would list the take.
    File::Delete(indexPath);
    ASSERT_TRUE(File::CreateDirectory(indexPath));
    EXPECT_FALSE(repository->SavePerformance(Encoded("b_1")));
    EXPECT_FALSE(File::Exists(data + "/records/b_1.json"));
    File::DeleteDirectory(indexPath);
    File::WriteAtomic(indexPath, *index);
    // The record cannot be removed: a folder with a file in it stands in its place.
    File::Delete(record);
    ASSERT_TRUE(File::WriteAtomic(record + "/x", std::string("x")));
    EXPECT_FALSE(repository->DeletePerformance(repository->GetPerformanceById("a_1")));
    EXPECT_TRUE(File::Exists(data + "/records/a_1.aac"));
    EXPECT_EQ(Names(*repository), std::vector<std::string>{"kept"});
    EXPECT_EQ(File::ReadAllText(indexPath), index);
    EXPECT_EQ(changes, 0);
    File::DeleteDirectory(record);
    File::WriteAtomic(record, *recordText);
    // The record cannot be written: the records folder is a file now.
    File::DeleteDirectory(data + "/records");
    ASSERT_TRUE(File::WriteAtomic(data + "/records", std::string("x")));
    EXPECT_FALSE(repository->SavePerformance(PendingPerformance("c_1", "Devevuz", "c", 1, {})));
    EXPECT_FALSE(repository->RenamePerformance(repository->GetPerformanceById("a_1"), "renamed"));
    EXPECT_EQ(Names(*repository), std::vector<std::string>{"kept"});
    EXPECT_EQ(File::ReadAllText(indexPath), index);
    EXPECT_EQ(changes, 0);
}

// The app killed at any point of saves, renames and deletes, then started again (its start-up
// sweep first): every file is whole, every listed performance has its files, and every operation
// that completed holds: saved ones listed once with their last confirmed name, deleted ones gone.
TEST_F(RepositoryTest, AKillAtAnyMomentOfSavesRenamesAndDeletesKeepsWhatWasConfirmed) {
    struct Confirmed {
        char operation;  // 'S'aved, 'R'enamed, 'D'eleted
        int take;
    };
    std::mt19937 random(2026);
    std::map<std::string, char> confirmed;  // the last confirmed operation of each take
    for (int round = 0; round < 30; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            auto repository =
                std::make_unique<PerformanceRepositoryImpl>(storage.get(), DeviceTarget::Android);
            auto tell = [&](char operation, int take) {
                const Confirmed message{operation, take};
                if (write(pipeFds[1], &message, sizeof message) != sizeof message) _exit(1);
            };
            for (int i = 0;; ++i) {
                const std::string id = "r" + std::to_string(round) + "_" + std::to_string(i);
                if (!repository->SavePerformance(Encoded(id, "first"))) continue;
                tell('S', i);
                if (repository->RenamePerformance(repository->GetPerformanceById(id), "second")) tell('R', i);
                if (i % 2 == 0 && repository->DeletePerformance(repository->GetPerformanceById(id)))
                    tell('D', i);
            }
        }
        close(pipeFds[1]);
        Confirmed message{};
        ASSERT_EQ(read(pipeFds[0], &message, sizeof message), static_cast<ssize_t>(sizeof message));
        std::string last;  // the take the child was working on when it was killed
        auto note = [&] {
            last = "r" + std::to_string(round) + "_" + std::to_string(message.take);
            confirmed[last] = message.operation;
        };
        note();
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(child, SIGKILL);
        while (read(pipeFds[0], &message, sizeof message) == static_cast<ssize_t>(sizeof message)) note();
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);

        File::RemoveWriteLeftovers(data);
        FilePerformanceStorage::RemoveLeftovers();
        auto repository = Open();
        for (auto& [id, operation] : confirmed) {
            PerformancePtr listed = repository->GetPerformanceById(id);
            if (operation == 'D') {
                ASSERT_FALSE(listed) << id;
                continue;
            }
            // A delete under way when the kill came may have gone through.
            const bool deleting = id == last && std::stoi(id.substr(id.find('_') + 1)) % 2 == 0;
            if (deleting && !listed) {
                operation = 'D';
                continue;
            }
            ASSERT_TRUE(listed) << id << " round " << round;
            if (operation == 'R') {
                EXPECT_EQ(listed->GetDisplayName(), "second") << id;
            }
        }
        std::set<std::string> ids;
        for (const auto& p : repository->GetPerformances()) {
            ASSERT_TRUE(ids.insert(p->GetId()).second) << p->GetId() << " listed twice";
            ASSERT_TRUE(File::Exists(p->GetAudioFilePath())) << p->GetId();
        }
        for (const std::string& name : File::ListFiles(data + "/records")) {
            ASSERT_FALSE(name.find(".damaged") != std::string::npos) << name;
            if (name.ends_with(".aac")) {
                ASSERT_TRUE(File::Exists(data + "/records/" + name.substr(0, name.size() - 4) + ".json"))
                    << name << " left without its record";
            }
        }
        ASSERT_FALSE(log.ContainsError("damaged")) << "round " << round;
    }
}

}  // namespace
}  // namespace StompwellScripts::Performances
