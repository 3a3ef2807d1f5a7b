#include "engine/io/File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

}  // namespace
