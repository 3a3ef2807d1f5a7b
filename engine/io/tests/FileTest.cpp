#include "engine/io/File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/testing/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using engine::io::File;

class FileTest : public engine::testing::EngineTest {};

TEST_F(FileTest, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaries) {
    const std::string path = folders.data() + "/nested/deeper/state.json";
    ASSERT_TRUE(File::WriteAtomic(path, std::string_view("first version, longer")));
    ASSERT_TRUE(File::WriteAtomic(path, std::string_view("second")));
    EXPECT_EQ(File::ReadAllText(path), "second");
    EXPECT_EQ(File::ListFiles(folders.data() + "/nested/deeper"), (std::vector<std::string>{"state.json"}));
}

TEST_F(FileTest, TemporariesOfUnfinishedWritesAreRemovedAndNothingElse) {
    const std::string root = folders.data();
    const std::vector<std::string> kept = {"state.json", "notes.tmp", "a.tmp0123456789abcdeg",
                                           "deep/b.tmp01234567"};
    for (const auto& name : kept) ASSERT_TRUE(File::WriteAtomic(root + "/" + name, std::string_view("x")));
    for (const auto& name : {"state.json.tmp0123456789abcdef", "deep/c.bin.tmpfedcba9876543210"})
        ASSERT_TRUE(File::WriteAtomic(root + "/" + name, std::string_view("half")));
    EXPECT_EQ(File::RemoveWriteLeftovers(root), 2u);
    for (const auto& name : kept) EXPECT_TRUE(File::Exists(root + "/" + name)) << name;
    EXPECT_EQ(File::ListFiles(root + "/deep"), (std::vector<std::string>{"b.tmp01234567"}));
}

// Regular files and links to them, sorted; no folder, nor a link to one. An absent folder lists
// empty; a path that is no folder, or an entry that cannot be told (a dangling link), lists none.
TEST_F(FileTest, TryListFilesNamesTheRegularFilesOnlyAndRefusesWhatItCannotTell) {
    const std::string root = folders.data() + "/list";
    for (const char* name : {"b.json", "a.aac", "c"})
        ASSERT_TRUE(File::WriteAtomic(root + "/" + name, std::string_view("x")));
    fs::create_directories(root + "/sub.json");
    fs::create_symlink(root + "/a.aac", root + "/link.aac");
    fs::create_directory_symlink(root + "/sub.json", root + "/dirlink");
    EXPECT_EQ(File::TryListFiles(root), (std::vector<std::string>{"a.aac", "b.json", "c", "link.aac"}));
    EXPECT_EQ(File::TryListFiles(root + "/absent"), std::vector<std::string>{});
    EXPECT_EQ(File::TryListFiles(root + "/c"), std::nullopt);
    fs::create_symlink(root + "/gone", root + "/dangling");
    EXPECT_EQ(File::TryListFiles(root), std::nullopt);
}

TEST_F(FileTest, FailedWriteKeepsThePreviousStateAndIsLogged) {
    // A folder sits where the file should go: the rename fails and nothing else changes.
    const std::string path = folders.data() + "/blocked";
    fs::create_directories(path + "/inside");
    EXPECT_FALSE(File::WriteAtomic(path, std::string_view("x")));
    EXPECT_TRUE(File::DirectoryExists(path + "/inside"));
    EXPECT_EQ(File::ListFiles(folders.data()), std::vector<std::string>{});
    EXPECT_TRUE(log.ContainsError("cannot write " + path));
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(FileTest, AWriteOfTheStoredBytesLeavesTheFileAndAnyOtherWriteReplacesIt) {
    const std::string path = folders.data() + "/store/config.json";
    ASSERT_TRUE(File::WriteAtomicIfChanged(path, std::string_view("{\"a\":1}"))) << "absent: written";
    ASSERT_EQ(File::ReadAllText(path), "{\"a\":1}");
    const ino_t first = Inode(path);
    EXPECT_TRUE(File::WriteAtomicIfChanged(path, std::string_view("{\"a\":1}")));
    EXPECT_EQ(Inode(path), first) << "the same bytes are not written again";
    // Same size, other bytes; then a longer text; then an empty one.
    for (std::string_view text : {"{\"a\":2}", "{\"a\":20}", ""}) {
        const ino_t before = Inode(path);
        EXPECT_TRUE(File::WriteAtomicIfChanged(path, text));
        EXPECT_EQ(File::ReadAllText(path), std::string(text));
        EXPECT_NE(Inode(path), before) << text;
    }
    EXPECT_EQ(File::ListFiles(folders.data() + "/store"), std::vector<std::string>{"config.json"});

    // A changed file that cannot be replaced is reported as not written.
    const std::string blocked = folders.data() + "/blocked";
    fs::create_directories(blocked + "/inside");
    EXPECT_FALSE(File::WriteAtomicIfChanged(blocked, std::string_view("x")));
    EXPECT_TRUE(log.ContainsError("cannot write " + blocked));
}

TEST_F(FileTest, ReadsOfMissingFilesAreEmptyAndHelpersWork) {
    EXPECT_EQ(File::ReadAllBytes(folders.data() + "/missing"), std::nullopt);
    const std::string path = folders.data() + "/a.bin";
    engine::io::Bytes bytes{0, 1, 2, 255};
    ASSERT_TRUE(File::WriteAtomic(path, bytes));
    EXPECT_EQ(File::ReadAllBytes(path), bytes);
    EXPECT_EQ(File::FileName(path), "a.bin");
    std::string aside = File::SetAside(path);
    EXPECT_EQ(aside, path + ".damaged");
    EXPECT_FALSE(File::Exists(path));
    // A second damaged file keeps the first one set aside.
    ASSERT_TRUE(File::WriteAtomic(path, engine::io::Bytes{9}));
    EXPECT_EQ(File::SetAside(path), path + ".damaged.1");
    EXPECT_EQ(File::ReadAllBytes(path + ".damaged"), bytes);
    EXPECT_EQ(File::SetAside(path), "") << "nothing left to set aside";
    EXPECT_TRUE(File::DeleteDirectory(folders.data()));
    EXPECT_FALSE(File::DirectoryExists(folders.data()));
}

// Background writes: each path's last bytes win, in the order asked, and a read or a folder's
// removal right after sees them made.
TEST_F(FileTest, BackgroundWritesAreSeenByTheNextReadAndTheLastOfEachPathWins) {
    const std::string a = folders.data() + "/stores/a.json", b = folders.data() + "/stores/./b.json";
    for (int i = 0; i < 50; ++i) {
        File::WriteAtomicInBackground(a, "a" + std::to_string(i));
        File::WriteAtomicInBackground(b, std::string(64 * 1024, static_cast<char>('0' + i % 10)), true);
    }
    EXPECT_EQ(File::ReadAllText(a), "a49") << "no wait for the writer before the read";
    EXPECT_EQ(File::ReadAllText(folders.data() + "/stores/b.json"), std::string(64 * 1024, '9'));

    // A write made at once after a queued one of the same file comes after it.
    File::WriteAtomicInBackground(a, std::string(1 << 20, 'q'));
    ASSERT_TRUE(File::WriteAtomic(a, std::string_view("now")));
    EXPECT_EQ(File::ReadAllText(a), "now");

    // A folder removed after a write into it was asked stays removed.
    File::WriteAtomicInBackground(folders.data() + "/gone/c.json", std::string(1 << 20, 'c'));
    EXPECT_TRUE(File::DeleteDirectory(folders.data() + "/gone"));
    File::FinishBackgroundWrites();
    EXPECT_FALSE(File::DirectoryExists(folders.data() + "/gone"));
    EXPECT_EQ(File::ListFiles(folders.data() + "/stores"), (std::vector<std::string>{"a.json", "b.json"}));
}

TEST_F(FileTest, AFailedBackgroundWriteKeepsThePreviousFileAndSaysSo) {
    const std::string path = folders.data() + "/blocked";
    fs::create_directories(path + "/inside");
    EXPECT_FALSE(File::Writable(path)) << "told at once";
    EXPECT_TRUE(File::Writable(folders.data() + "/absent/deeper/file.json"));
    bool failed = false;
    File::WriteAtomicInBackground(path, "x", false, [&] { failed = true; });
    File::FinishBackgroundWrites();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(log.ContainsError("cannot write " + path));
    EXPECT_TRUE(File::DirectoryExists(path + "/inside"));
}

// The process ends right after asking: exit still makes every write asked.
TEST_F(FileTest, WritesStillQueuedWhenTheProcessEndsAreMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kFolder = "ORVIX_FILE_TEST_EXIT_FOLDER";
    if (!std::getenv(kFolder)) ::setenv(kFolder, folders.data().c_str(), 1);  // the child keeps ours
    const std::string folder = std::getenv(kFolder);
    const std::string big(8 << 20, 'b');
    EXPECT_EXIT(
        {
            File::WriteAtomicInBackground(folder + "/big.bin", big);
            File::WriteAtomicInBackground(folder + "/small.json", "first");
            File::WriteAtomicInBackground(folder + "/small.json", "last");
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    ::unsetenv(kFolder);
    EXPECT_EQ(File::ReadAllText(folder + "/big.bin"), big);
    EXPECT_EQ(File::ReadAllText(folder + "/small.json"), "last");
    EXPECT_EQ(File::RemoveWriteLeftovers(folder), 0u);
}

}  // namespace
