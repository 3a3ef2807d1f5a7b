/*
 * Checks that the file store keeps its JSON index and its files folder in step through storing,
 * removing, restarting and failing. A restart is played by constructing another storage on the
 * same path manager, since the constructor loads and verifies the index. Several tests therefore
 * first arrange the disk by hand, then construct a storage, then compare the folder, the index
 * text and the store's answers.
 */
#include "foundation/files/OrvixFilesStorage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Exception.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::io::File;
using namespace Orvix::Kit::OrvixFiles;

class OrvixFilesStorageTest : public engine::testing::EngineTest {
protected:
    OrvixFilesPathManager paths{OrvixFilesRootDataPath::TemporaryCachePath};
    // The marker tells a missing index from one that exists but is empty.
    std::string Index() { return File::ReadAllText(paths.ConfigPath()).value_or("<none>"); }
    // Writes into the files folder behind the store's back, so no index entry is made. The folder
    // path ends with a slash, hence the plain concatenation.
    void Put(const std::string& name, const std::string& text) {
        File::WriteAtomic(paths.SaveFolderPath() + name, std::string_view(text));
    }
};

TEST_F(OrvixFilesStorageTest, RootFoldersAreTheOtherWayRound) {
    // TemporaryCachePath leads to the data folder and PersistentDataPath to the cache folder. Code
    // that picks a root by the enumerator's name alone would look in the wrong place.
    EXPECT_EQ(paths.RootFolder(), folders.data());
    EXPECT_EQ(paths.ConfigPath(), folders.data() + "/OrvixFiles/Config/config.json");
    EXPECT_EQ(OrvixFilesPathManager(OrvixFilesRootDataPath::PersistentDataPath).RootFolder(),
              folders.cache());
    // A value that matches no known root is refused at construction instead of falling back to
    // some folder.
    EXPECT_THROW(OrvixFilesPathManager(static_cast<OrvixFilesRootDataPath>(7)),
                 engine::ArgumentOutOfRangeException);
}

TEST_F(OrvixFilesStorageTest, StoresReadsAndRemovesWithTheIndexInStep) {
    OrvixFilesStorage storage(&paths);
    EXPECT_EQ(Index(), "{}") << "first start: the index is saved empty";
    ASSERT_TRUE(storage.StoreNewFile("pack1", {1, 2, 3}, std::nullopt));
    auto file = storage.GetFile("pack1");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filePath, paths.SaveFolderPath() + "pack1");
    EXPECT_EQ(File::ReadAllBytes(file->filePath), (engine::io::Bytes{1, 2, 3}));
    // The index is compared as exact text: compact JSON, the id repeated inside its entry, and a
    // missing MIME type written as null rather than left out.
    EXPECT_EQ(Index(),
              "{\"pack1\":{\"fileId\":\"pack1\",\"mimeType\":null,\"filePath\":\"" + file->filePath + "\"}}");

    storage.RemoveStoredFile("pack1");
    // Removing an id that was never stored must neither throw nor disturb the index.
    storage.RemoveStoredFile("never-stored");
    EXPECT_FALSE(File::Exists(file->filePath));
    EXPECT_EQ(Index(), "{}");
}

TEST_F(OrvixFilesStorageTest, StartUpReconcilesIndexAndFolder) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> expectedIds;
    };
    // Builds one index member. The path is free text, so a case can give one that does not match
    // the present files folder.
    auto entry = [&](const std::string& id, const std::string& path) {
        return "\"" + id + "\":{\"fileId\":\"" + id + "\",\"mimeType\":null,\"filePath\":\"" + path + "\"}";
    };
    // In the first case the entry for "kept" carries a path under /old/root. The entry survives
    // because its file is in the folder, and the path check in the loop expects the present folder
    // instead of the old one.
    const Case cases[] = {
        {"orphan file is deleted, entry without file dropped",
         [&] {
             Put("kept", "k");
             Put("orphan", "o");
             File::WriteAtomic(paths.ConfigPath(), "{" + entry("kept", "/old/root/kept") + "," +
                                                       entry("missing", "/x/missing") + "}");
         },
         {"kept"}},
        {"no files folder empties the index",
         [&] { File::WriteAtomic(paths.ConfigPath(), "{" + entry("a", "/x/a") + "}"); },
         {}},
        {"damaged index is rebuilt from the files",
         [&] {
             // With the index text cut off in the middle, the two file names are the only source
             // left for the ids.
             Put("a", "1");
             Put("b", "2");
             File::WriteAtomic(paths.ConfigPath(), std::string_view("{\"a\": {\"fileId\""));
         },
         {"a", "b"}},
        {"unsafe ids in the index are dropped",
         [&] {
             Put("good", "g");
             File::WriteAtomic(paths.ConfigPath(),
                               "{" + entry("../evil", "/x/evil") + "," + entry("good", "/x/good") + "}");
         },
         {"good"}},
    };
    for (const auto& c : cases) {
        // Both the index and the files go, so a case starts without anything left by the one
        // before. The log is not cleared, which lets the damaged-index message be checked after
        // the loop.
        File::DeleteDirectory(paths.RootFolder() + "/OrvixFiles");
        c.arrange();
        OrvixFilesStorage storage(&paths);
        std::vector<std::string> ids;
        for (const auto& name : File::ListFiles(paths.SaveFolderPath())) {
            EXPECT_TRUE(storage.IsFileStoredLocally(name)) << c.name << ": " << name;
            ids.push_back(name);
        }
        // The listing is taken after the storage was constructed, so a file that start-up should
        // have deleted would show up here as an extra id.
        EXPECT_EQ(ids, c.expectedIds) << c.name;
        for (const auto& id : c.expectedIds) {
            EXPECT_EQ(storage.GetFile(id)->filePath, paths.SaveFolderPath() + id) << c.name;
        }
        // What was saved reads back the same.
        OrvixFilesStorage again(&paths);
        // A second storage starts from what the first one left on disk, which shows that the
        // reconciled state was saved and not just held in memory.
        for (const auto& id : c.expectedIds) EXPECT_TRUE(again.IsFileStoredLocally(id)) << c.name;
    }
    EXPECT_TRUE(log.ContainsError("damaged index"));
}

// A files folder that cannot be listed says nothing of what it holds: the index stays, and once
// the folder can be listed again every stored file is still there.
TEST_F(OrvixFilesStorageTest, AFolderThatCannotBeListedKeepsTheStore) {
    {
        // The inner scope ends this storage before the folder is moved; the next one has only the
        // disk to go by.
        OrvixFilesStorage storage(&paths);
        ASSERT_TRUE(storage.StoreNewFile("pack1", {1, 2, 3}, std::string("application/zip")));
    }
    const std::string index = Index();
    std::string folder = paths.SaveFolderPath();
    // The slash must go because the rename and the link need the name of the folder itself, and
    // ".real" has to be added to that name, not placed inside the folder.
    if (folder.back() == '/') folder.pop_back();
    std::filesystem::rename(folder, folder + ".real");
    std::filesystem::create_symlink(folder, folder);  // listing it loops
    {
        OrvixFilesStorage blind(&paths);
        // With no listing to compare against, the id must still be answered from the index.
        EXPECT_TRUE(blind.IsFileStoredLocally("pack1"));
    }
    EXPECT_TRUE(log.ContainsError("cannot list the stored files in " + paths.SaveFolderPath()));
    // The index must be unchanged to the character: had this start taken the failed listing for an
    // empty folder, it would have been saved as {}.
    EXPECT_EQ(Index(), index);

    // Removes the link itself; the real folder is still waiting under its other name.
    std::filesystem::remove(folder);
    std::filesystem::rename(folder + ".real", folder);
    // The first start shows that the entry survived the blind one, the second that verifying
    // against the restored folder did not drop it.
    for (int start = 0; start < 2; ++start) {
        OrvixFilesStorage storage(&paths);
        ASSERT_TRUE(storage.IsFileStoredLocally("pack1")) << "start " << start;
        // The stored file holds just the raw bytes, so the MIME type shows that the entry came
        // from the index and was not rebuilt from the folder.
        EXPECT_EQ(storage.GetFile("pack1")->mimetype, "application/zip");
        EXPECT_EQ(File::ReadAllBytes(paths.SaveFolderPath() + "pack1"), (engine::io::Bytes{1, 2, 3}));
    }
}

TEST_F(OrvixFilesStorageTest, UnsafeIdsAndFailedWritesChangeNothing) {
    OrvixFilesStorage storage(&paths);
    // A parent path, a separator, a leading dot and an empty name: four ways of not being a plain
    // name. Storing returns false for them, and the query answers false without throwing.
    for (const char* id : {"../outside", "a/b", ".hidden", ""}) {
        EXPECT_FALSE(storage.StoreNewFile(id, {1}, std::nullopt)) << id;
        EXPECT_FALSE(storage.IsFileStoredLocally(id)) << id;
    }
    // Joined to the files folder, "../outside" would land one level up, in OrvixFiles, so that is
    // where a stray file would be.
    EXPECT_FALSE(File::Exists(paths.RootFolder() + "/OrvixFiles/outside"));

    ASSERT_TRUE(storage.StoreNewFile("f", {1}, std::nullopt));
    // A folder in the way makes the write fail: the old file and its entry stay.
    File::CreateDirectory(paths.SaveFolderPath() + "g");
    EXPECT_FALSE(storage.StoreNewFile("g", {2}, std::nullopt));
    // The entry may exist only if the write succeeded; otherwise the index would name a file that
    // is not there.
    EXPECT_FALSE(storage.IsFileStoredLocally("g"));
    EXPECT_TRUE(storage.IsFileStoredLocally("f"));
}

}  // namespace
