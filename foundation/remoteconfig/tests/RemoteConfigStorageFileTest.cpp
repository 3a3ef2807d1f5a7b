#include <gtest/gtest.h>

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
    RemoteConfigStorageFile again("v1");
    ASSERT_TRUE(again.GetSavedValue("catalog_file_id"));
    EXPECT_EQ(again.GetSavedValue("catalog_file_id")->value, "cat-7");
    EXPECT_TRUE(again.DeleteValue("catalog_file_id"));
    EXPECT_FALSE(again.DeleteValue("catalog_file_id"));
    EXPECT_EQ(File::ReadAllText(storage.FilePath()), "{}");
}

// A damaged file is reported once: set aside for inspection, and the store starts empty.
TEST_F(RemoteConfigStorageFileTest, DamagedFilesAreSetAsideAndReportedOnce) {
    const std::string path = RemoteConfigStorageFile::RemoteConfigStorageDataPath() + "v1";
    for (const char* damaged : {"", "{\"k\":{\"key\":1}}", "[]", "{\"k\":"}) {
        SCOPED_TRACE(damaged);
        log.Clear();
        File::Delete(path + ".damaged");
        File::WriteAtomic(path, std::string_view(damaged));
        RemoteConfigStorageFile storage("v1");
        EXPECT_TRUE(storage.GetAllSavedValues().empty());
        EXPECT_TRUE(RemoteConfigStorageFile("v1").GetAllSavedValues().empty());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.ContainsError("damaged state file " + path));
        EXPECT_EQ(File::ReadAllText(path + ".damaged"), damaged);
        storage.SaveValue({"k", "v", "2026-12-25T10:00:00+00:00", true});
        EXPECT_TRUE(RemoteConfigStorageFile("v1").GetSavedValue("k"));
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

}  // namespace
