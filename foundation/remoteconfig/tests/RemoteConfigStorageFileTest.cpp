/*
 * Checks the remote-config store on disk: the exact text it writes, and what it does at start with
 * a file that is damaged or cannot be read. The two failures are treated differently. Damaged
 * content is moved to a ".damaged" file and the store goes on with a new one, while an unreadable
 * file is left in place. Restarts are played by constructing another store with the same version.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/remoteconfig/RemoteConfigStorage.h"

namespace {

using engine::io::File;
using namespace Orvix::Kit::RemoteConfigKit;

class RemoteConfigStorageFileTest : public engine::testing::EngineTest {};

TEST_F(RemoteConfigStorageFileTest, WritesTheCompactFormatAndReadsItBack) {
    RemoteConfigStorageFile storage("v1");
    EXPECT_EQ(storage.FilePath(), folders.data() + "/remote-config-storage-file" + "v1");
    storage.SaveValue({"catalog_file_id", "cat-7", "2026-12-25T10:00:00+00:00", false});
    EXPECT_EQ(File::ReadAllText(storage.FilePath()),
              "{\"catalog_file_id\":{\"key\":\"catalog_file_id\",\"value\":\"cat-7\","
              "\"updateDate\":\"2026-12-25T10:00:00+00:00\",\"local\":false}}");
    // The second store has only the file to go by, so this covers reading as well as writing.
    RemoteConfigStorageFile again("v1");
    ASSERT_TRUE(again.GetSavedValue("catalog_file_id"));
    EXPECT_EQ(again.GetSavedValue("catalog_file_id")->value, "cat-7");
    EXPECT_TRUE(again.DeleteValue("catalog_file_id"));
    EXPECT_FALSE(again.DeleteValue("catalog_file_id"));
    // Deleting the last value leaves an empty object, not an empty file, which would count as
    // damaged at the next start.
    EXPECT_EQ(File::ReadAllText(storage.FilePath()), "{}");
}

// A damaged file is reported once: set aside for inspection, and the store starts empty.
TEST_F(RemoteConfigStorageFileTest, DamagedFilesAreSetAsideAndReportedOnce) {
    const std::string path = RemoteConfigStorageFile::RemoteConfigStorageDataPath() + "v1";
    // Four kinds of damage: no text at all, an entry with a number for its key and the other
    // members missing, valid JSON that is not an object, and text that breaks off.
    for (const char* damaged : {"", "{\"k\":{\"key\":1}}", "[]", "{\"k\":"}) {
        SCOPED_TRACE(damaged);
        log.Clear();
        // Removes the copy set aside in the round before, so the check below sees this round's
        // text.
        File::Delete(path + ".damaged");
        File::WriteAtomic(path, std::string_view(damaged));
        RemoteConfigStorageFile storage("v1");
        EXPECT_TRUE(storage.GetAllSavedValues().empty());
        // This second start must find nothing to report, because the first one already moved the
        // damaged file away; the log still holds one error.
        EXPECT_TRUE(RemoteConfigStorageFile("v1").GetAllSavedValues().empty());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.ContainsError("damaged state file " + path));
        EXPECT_EQ(File::ReadAllText(path + ".damaged"), damaged);
        storage.SaveValue({"k", "v", "2026-12-25T10:00:00+00:00", true});
        // A new store reads the value back, so saving works again at the original path after the
        // damage.
        EXPECT_TRUE(RemoteConfigStorageFile("v1").GetSavedValue("k"));
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

// A read that fails says nothing of what is stored: the file stays, and the run's values are kept
// in memory.
TEST_F(RemoteConfigStorageFileTest, AFileThatCannotBeReadIsLeftAsItIs) {
    const std::string path = RemoteConfigStorageFile::RemoteConfigStorageDataPath() + "v1";
    // Reading /proc/self/mem from its start fails with an I/O error, even for root.
    std::filesystem::create_directories(folders.data());
    // The link makes the state file exist and yet fail to read, a different case from a missing
    // file.
    std::filesystem::create_symlink("/proc/self/mem", path);
    RemoteConfigStorageFile storage("v1");
    EXPECT_TRUE(log.ContainsError("cannot read the state file " + path));
    // Save, delete and save again must all work in memory although the file cannot be used.
    storage.SaveValue({"k", "v", "2026-12-25T10:00:00+00:00", false});
    EXPECT_TRUE(storage.DeleteValue("k"));
    storage.SaveValue({"j", "w", "2026-12-25T10:00:00+00:00", false});
    EXPECT_EQ(storage.GetSavedValue("j")->value, "w");
    // Replacing the file would have left a regular file where the link was, so the link shows that
    // nothing was written over it.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(File::Exists(path + ".damaged"));
}

}  // namespace
