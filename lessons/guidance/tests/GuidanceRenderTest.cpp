// Off-screen looks of a tooltip over its control, and the hints' sizes in the window, at a phone
// size and at 4:3. The pictures are kept where GUIDANCE_PNG_DIR points, to be checked by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "lessons/guidance/IncentiveLessonPopup.h"
#include "lessons/guidance/PadTutorial.h"
#include "lessons/guidance/TutorialDisplayer.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Tutorial {
namespace {

using namespace engine::ui;

struct Size {
    int width, height;
    Orvix::Kit::BaseKit::ScreenRatio ratio;
    const char* name;
};
const Size kSizes[] = {{540, 960, Orvix::Kit::BaseKit::ScreenRatio::ratio_16_9, "phone"},
                       {768, 1024, Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3, "tablet"}};

// The label's font size as drawn in the window, in pixels.
float DrawnFontSize(const Text& text) {
    const RectTransform& rect = text.rectTransform();
    return static_cast<float>(text.fontSize()) * rect.worldRect().width / rect.rect().width;
}

class GuidanceRenderTest : public Screen::testing::ScreenFixture {
protected:
    Lessons::FeatureDiscoveryManagerInMemory discovery;

    void SetUp() override {
        ScreenFixture::SetUp();
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        // The pictures lay text out as the app does, with the font they are drawn with.
        engine::render::UiRenderer::InstallFontMetrics();
    }
    void TearDown() override {
        i18n::LocalizationManager::Reset();
        engine::ui::Screen::Reset();
        ScreenFixture::TearDown();
    }
    void Use(const Size& size) {
        device.ratio = size.ratio;
        engine::ui::Screen::SetSize(size.width, size.height);
    }
    // A screen canvas scaled as the app's screens are.
    static engine::GameObject* ScreenCanvas(const Size& size) {
        engine::GameObject* root = CreateUIObject("Screen", nullptr);
        root->AddComponent<Canvas>();
        auto* scaler = root->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->SetReferenceResolution(size.ratio == Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3
                                           ? engine::ui::Vector2{2484, 3312}
                                           : engine::ui::Vector2{1242, 2208});
        return root;
    }
    // The screen canvas with a round button at the top left.
    Button* ScreenWithButton(const Size& size) {
        engine::GameObject* root = ScreenCanvas(size);
        root->AddComponent<Image>()->SetColor({0.05f, 0.06f, 0.1f, 1});
        engine::GameObject* button = CreateUIObject("CatalogueButton", root);
        RectTransform& rect = RectTransform::Of(*button);
        rect.SetAnchors({0, 1}, {0, 1});
        rect.SetPivot({0, 1});
        rect.SetSizeDelta({180, 180});
        rect.SetAnchoredPosition({60, -110});
        auto* image = button->AddComponent<Image>();
        image->SetSprite(engine::render::AppSprite("circle"));
        image->SetColor({1.0f, 0.55f, 0.16f, 1});
        auto* b = button->AddComponent<Button>();
        b->SetTargetGraphic(image);
        return b;
    }
    std::string Keep(const std::string& name) {
        const char* dir = std::getenv("GUIDANCE_PNG_DIR");
        return (std::filesystem::path(dir ? dir : folders.root().string()) / name).string();
    }
};

TEST_F(GuidanceRenderTest, ATooltipPointsAtItsControlAboveTheDarkLayer) {
    for (const Size& size : kSizes) {
        Use(size);
        Button* control = ScreenWithButton(size);
        auto* displayer = TutorialDisplayerBehaviour::Build(nullptr, [this] { return &discovery; });
        displayer->DisplayTutorial(TutorialDisplayer::TutorialConfig(control, "pad_catalog_first_open",
                                                                     TutorialTipAlignment::BottomLeft,
                                                                     Feature::OpenCatalog, 40, -16),
                                   true, true, {});
        engine::render::testing::UiShot shot(size.width, size.height);
        if (!shot.ok()) GTEST_SKIP() << "no off-screen renderer";
        shot.Draw();
        ASSERT_TRUE(shot.Save(Keep(std::string("tooltip_") + size.name + ".png")));
        // The copy keeps the control's colour; the rest of the screen is darkened.
        const Vector2 centre =
            RectTransform::Of(displayer->highlightedCopy(0)->gameObject()).worldRect().center();
        EXPECT_GT(shot.Pixel(centre).r, 200) << size.name;
        EXPECT_LT(shot.Pixel({size.width / 2.0f, size.height * 0.2f}).r, 30) << size.name;
        // The bubble is below the control, and its words read as large on 4:3 as on a phone.
        ToolTipBehaviour* tip = displayer->toolTipOf(0);
        const Rect bubble = RectTransform::Of(tip->gameObject()).worldRect();
        EXPECT_LT(bubble.y + bubble.height, RectTransform::Of(control->gameObject()).worldRect().y + 1)
            << size.name;
        EXPECT_GE(DrawnFontSize(*tip->text()), 20.0f) << size.name;
        displayer->Dismiss();
        engine::GameObject::Destroy(&displayer->gameObject());
        engine::GameObject::Destroy(&control->gameObject().parent()->GetComponent<Canvas>()->gameObject());
    }
}

// The start button under the lesson bar: its words read as large on upright 4:3 as on a phone and
// its frame stands clear of the bar's lower edge, where the preview button ends; a 4:3 window held
// in landscape keeps the button's size.
TEST_F(GuidanceRenderTest, TheStartButtonUnderTheLessonBarReadsAndClearsTheBar) {
    using Orvix::Kit::BaseKit::ScreenRatio;
    const struct {
        Size size;
        float minPixels, maxPixels;
    } cases[] = {{{405, 720, ScreenRatio::ratio_16_9, "phone"}, 14, 15},
                 {{768, 1024, ScreenRatio::ratio_4_3, "tablet"}, 20, 22},
                 {{1024, 768, ScreenRatio::ratio_4_3, "tablet landscape"}, 18, 19}};
    for (const auto& c : cases) {
        Use(c.size);
        engine::GameObject* root = ScreenCanvas(c.size);
        PadTutorialScreen* overlay = PadTutorialScreen::Build(root, 400, {}, {});
        overlay->gameObject().SetActive(true);
        Canvas::ForceUpdateCanvases();
        const float barEdge = RectTransform::Of(overlay->gameObject()).worldRect().yMax();
        engine::GameObject* frame = overlay->parts().startLessonGroup->Find("Frame");
        ASSERT_NE(frame, nullptr);
        const float drawn =
            DrawnFontSize(*overlay->parts().startButton->gameObject().GetComponentInChildren<Text>());
        EXPECT_GE(drawn, c.minPixels) << c.size.name;
        EXPECT_LE(drawn, c.maxPixels) << c.size.name;
        EXPECT_GT(barEdge - RectTransform::Of(*frame).worldRect().yMax(), 4.0f) << c.size.name;
        engine::GameObject::Destroy(root);
    }
}

}  // namespace
}  // namespace StompwellScripts::Tutorial
