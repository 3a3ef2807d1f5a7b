// Off-screen pictures of the catalogue tab, the see-all list and the mini player, at phone and
// 4:3 sizes; kept where CATALOGUE_PNG_DIR points, for a look by eye.
#include <gtest/gtest.h>

#include "catalogue/PadPlayer.h"
#include "catalogue/SampleListScreen.h"
#include "catalogue/tests/CatalogueSceneFixture.h"

namespace StompwellScripts::Catalogue {
namespace {

using namespace testing;

class CatalogueRenderTest : public CatalogueSceneFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) UseTablet();
        SetUpCatalogue();
        BuildAndShow();
    }
};

TEST_P(CatalogueRenderTest, CatalogueTabWithFocusedPack) {
    tab().OnItemFocused(fakes.samples.GetSamplePack("Lumora"));
    fakes.preview.Set(Audio::Preview::PreviewStatus::Playing);
    Frames(40);
    Shoot("catalogue_tab");
    ExpectPackCardReadable(*screen->parts().catalogueTabView->recycler()->gameObject().parent());
    // So do the bars below, the pad player's and the tabs'.
    ExpectLabelsReadable(bar->gameObject());
    const auto* player = screen->gameObject().GetComponentInChildren<PadPlayer::PadPlayerBehaviour>();
    ASSERT_NE(player, nullptr);
    ExpectLabelsReadable(player->gameObject());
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
    ExpectPackCardReadable(list->gameObject());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CatalogueRenderTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Tablet" : "Phone"; });

}  // namespace
}  // namespace StompwellScripts::Catalogue
