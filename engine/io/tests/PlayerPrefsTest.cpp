/*
 * Drives the settings store through its real file. The pattern is to set, save, Unload and read
 * again: Unload empties the memory, so what the getters then return must have come from the file.
 * Failures are made by spoiling the file or blocking its place, and are checked through the
 * captured log.
 */
#include "engine/io/PlayerPrefs.h"

#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::io::File;
using engine::io::PlayerPrefs;

class PlayerPrefsTest : public engine::testing::EngineTest {};

TEST_F(PlayerPrefsTest, ValuesSurviveASaveAndTypesStayApart) {
    PlayerPrefs::SetInt("HapticsEnabled", 1);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("name", "dé");
    EXPECT_EQ(PlayerPrefs::GetString("HapticsEnabled", "none"), "none") << "an int key is not a string";
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Unload();
    EXPECT_EQ(PlayerPrefs::GetInt("HapticsEnabled"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "dé");
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 7), 7);

    PlayerPrefs::DeleteKey("name");
    PlayerPrefs::SetInt("later", 2);
    // The file still holds the state of the first save, with "name" and without "later".
    PlayerPrefs::Unload();  // not saved: lost
    EXPECT_TRUE(PlayerPrefs::HasKey("name"));
    EXPECT_FALSE(PlayerPrefs::HasKey("later"));
}

TEST_F(PlayerPrefsTest, SavedOnPauseAndQuit) {
    PlayerPrefs::AttachTo(*engine);
    PlayerPrefs::SetInt("a", 1);
    engine->SetApplicationPause(true);
    // Set after the pause has saved, so only the quit can bring it to the file.
    PlayerPrefs::SetInt("b", 2);
    engine->Quit();
    PlayerPrefs::Unload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
}

// Saves are written off the main thread: one that failed is written again by the next save,
// though nothing changed since.
TEST_F(PlayerPrefsTest, ASaveThatFailedIsWrittenByTheNextOne) {
    File::CreateDirectory(PlayerPrefs::FilePath() + "/inside");  // a folder in the file's place
    PlayerPrefs::SetInt("kept", 5);
    // True although the write will fail, as it is only queued here.
    EXPECT_TRUE(PlayerPrefs::Save());
    // The failure is logged from the writer's side, so the log is checked only after this wait.
    File::FinishBackgroundWrites();
    EXPECT_TRUE(log.ContainsError("the settings could not be saved"));
    ASSERT_TRUE(File::DeleteDirectory(PlayerPrefs::FilePath()));
    // The value is unchanged since the last save; the failure flag alone makes this one write.
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Unload();
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 5);
}

TEST_F(PlayerPrefsTest, DamagedFileIsLoggedSetAsideAndReadAsEmpty) {
    // In turn: JSON cut short, an array instead of an object, an unknown type tag, and bytes that
    // are not JSON.
    for (const char* damaged :
         {"{\"a\": {\"t\": \"i\", \"v\": ", "[1,2]", "{\"a\": {\"t\": \"q\", \"v\": 1}}", "\xff\xfe"}) {
        // Without this the store would still count as loaded from the round before and would not
        // read the new file.
        PlayerPrefs::Unload();
        ASSERT_TRUE(File::WriteAtomic(PlayerPrefs::FilePath(), std::string_view(damaged)));
        EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1) << damaged;
        EXPECT_TRUE(log.ContainsError("damaged settings file")) << damaged;
        EXPECT_TRUE(File::Exists(PlayerPrefs::FilePath() + ".damaged")) << damaged;
        log.Clear();
    }
    PlayerPrefs::SetInt("a", 3);
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Unload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 3);
}

}  // namespace
