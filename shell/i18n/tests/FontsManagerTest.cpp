/*
 * Runs FontsManager frame by frame against a chosen list of installed fonts and records the events
 * it sends. The fixture supplies its three collaborators: an initialisation flag the test can
 * flip, a device, and a sender that appends to a list. The tests check that the font check waits
 * for initialisation, reports once, and leaves a PlayerPrefs mark that stops a later component
 * from reporting again.
 */
#include "shell/i18n/FontsManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/DeviceManagerImpl.h"
#include "platform/android/DeviceFacts.h"

using namespace StompwellScripts::i18n;
using Orvix::Kit::BaseKit::Devices::DeviceManagerImpl;
using platform::android::DeviceFacts;

namespace {

// A device with fixed model and country whose editor flag the test chooses; the model comes back
// as "DeviceType" in the expected JSON.
class Device : public DeviceManagerImpl {
public:
    explicit Device(bool editor = false) : DeviceManagerImpl("Pixel 8", "FR"), editor_(editor) {}
    bool IsEditor() const override { return editor_; }

private:
    bool editor_;
};

class FontsManagerTest : public engine::testing::EngineTest {
protected:
    struct Sent {
        std::string type, json;
    };
    std::vector<Sent> sent;
    bool initialized = false;
    Device device;

    void SetUp() override {
        DeviceFacts::SetLocale("fr_FR.UTF-8");
        DeviceFacts::SetSdkInt(34);
    }
    // The locale, SDK level and font list set by a test are static state and would otherwise reach
    // the next one.
    void TearDown() override { DeviceFacts::Reset(); }

    void Start(Device* d) {
        FontsManager::Collaborators services{
            [this] { return initialized; },
            [d] { return static_cast<Orvix::Kit::BaseKit::Devices::DeviceManager*>(d); },
            [this](const std::string& t, const std::string& j) {
                sent.push_back({t, j});
            }};
        engine::GameObject::Create("Fonts")->AddComponent<FontsManager>(services);
    }
};

TEST_F(FontsManagerTest, MissingCjkFontIsReportedOnceAfterInitialisation) {
    DeviceFacts::SetInstalledFonts(std::vector<std::string>{"/system/fonts/Roboto-Regular.ttf"});
    Start(&device);
    Frames(3);
    EXPECT_TRUE(sent.empty());  // waits for the application root
    initialized = true;
    Frames(2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, "fonts_manager_font_not_found");
    EXPECT_EQ(
        sent[0].json,
        R"({"DeviceTarget":"Android","DeviceType":"Pixel 8","DeviceVersion":"34","DeviceLang":"France",)"
        R"("DeviceCode":"fr-FR","FallBackFound":false,"Message":"  Could not find NotoCJK !  "})");
    EXPECT_TRUE(log.Contains("FontsManager - Could not find NotoCJK !"));
    EXPECT_FALSE(log.Contains("Could not find Roboto"));
    EXPECT_EQ(engine::io::PlayerPrefs::GetInt("FontsManagerSentEvent"), 1);

    // A second component finds the mark set by the first, so the count stays at one.
    Start(&device);
    Frames(2);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(FontsManagerTest, BothMissingAndBothPresent) {
    DeviceFacts::SetInstalledFonts(std::vector<std::string>{});
    initialized = true;
    Start(&device);
    Frames(2);
    ASSERT_EQ(sent.size(), 1u);
    // Both findings share one event. Each is wrapped in two spaces, which makes four between them.
    EXPECT_NE(sent[0].json.find(R"("Message":"  Could not find Roboto !    Could not find NotoCJK !  ")"),
              std::string::npos);

    // All present: nothing sent, the check still counts as done.
    engine::io::PlayerPrefs::DeleteKey("FontsManagerSentEvent");
    DeviceFacts::SetInstalledFonts(std::nullopt);
    sent.clear();
    Start(&device);
    Frames(2);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(engine::io::PlayerPrefs::GetInt("FontsManagerSentEvent"), 1);
}

TEST_F(FontsManagerTest, EditorChecksNothing) {
    DeviceFacts::SetInstalledFonts(std::vector<std::string>{});
    initialized = true;
    Device editor(true);
    Start(&editor);
    Frames(2);
    EXPECT_TRUE(sent.empty());
    // The editor run leaves no mark at all, unlike a check that found all fonts present.
    EXPECT_FALSE(engine::io::PlayerPrefs::HasKey("FontsManagerSentEvent"));
}

}  // namespace
