// Off-screen pictures of every slide of the generated onboarding package, at phone and 4:3
// sizes, from the variant each device gets; kept where SCREENS_PNG_DIR points, for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/io/File.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/ui/Text.h"
#include "foundation/account/AccountKitUtils.h"
#include "screens_kit/supply/ZipHandler.h"
#include "screens_kit/view/tests/PageFixture.h"

namespace screens_view_testing {
namespace {

namespace fs = std::filesystem;

// One row per picture set. Family and locale pick the variant taken out of the package, width and
// height the size of the page and its shots. The name ends up in the test's name, the failure
// messages and the picture's file name, so it must be unique: "phone" and "phone_fr" have the same
// size and family and would otherwise overwrite each other's pictures.
struct Device {
    const char* name;
    int width, height;
    const char* family;
    const char* locale;
};

class OnboardingRenderTest : public PageTest, public ::testing::WithParamInterface<Device> {
protected:
    void SetUp() override {
        // The size goes in before the base SetUp, so that everything set up from there on sees the
        // device's size and not a default.
        width = GetParam().width;
        height = GetParam().height;
        PageTest::SetUp();
        engine::render::UiRenderer::InstallFontMetrics();
        ASSERT_TRUE(AssetsHelper::LoadBundle(std::string(ORVIX_GENERATED_ASSETS_DIR) +
                                             "/DynamicViewAssetBundles/dynamicviewbundle"));
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: bundle, then font metrics, then the base fixture.
        AssetsHelper::UnloadBundle();
        engine::ui::FontMetrics::Install(nullptr);
        PageTest::TearDown();
    }
    // The onboarding text the device's variant of the built-in package holds.
    std::optional<std::string> OnboardingText() {
        auto base64 = engine::io::File::ReadAllText(std::string(ORVIX_GENERATED_ASSETS_DIR) +
                                                    "/screens/default_package.txt");
        if (!base64) return std::nullopt;
        // The package is kept as Base64 text around an archive. A failure at any step ends in
        // nullopt, and the test stops there before it builds a page.
        auto bytes = Orvix::Kit::AccountKit::AccountKitUtils::DecodeFromBase64(*base64);
        if (!bytes) return std::nullopt;
        ZipHandler unpacker(folders.data() + "/DynamicViewTemp/");
        if (!unpacker.ExtractDynamicViewZip(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                GetParam().locale, "", GetParam().family))
            return std::nullopt;
        return unpacker.Page("onboarding");
    }
    // Every shown text is whole inside its rectangle at the size it is drawn: no line cut off
    // below, no word run past a side.
    static void ExpectEveryTextFits(const engine::GameObject& object, const std::string& where) {
        // An inactive object hides its children as well, so leaving here rightly skips the whole
        // subtree.
        if (!object.activeInHierarchy()) return;
        if (const auto* text = object.GetComponent<engine::ui::Text>(); text && text->enabled()) {
            const engine::ui::Rect rect = text->rectTransform().rect();
            // Two separate counts: drawn comes from the layout, letters from the text itself. A
            // line dropped for want of height leaves drawn smaller than letters, while a word run
            // past a side shows up in outside.
            std::size_t drawn = 0, letters = 0, outside = 0;
            for (const auto& glyph : text->LayoutGlyphs()) {
                if (glyph.codepoint == U' ') continue;
                ++drawn;
                const auto& box = glyph.box;
                // One unit of slack on each side, so that rounding of a glyph's box isn't
                // reported.
                if (box.xMin() < rect.xMin() - 1 || box.xMax() > rect.xMax() + 1 ||
                    box.yMin() < rect.yMin() - 1 || box.yMax() > rect.yMax() + 1)
                    ++outside;
            }
            // Counts UTF-8 characters, not bytes, by skipping continuation bytes. In "é", bytes C3
            // A9, the second masks to 80 and is left out, so it counts once, like its single
            // glyph.
            for (const char c : text->plainText())
                if (c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++letters;
            EXPECT_EQ(drawn, letters) << where << ": \"" << text->text() << "\" is cut";
            EXPECT_EQ(outside, 0u) << where << ": \"" << text->text() << "\" runs out of its rectangle";
        }
        for (std::size_t i = 0; i < object.childCount(); ++i) ExpectEveryTextFits(*object.GetChild(i), where);
    }
    void Shoot(int slide) {
        engine::render::testing::UiShot shot(width, height);
        ASSERT_TRUE(shot.ok());
        shot.Draw();
        const std::string file = "onboarding_" + std::to_string(slide) + "_" + GetParam().name + ".png";
        ASSERT_TRUE(shot.Save((fs::path(folders.root()) / file).string()));
        if (const char* dir = std::getenv("SCREENS_PNG_DIR")) {
            ASSERT_TRUE(shot.Save((fs::path(dir) / file).string()));
        }
        // The slide's own colour fills the screen's corner, not the black of an empty frame.
        const auto corner = shot.Pixel({4, 4});
        // The channels are summed: a near-black corner of 6, 6, 6 gives 18 and fails.
        EXPECT_GT(corner.r + corner.g + corner.b, 20) << file;
    }
};

TEST_P(OnboardingRenderTest, EverySlide) {
    const auto text = OnboardingText();
    ASSERT_TRUE(text);
    Build(*text);
    // Stops here on any other count, because the loop below indexes slides 0 and 1 directly.
    ASSERT_EQ(pager().SlideCount(), 2u);
    for (int slide = 0; slide < 2; ++slide) {
        // Gives the scroll begun at the end of the previous round time to arrive before the index
        // is checked and the picture taken.
        Frames(60);
        EXPECT_EQ(pager().CurrentSlideIdx(), slide);
        Shoot(slide);
        ExpectEveryTextFits(*pager().slides.at(slide), GetParam().name);
        if (slide < 1) {
            ASSERT_TRUE(pager().ScrollToNextSlide());
        }
    }
    // The message is evaluated only on failure, when the list has a first element to show.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Devices, OnboardingRenderTest,
                         ::testing::Values(Device{"phone", 1080, 1920, "android_16_9", "en-US"},
                                           Device{"tablet", 768, 1024, "android_4_3", "en-US"},
                                           Device{"phone_fr", 1080, 1920, "android_16_9", "fr-FR"},
                                           Device{"tablet_fr", 768, 1024, "android_4_3", "fr-FR"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace screens_view_testing
