/*
 * Checks sharing by copy: the file goes into a shared folder under a readable name, the toast
 * receives the copy's path and the opener receives the folder. The folder, toast and opener are
 * static settings of ShareSheet, so the fixture points them at its own lists before a test and
 * puts them back afterwards.
 */
#include "platform/os/ShareSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/testing/EngineTest.h"

namespace platform::os {
namespace {

class ShareSheetTest : public engine::testing::EngineTest {
protected:
    std::vector<std::string> toasts;
    std::vector<std::string> opened;
    std::string shared;
    void SetUp() override {
        shared = folders.data() + "/shared";
        ShareSheet::SetSharedFolder(shared);
        ShareSheet::SetToast([this](const std::string& text) { toasts.push_back(text); });
        ShareSheet::SetOpenerForTests([this](const std::string& folder) { opened.push_back(folder); });
    }
    // The handlers capture this fixture, so they must be gone before it is, or a later share would
    // call into a dead object.
    void TearDown() override {
        ShareSheet::SetSharedFolder({});
        ShareSheet::SetToast(nullptr);
        ShareSheet::SetOpenerForTests(nullptr);
    }
};

TEST_F(ShareSheetTest, CopiesTheFileUnderTheNameGivenAndOpensTheFolder) {
    const std::string source = folders.data() + "/records/take_1.aac";
    ASSERT_TRUE(engine::io::File::WriteAtomic(source, std::string("ADTS")));
    // The last field names the copy, and the extension comes from the source file.
    ShareSheet::Share({source, "audio/aac", "Share your record", "New record", "text", "Été au studio"});
    EXPECT_EQ(engine::io::File::ReadAllText(shared + "/Été au studio.aac"), "ADTS");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], shared + "/Été au studio.aac");
    EXPECT_EQ(opened, std::vector<std::string>{shared});
}

// Separators and the line break become underscores, and leading dots go: "../../.bashrc" turns
// into ".._.._.bashrc" and then "_.._.bashrc". A name with nothing useful left falls back to the
// source's own. The limit is 120 bytes before the extension: 119 letters and a two-byte "é" make
// 121, so the whole "é" is dropped.
TEST_F(ShareSheetTest, TheCopysNameStaysAFileNameOfTheFolder) {
    const std::string source = "/data/records/take_1.aac";
    const std::pair<std::string, std::string> cases[] = {
        {"My beat", "My beat.aac"},
        {"", "take_1.aac"},
        {"../../.bashrc", "_.._.bashrc.aac"},
        {"a/b\\c\nd", "a_b_c_d.aac"},
        {" . . ", "take_1.aac"},
        {"///", "take_1.aac"},
        {std::string(130, 'x'), std::string(120, 'x') + ".aac"},
        {std::string(119, 'x') + "é", std::string(119, 'x') + ".aac"},  // not half a letter
    };
    for (const auto& [name, copy] : cases) EXPECT_EQ(ShareSheet::CopyName(source, name), copy) << name;
}

TEST_F(ShareSheetTest, CopiesGoUnderTheAppsDataFolderByDefault) {
    // An empty folder means the default, which replaces the one chosen in SetUp.
    ShareSheet::SetSharedFolder({});
    EXPECT_EQ(ShareSheet::SharedFolder(), engine::io::Paths::persistentDataPath() + "/shared");
}

TEST_F(ShareSheetTest, AMissingFileIsToldAndNothingOpens) {
    // No copy name is given, so a copy would have been called gone.aac after its source.
    ShareSheet::Share({folders.data() + "/records/gone.aac", "audio/aac", "t", "s", "x"});
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "") << "the app says it failed";
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(engine::io::File::Exists(shared + "/gone.aac"));
}

}  // namespace
}  // namespace platform::os
