#include "app/launch/LaunchView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "app/launch/LaunchLoader.h"
#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"

namespace StompwellScripts::Launch {
namespace {

using engine::render::Rgba8;

struct ScreenCase {
    const char* name;
    int width, height;
    bool tablet;
};

int Diff(Rgba8 a, Rgba8 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}
bool Saturated(Rgba8 p) {
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 80;
}

// Horizontal runs of the bar's centre row: where anything but the backdrop is drawn (the track),
// and where the fill's colours are.
struct BarRow {
    int trackFrom = -1, trackTo = -1, fillFrom = -1, fillPixels = 0;
};

BarRow ScanRow(const engine::render::testing::UiShot& shot, int width, float y) {
    BarRow row;
    const Rgba8 backdrop = shot.Pixel({1, y});
    for (int x = 0; x < width; ++x) {
        const Rgba8 p = shot.Pixel({static_cast<float>(x), y});
        if (Diff(p, backdrop) > 12) {
            if (row.trackFrom < 0) row.trackFrom = x;
            row.trackTo = x;
        }
        if (Saturated(p)) {
            if (row.fillFrom < 0) row.fillFrom = x;
            ++row.fillPixels;
        }
    }
    return row;
}

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.name;
}

// Drawn with the real font metrics, so that the name is laid out as the app shows it.
class LaunchViewTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override { engine::render::UiRenderer::InstallFontMetrics(); }
    void TearDown() override { engine::ui::FontMetrics::Install(nullptr); }
};

TEST_P(LaunchViewTest, BarShowsItsTrackAndAFillAsWideAsTheProgress) {
    const ScreenCase& screen = GetParam();
    engine::ui::Screen::SetSize(screen.width, screen.height);
    LaunchView view = BuildLaunchView();
    // A 4:3 screen starts on the tablet reference, as the launch sets it later.
    EXPECT_EQ(view.scaler->referenceResolution().x, screen.tablet ? kTabletReference.x : 1242.0f);
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<LaunchLoader>();
    loader->_loaderImage = view.fill;
    loader->_loaderTip = view.tip;

    engine::render::testing::UiShot shot(screen.width, screen.height);
    ASSERT_TRUE(shot.ok());
    const char* keep = std::getenv("LAUNCH_SHOTS_DIR");
    for (float progress : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(progress);
        loader->SetLoadValue(progress);
        for (int frame = 0; frame < 200 && loader->CurrentValue() != progress; ++frame) loader->Advance();
        ASSERT_EQ(loader->CurrentValue(), progress);

        view.tip->gameObject().SetActive(true);
        shot.Draw();
        const std::string file = std::string("launch_") + screen.name + "_" +
                                 std::to_string(static_cast<int>(progress * 100)) + ".png";
        ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / file).string()));
        if (keep) {
            ASSERT_TRUE(shot.Save((std::filesystem::path(keep) / file).string()));
        }

        // Measured without the tip, which overhangs the bar's ends.
        view.tip->gameObject().SetActive(false);
        shot.Draw();
        const engine::ui::Rect track = view.track->rectTransform().worldRect();
        const engine::ui::Rect fill = view.fill->rectTransform().worldRect();
        const BarRow row = ScanRow(shot, screen.width, track.y + track.height / 2);
        EXPECT_NEAR(row.trackFrom, track.xMin(), 2);
        EXPECT_NEAR(row.trackTo + 1, track.xMax(), 2);
        EXPECT_NEAR(row.fillPixels, progress * fill.width, 2);
        if (progress > 0) {
            EXPECT_NEAR(row.fillFrom, fill.xMin(), 2);
        }
    }
}

// The logo's picture is as wide as the logo is shown (the first frame then copies it unscaled),
// whether it was drawn ahead for this screen, drawn ahead for another one, or not drawn ahead.
TEST_P(LaunchViewTest, TheLogoIsDrawnAsManyPixelsWideAsItIsShown) {
    const ScreenCase& screen = GetParam();
    engine::ui::Screen::SetSize(screen.width, screen.height);
    const struct {
        const char* ahead;
        int width, height;
    } cases[] = {{"for this screen", screen.width, screen.height},
                 {"for a larger one", screen.width * 2, screen.height * 2},
                 {"not at all", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ahead);
        PrepareLaunchView(c.width, c.height);
        LaunchView view = BuildLaunchView();
        engine::render::testing::UiShot shot(screen.width, screen.height);
        ASSERT_TRUE(shot.ok());
        shot.Draw();
        const float shown = view.logo->rectTransform().worldRect().width;
        ASSERT_GT(shown, 50.0f);
        EXPECT_NEAR(view.logo->sprite()->texture->width, shown, 1.0f);
        engine::GameObject::Destroy(&view.scaler->gameObject());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LaunchViewTest,
                         ::testing::Values(ScreenCase{"phone", 540, 960, false},
                                           ScreenCase{"tablet", 768, 1024, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace StompwellScripts::Launch
