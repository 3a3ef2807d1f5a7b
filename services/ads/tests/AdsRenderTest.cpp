// Off-screen pictures of the consent dialog, the test network's banner and its interstitial, at
// phone and 4:3 sizes; kept where ADS_PNG_DIR points, for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/MediationDebugger.h"
#include "services/ads/SwlConsentDialog.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Ads {
namespace {

// The bool parameter picks the screen: false keeps 540 by 960, true makes it 768 by 1024 with a
// 4:3 device ratio. A test may change the size or the language midway, since SetUp sets both
// afresh before the next one.
class AdsRenderTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    int width = 540, height = 960;

    void SetUp() override {
        if (GetParam()) {
            width = 768;
            height = 1024;
            // The ratio is told apart from the pixel size, so both must change together: the
            // dialog is given this device, and its test expects a popup scale of 0.6 here and 1 on
            // the phone.
            device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
        }
        engine::ui::Screen::SetSize(width, height);
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    }
    void TearDown() override {
        // Font metrics and screen size are set through static calls, so what one test leaves there
        // would be seen by the next.
        engine::ui::FontMetrics::Install(nullptr);
        engine::ui::Screen::Reset();
    }
    // A stand-in for the screen under the adverts.
    void Screen() {
        engine::GameObject* root = engine::ui::CreateUIObject("Screen", nullptr);
        auto& rect = engine::ui::RectTransform::Of(*root);
        // Anchors from corner to corner with a zero size delta stretch the rectangle over its
        // whole parent.
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetSizeDelta({0, 0});
        root->AddComponent<engine::ui::Canvas>();
        // Times 255 this is about 41, 31, 77, the colour the tests look for wherever the screen
        // should show.
        root->AddComponent<engine::ui::Image>()->SetColor({0.16f, 0.12f, 0.3f, 1});
    }
    // The frame before Draw lets newly built objects settle. An ASSERT that fails in here leaves
    // only this helper, and the calling test goes on.
    void Shoot(const std::string& name, engine::render::testing::UiShot& shot) {
        ASSERT_TRUE(shot.ok());
        Frame();
        shot.Draw();
        const std::string file = name + (GetParam() ? "_tablet.png" : "_phone.png");
        ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / file).string()));
        // The picture has already been saved under the test's own folder, so saving is tested
        // without the variable too; a set variable adds a second copy of the same name.
        if (const char* dir = std::getenv("ADS_PNG_DIR")) {
            ASSERT_TRUE(shot.Save((std::filesystem::path(dir) / file).string()));
        }
    }
    // Depth first: the object's own text, then the texts of each child's subtree in child order.
    // The pointers are borrowed and hold only while the objects live.
    static std::vector<const engine::ui::Text*> TextsUnder(const engine::GameObject* object) {
        std::vector<const engine::ui::Text*> texts;
        if (const auto* text = object->GetComponent<engine::ui::Text>()) texts.push_back(text);
        for (std::size_t i = 0; i < object->childCount(); ++i)
            for (const engine::ui::Text* inner : TextsUnder(object->GetChild(i))) texts.push_back(inner);
        return texts;
    }
    // Each channel may be off by up to 29, which leaves room for blending. The banner's 28, 92,
    // 219 and the screen's 41, 31, 77 are 61 apart in green, so one cannot pass for the other.
    static bool Near(engine::render::Rgba8 pixel, int r, int g, int b) {
        return std::abs(pixel.r - r) < 30 && std::abs(pixel.g - g) < 30 && std::abs(pixel.b - b) < 30;
    }
};

TEST_P(AdsRenderTest, ConsentDialog) {
    for (const auto language :
         {i18n::LocalizationManager::Language::English, i18n::LocalizationManager::Language::French}) {
        // SetUp has loaded English; each round loads its own language before the dialog is built
        // and measured.
        i18n::LocalizationManager::LoadLanguageFile(language, false);
        Screen();
        SwlConsentDialog* dialog = SwlConsentDialog::Build(nullptr, &device);
        dialog->gameObject().SetActive(true);
        engine::render::testing::UiShot shot(width, height);
        const bool french = language == i18n::LocalizationManager::Language::French;
        Shoot(french ? "consent_dialog_fr" : "consent_dialog", shot);
        EXPECT_EQ(dialog->popupContainer()->localScale().x, GetParam() ? 0.6f : 1.0f);
        // The description's room holds its lines and no empty band, and the buttons follow it.
        const engine::ui::Text* text = dialog->description();
        const engine::ui::Rect room = text->rectTransform().rect();
        EXPECT_LE(text->preferredHeight(), room.height + 0.5f) << french;
        // With a room 400 high, the two checks together ask for a text over 340 and at most 400.5
        // high.
        EXPECT_GT(text->preferredHeight(), room.height - 60) << french;
        // The accept button's purple beside its label, the dimmed screen at a corner.
        const engine::ui::Rect accept = dialog->acceptButton()->rectTransform().worldRect();
        // A tenth of the width in from the left edge, at mid height, to stay clear of the label.
        const auto pixel = shot.Pixel({accept.x + accept.width * 0.1f, accept.center().y});
        EXPECT_TRUE(Near(pixel, 115, 92, 255)) << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
        // If the screen is darkened towards black, blue shows it first: 77 must fall to 47 or less
        // to count as different.
        EXPECT_FALSE(Near(shot.Pixel({2, 2}), 41, 31, 77)) << "the screen under it is dimmed";
        engine::GameObject::Destroy(&dialog->gameObject());
        // A frame for the destruction to take effect before the next language builds its own
        // dialog.
        Frame();
    }
}

// A 4:3 window held sideways: the popup shrinks below its 4:3 scale so that it stands inside the
// window with a margin, its buttons included, in both languages.
TEST_P(AdsRenderTest, HeldSidewaysTheConsentDialogStandsInsideTheWindow) {
    if (!GetParam()) GTEST_SKIP() << "a 4:3 screen only";
    engine::ui::Screen::SetSize(1024, 768);
    // No picture is taken in this test, so the renderer's metrics are installed by hand for the
    // text heights measured below.
    engine::render::UiRenderer::InstallFontMetrics();
    for (const auto language :
         {i18n::LocalizationManager::Language::English, i18n::LocalizationManager::Language::French}) {
        i18n::LocalizationManager::LoadLanguageFile(language, false);
        SwlConsentDialog* dialog = SwlConsentDialog::Build(nullptr, &device);
        dialog->gameObject().SetActive(true);
        Frame();
        // Brings the layout up to date, so that the rectangles read next are the final ones.
        engine::ui::Canvas::ForceUpdateCanvases();
        const engine::ui::Rect popup = dialog->popupContainer()->worldRect();
        EXPECT_GE(popup.yMin(), 10.0f);
        // The window is 768 high, so 10 and 758 leave a margin of 10 at both ends and at most 748
        // for the popup.
        EXPECT_LE(popup.yMax(), 758.0f);
        EXPECT_GT(popup.height, 600.0f) << "no smaller than it must be";
        const engine::ui::Text* text = dialog->description();
        EXPECT_LE(text->preferredHeight(), text->rectTransform().rect().height + 0.5f) << "every line shows";
        for (const engine::ui::Button* button : {dialog->acceptButton(), dialog->declineButton()}) {
            const engine::ui::Rect r = button->rectTransform().worldRect();
            // The popup is already known to stand inside the window, so a button inside the popup
            // does too.
            EXPECT_GE(r.yMin(), popup.yMin());
            EXPECT_LE(r.yMax(), popup.yMax());
        }
        engine::GameObject::Destroy(&dialog->gameObject());
        Frame();
    }
}

TEST_P(AdsRenderTest, BannerStrip) {
    Screen();
    platform::sdk::AdOverlay overlay;
    overlay.SetBannerVisible(true);
    engine::render::testing::UiShot shot(width, height);
    Shoot("test_banner", shot);
    // Pixel rows count upwards from the bottom edge, so y = 5 lies in the strip.
    EXPECT_TRUE(Near(shot.Pixel({width - 5.0f, 5}), 28, 92, 219)) << "the strip along the bottom";
    EXPECT_TRUE(Near(shot.Pixel({width / 2.0f, height / 2.0f}), 41, 31, 77)) << "the screen above it";
    // The strip is as high as the room the screens keep for it: 200 units of the 1242-wide phone
    // canvas, 280 of the 2484-wide one on 4:3 screens.
    const float top = GetParam() ? 280.0f * static_cast<float>(width) / 2484.0f
                                 : 200.0f * static_cast<float>(width) / 1242.0f;
    // On the phone top is 200 * 540 / 1242, about 87, and on 4:3 it is 280 * 768 / 2484, also
    // about 87. Two pixels below must be strip and two above must be screen, which pins the height
    // to within two pixels.
    EXPECT_TRUE(Near(shot.Pixel({width - 5.0f, top - 2}), 28, 92, 219)) << top;
    EXPECT_TRUE(Near(shot.Pixel({width - 5.0f, top + 2}), 41, 31, 77)) << top;
}

TEST_P(AdsRenderTest, Interstitial) {
    Screen();
    platform::sdk::AdOverlay overlay;
    // With false the advert has a close button and no claim button; RewardedVideo passes true and
    // gets a claim button.
    overlay.ShowFullscreen("3e9d1c07b5a28f64", false, nullptr);
    engine::render::testing::UiShot shot(width, height);
    Shoot("test_interstitial", shot);
    ASSERT_NE(overlay.closeButton(), nullptr);
    EXPECT_EQ(overlay.claimButton(), nullptr);
    // The advert and the screen under it are told apart by blue alone: 41 against 77, while red
    // differs by only 28.
    EXPECT_TRUE(Near(shot.Pixel({5, 5}), 13, 18, 41)) << "the advert covers the screen";
}

TEST_P(AdsRenderTest, RewardedVideo) {
    Screen();
    platform::sdk::AdOverlay overlay;
    overlay.ShowFullscreen("51e9c3a07f28d6b4", true, nullptr);
    engine::render::testing::UiShot shot(width, height);
    Shoot("test_rewarded", shot);
    EXPECT_NE(overlay.claimButton(), nullptr);
}

// The SDK's debugger sheet: every text whole inside its own rectangle and the window, also with the
// 4:3 window held sideways, where the rows have the least height.
TEST_P(AdsRenderTest, MediationDebugger) {
    const platform::sdk::MediationFacts facts{
        true,
        true,
        false,
        {{"Orvix Backfill", "com.orvix.ads.BackfillAdapter", "2.3.0", "2.3"},
         {"Orvix Test Network", "com.orvix.ads.TestNetworkAdapter", "1.4.2", "1.4"}}};
    engine::render::UiRenderer::InstallFontMetrics();  // measured as drawn
    for (const bool sideways : {false, true}) {
        // The phone size makes one round only; the 4:3 size makes a second with its sides swapped,
        // 1024 by 768.
        if (sideways && !GetParam()) continue;
        if (sideways) engine::ui::Screen::SetSize(height, width);
        Screen();
        platform::sdk::MediationDebugger debugger;
        debugger.Show(facts);
        // Sized from Screen, as width and height keep the upright size in the sideways round.
        engine::render::testing::UiShot shot(engine::ui::Screen::width(), engine::ui::Screen::height());
        Shoot(sideways ? "mediation_debugger_sideways" : "mediation_debugger", shot);
        const engine::ui::Rect window{0, 0, static_cast<float>(engine::ui::Screen::width()),
                                      static_cast<float>(engine::ui::Screen::height())};
        int texts = 0;
        for (const engine::ui::Text* text : TextsUnder(debugger.root())) {
            ++texts;
            const engine::ui::Rect room = text->rectTransform().rect();
            EXPECT_LE(text->preferredWidth(), room.width) << text->text();
            EXPECT_LE(text->preferredHeight(), room.height + 0.5f) << text->text();
            const engine::ui::Rect drawn = text->rectTransform().worldRect();
            EXPECT_GE(drawn.y, window.y) << text->text() << " " << sideways;
            EXPECT_LE(drawn.y + drawn.height, window.height) << text->text();
            // Drawn height over room height is the scale from layout units to pixels. A font size
            // of 40 in a room 100 high, drawn 40 high, reads as 16 and passes; a size of 30 reads
            // as 12 and fails.
            EXPECT_GE(drawn.height * static_cast<float>(text->fontSize()) / room.height, 14.0f)
                << text->text() << " reads too small";
        }
        // The checks above pass on an empty list, so this makes sure that the sheet's texts were
        // really found.
        EXPECT_GE(texts, 12);
        debugger.Hide();
        Frame();
    }
}

// The suffix names the size in the test's name, as in Sizes/AdsRenderTest.BannerStrip/Phone.
INSTANTIATE_TEST_SUITE_P(Sizes, AdsRenderTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Tablet" : "Phone"; });

}  // namespace
}  // namespace StompwellScripts::Ads
