// The two score files: round trip, clamping, and what a missing, damaged or foreign file reads as.
#include "lessons/services/LessonScoreStorage.h"

#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "platform/nrbf/Collections.h"

namespace StompwellScripts::Lessons {
namespace {

namespace nrbf = platform::nrbf;
using engine::io::File;

class LessonScoreStorageTest : public engine::testing::EngineTest {
protected:
    FileLessonScoreStorage storage;
};

TEST_F(LessonScoreStorageTest, FirstLaunchReadsEmptyAndWritesClampInTheCallersMap) {
    EXPECT_TRUE(storage.ReadBestScores().empty());
    EXPECT_TRUE(storage.ReadLastScores().empty());
    EXPECT_FALSE(File::Exists(FileLessonScoreStorage::BestScoresPath())) << "reading creates nothing";

    ScoreMap best{{"P1", 1.3f}, {"P2", -0.2f}, {"P3", 0.75f}};
    storage.WriteBestScores(best);
    // The write takes the map by reference and clamps it in place, so the caller's scores and the
    // file agree afterwards: 1.3 becomes 1, -0.2 becomes 0, and 0.75 is left alone.
    EXPECT_EQ(best, (ScoreMap{{"P1", 1.0f}, {"P2", 0.0f}, {"P3", 0.75f}}));
    EXPECT_EQ(storage.ReadBestScores(), best);
    EXPECT_TRUE(storage.ReadLastScores().empty()) << "the two maps are apart";

    ScoreMap none;
    storage.WriteLastScores(none);
    // Unlike a read, writing an empty map does create the file, and that file reads back as empty.
    EXPECT_TRUE(File::Exists(FileLessonScoreStorage::LastScoresPath()));
    EXPECT_TRUE(storage.ReadLastScores().empty());
}

TEST_F(LessonScoreStorageTest, DamagedTruncatedOrForeignFilesReadAsEmptyAndAreKept) {
    ScoreMap best{{"P1", 0.8f}, {"P2", 0.6f}};
    storage.WriteBestScores(best);
    const auto good = *File::ReadAllBytes(FileLessonScoreStorage::BestScoresPath());
    // A well-formed file with the wrong value type, which gets past the format's parser and has to
    // be refused for its content.
    const auto ints = nrbf::Write(
        nrbf::MakeStringDictionary(nrbf::DictionaryValueType::Primitive(nrbf::PrimitiveType::Int32),
                                   {{"P1", nrbf::Primitive::Int32(1)}}));
    const struct {
        const char* name;
        engine::io::Bytes bytes;
    } cases[] = {
        {"truncated", engine::io::Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"garbage", engine::io::Bytes{1, 2, 3, 4, 5}},
        {"a string root", nrbf::WriteStringRoot("P1")},
        {"a map of integers", ints},
    };
    for (const auto& c : cases) {
        const std::string path = FileLessonScoreStorage::BestScoresPath();
        // Removes the copy kept from the previous case, so that the comparison below proves this
        // case's bytes were set aside. The score file itself is written anew each time, because an
        // unreadable one is moved away by the read.
        File::Delete(path + ".damaged");
        ASSERT_TRUE(File::WriteAtomic(path, c.bytes));
        log.Clear();
        EXPECT_TRUE(storage.ReadBestScores().empty()) << c.name;
        EXPECT_TRUE(log.ContainsError("unreadable score file")) << c.name;
        EXPECT_EQ(*File::ReadAllBytes(path + ".damaged"), c.bytes) << c.name << ": the damaged file is kept";
        EXPECT_FALSE(File::Exists(path)) << c.name;
    }
}

TEST_F(LessonScoreStorageTest, AFailedWriteIsLoggedAndDoesNotThrow) {
    // A folder in the file's place cannot be replaced by the renamed temporary file.
    const std::string path = FileLessonScoreStorage::LastScoresPath();
    ASSERT_TRUE(File::CreateDirectory(path));
    // The file inside keeps the folder from being empty, so it cannot simply be removed to make
    // room.
    ASSERT_TRUE(File::WriteAtomic(path + "/keep", std::string_view("x")));
    ScoreMap last{{"P1", 0.4f}};
    EXPECT_NO_THROW(storage.WriteLastScores(last));
    EXPECT_TRUE(log.ContainsError("could not write"));
    // A failed write leaves the caller's scores intact, so the running game can go on using them.
    EXPECT_EQ(last, (ScoreMap{{"P1", 0.4f}}));
}

}  // namespace
}  // namespace StompwellScripts::Lessons
