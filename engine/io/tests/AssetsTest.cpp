/*
 * Checks asset and resource lookup against real files in folders of the test's own. SetUp points
 * Paths at two asset roots and fills them, and the tests then ask by name only. Both tests read
 * the same small set of files.
 */
#include "engine/io/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Paths.h"
#include "engine/testing/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using engine::io::Assets;
using engine::io::File;
using engine::io::Resources;

class AssetsTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        generated = folders.root() / "generated";
        source = folders.root() / "source";
        engine::io::Paths::Override({folders.root() / "data",
                                     folders.root() / "cache",
                                     folders.root() / "config",
                                     {generated, source}});
        // The same name holds different text in each root, so the text read back tells which root
        // was searched first.
        File::WriteAtomic((generated / "SamplesOrvix/kick.opus").string(), std::string_view("gen"));
        File::WriteAtomic((source / "SamplesOrvix/kick.opus").string(), std::string_view("src"));
        File::WriteAtomic((source / "resources/i18n/en.json").string(), std::string_view("{}"));
        // Lies just above both roots, so "../secret.txt" from either names a file that exists: an
        // empty answer is then a refusal, not a miss.
        File::WriteAtomic((folders.root() / "secret.txt").string(), std::string_view("no"));
    }
    fs::path generated, source;
};

TEST_F(AssetsTest, FindsAssetsInOrderAndResourcesWithoutExtension) {
    EXPECT_EQ(Assets::ReadText("SamplesOrvix/kick.opus"), "gen") << "generated assets come first";
    EXPECT_EQ(Assets::ReadText("SamplesOrvix/none.opus"), std::nullopt);
    EXPECT_EQ(Resources::LoadText("i18n/en"), "{}");
    EXPECT_EQ(Resources::LoadText("i18n/en.json"), "{}");
    EXPECT_EQ(Resources::LoadText("i18n/fr"), std::nullopt);
}

TEST_F(AssetsTest, NamesThatLeaveTheAssetFoldersAreRefused) {
    for (const char* name : {"../secret.txt", "/etc/passwd", "SamplesOrvix/../../secret.txt", ""}) {
        EXPECT_EQ(Assets::PathOf(name), "") << name;
        EXPECT_EQ(Resources::PathOf(name), "") << name;
    }
}

}  // namespace
