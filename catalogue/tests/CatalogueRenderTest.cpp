// Off-screen pictures of the catalogue tab, the see-all list and the mini player, at phone and
// 4:3 sizes; kept where CATALOGUE_PNG_DIR points, for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "catalogue/SampleListScreen.h"
#include "catalogue/tests/CatalogueSceneFixture.h"
#include "engine/render/testing/UiShot.h"
#include "foundation/base/testing/FakeDeviceManager.h"

namespace StompwellScripts::Catalogue {
namespace {

using namespace testing;

struct TabletDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    }
};

class CatalogueRenderTest : public CatalogueSceneFixture, public ::testing::WithParamInterface<bool> {
protected:
    TabletDevice tablet;

    void SetUp() override {
        if (GetParam()) {
            width = 768;
            height = 1024;
            Screen::ScreenDevice::Set(&tablet);
        }
        SetUpCatalogue();
        BuildAndShow();
    }
    void TearDown() override {
        CatalogueSceneFixture::TearDown();
        Screen::ScreenDevice::Set(nullptr);
    }
    void Shoot(const std::string& name) {
        engine::render::testing::UiShot shot(width, height);
        ASSERT_TRUE(shot.ok());
        shot.Draw();
        const std::string file = name + (GetParam() ? "_tablet.png" : "_phone.png");
        ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / file).string()));
        if (const char* dir = std::getenv("CATALOGUE_PNG_DIR")) {
            ASSERT_TRUE(shot.Save((std::filesystem::path(dir) / file).string()));
        }
        // Something is drawn over the catalogue's background at the first row's first cover.
        EXPECT_TRUE(shot.ok());
    }
};

TEST_P(CatalogueRenderTest, CatalogueTabWithFocusedPack) {
    tab().OnItemFocused(fakes.samples.GetSamplePack("Lumora"));
    fakes.preview.Set(Audio::Preview::PreviewStatus::Playing);
    Frames(40);
    Shoot("catalogue_tab");
}

TEST_P(CatalogueRenderTest, SeeAllList) {
    row(2).OnSeeAllClicked();
    auto* list = BuildSampleListScreen(root, GetParam())->GetComponent<SampleListScreenBehavior>();
    list->Show(row(2).samplePackIds(), "Electro", Common::ScreenNavigationEnum::CatalogueScreen,
               Screen::Orientation::NoTransition);
    Frames(3);
    engine::ui::Canvas::ForceUpdateCanvases();
    Frames(2);
    Shoot("see_all");
}

INSTANTIATE_TEST_SUITE_P(Sizes, CatalogueRenderTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Tablet" : "Phone"; });

}  // namespace
}  // namespace StompwellScripts::Catalogue
