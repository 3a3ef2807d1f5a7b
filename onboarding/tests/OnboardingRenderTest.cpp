// Off-screen pictures of every slide at phone and 4:3 sizes, in English and French; kept where
// ONBOARDING_PNG_DIR points, for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "onboarding/tests/OnboardingFixture.h"

namespace StompwellScripts::Onboarding::testing {
namespace {

// One screen to photograph. The name goes into both the picture's file name and the test's name,
// so it is limited to letters, digits and underscores.
struct Device {
    const char* name;
    int width, height;
    bool tablet;
    i18n::LocalizationManager::Language language;
};

class OnboardingRenderTest : public OnboardingTest, public ::testing::WithParamInterface<Device> {
protected:
    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(GetParam().language, false);
        // Installs the renderer's own font metrics, so text is measured as it will be drawn;
        // TearDown takes them out again.
        engine::render::UiRenderer::InstallFontMetrics();
    }
    void TearDown() override {
        engine::ui::FontMetrics::Install(nullptr);
        OnboardingTest::TearDown();
    }
    void Shoot(int slide) {
        engine::render::testing::UiShot shot(GetParam().width, GetParam().height);
        // A failed assertion leaves just this helper; the test itself goes on to the next slide.
        ASSERT_TRUE(shot.ok());
        shot.Draw();
        const std::string file = "onboarding_" + std::to_string(slide) + "_" + GetParam().name + ".png";
        ASSERT_TRUE(shot.SaveIn(folders.root(), file, "ONBOARDING_PNG_DIR"));
        // The next button's accent shows under the dots.
        const engine::ui::Rect button =
            NextButton()->gameObject().GetComponent<engine::ui::RectTransform>()->worldRect();
        // Samples 8 pixels in from the left edge at half height, beside the label. Much red with
        // little blue is the orange of the button, so a missing or covered button fails here.
        const auto accent = shot.Pixel({button.x + 8, button.y + button.height / 2});
        EXPECT_GT(accent.r, 200) << file;
        EXPECT_LT(accent.b, 120) << file;
    }
};

TEST_P(OnboardingRenderTest, EverySlide) {
    Build(GetParam().tablet, GetParam().width, GetParam().height);
    // Seeded before the start, so the genres are dealt the same way in each run and pictures can
    // be compared.
    Genres().SetRandomSeed(2);
    Start();
    for (int slide = 0; slide < 4; ++slide) {
        EXPECT_EQ(onboarding->SlideIndex(), slide);
        Shoot(slide);
        // The fourth slide is not tapped, because its button ends the onboarding.
        if (slide < 3) {
            Next();
            Settle();
        }
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OnboardingRenderTest,
    ::testing::Values(Device{"phone", 1080, 1920, false, i18n::LocalizationManager::Language::English},
                      Device{"tablet", 1536, 2048, true, i18n::LocalizationManager::Language::English},
                      Device{"phone_fr", 1080, 1920, false, i18n::LocalizationManager::Language::French},
                      Device{"tablet_fr", 1536, 2048, true, i18n::LocalizationManager::Language::French}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace StompwellScripts::Onboarding::testing
