#include "platform/os/ShareSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/File.h"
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
    void TearDown() override {
        ShareSheet::SetSharedFolder({});
        ShareSheet::SetToast(nullptr);
        ShareSheet::SetOpenerForTests(nullptr);
    }
};

TEST_F(ShareSheetTest, CopiesTheFileNamesItAndOpensTheFolder) {
    const std::string source = folders.data() + "/records/take_1.aac";
    ASSERT_TRUE(engine::io::File::WriteAtomic(source, std::string("ADTS")));
    ShareSheet::Share({source, "audio/aac", "Share your record", "New record", "text"});
    EXPECT_EQ(engine::io::File::ReadAllText(shared + "/take_1.aac"), "ADTS");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], shared + "/take_1.aac");
    EXPECT_EQ(opened, std::vector<std::string>{shared});
}

TEST_F(ShareSheetTest, AMissingFileIsToldAndNothingOpens) {
    ShareSheet::Share({folders.data() + "/records/gone.aac", "audio/aac", "t", "s", "x"});
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "") << "the app says it failed";
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(engine::io::File::Exists(shared + "/gone.aac"));
}

}  // namespace
}  // namespace platform::os
