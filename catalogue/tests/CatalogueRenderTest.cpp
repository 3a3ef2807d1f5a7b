// Off-screen pictures of the catalogue tab, the see-all list and the mini player, at phone and
// 4:3 sizes, upright and in landscape; kept where CATALOGUE_PNG_DIR points, for a look by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "catalogue/PadPlayer.h"
#include "catalogue/SampleListScreen.h"
#include "catalogue/tests/CatalogueSceneFixture.h"
#include "shell/utils/ui/Palette.h"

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

// The contrast ratio of two colours, as accessibility guides measure it.
float Contrast(engine::ui::Color a, engine::ui::Color b) {
    auto luminance = [](engine::ui::Color c) {
        auto linear = [](float v) {
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    };
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST_P(CatalogueRenderTest, CatalogueTabWithFocusedPack) {
    tab().OnItemFocused(fakes.samples.GetSamplePack("Lumora"));
    fakes.preview.Set(Audio::Preview::PreviewStatus::Playing);
    Frames(40);
    Shoot("catalogue_tab");
    // The focused card's texts stand out from its accent highlight.
    const SamplePackListItemBehaviour* focused = row(2).ItemFor("Lumora")->view();
    ASSERT_NE(focused, nullptr);
    for (const engine::ui::Text* text :
         {focused->parts().title, focused->parts().subtitle, focused->parts().difficulty})
        EXPECT_GE(Contrast(text->color(), Palette::Accent), 3.0f) << text->text();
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

class CatalogueLandscapeTest : public CatalogueSceneFixture {
protected:
    void SetUp() override {
        UseTablet(true);
        SetUpCatalogue();
        BuildAndShow();
    }
};

// A 4:3 screen held in landscape is far lower than an upright one: the pack cards keep the phone's
// size there, so that the first row's cards show whole under the banner.
TEST_F(CatalogueLandscapeTest, TheFirstRowsCardsShowWholeUnderTheBanner) {
    Frames(3);
    Shoot("catalogue_tab");
    const SamplePackListItemBehaviour* card = row(0).ItemFor("Zafira")->view();
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(*card->gameObject().Find("Content")).localScale().x, 1.0f);
    const engine::ui::Rect list =
        engine::ui::RectTransform::Of(screen->parts().catalogueTabView->recycler()->gameObject()).worldRect();
    const engine::ui::Rect box = engine::ui::RectTransform::Of(card->gameObject()).worldRect();
    EXPECT_GE(box.yMin(), list.yMin());
    EXPECT_LE(box.yMax(), list.yMax());
    // The tab bar keeps the phone's size with them: its words read no larger than a card's name.
    const auto* tab = bar->gameObject().GetComponentInChildren<engine::ui::Text>();
    const auto* name = card->gameObject().GetComponentInChildren<engine::ui::Text>();
    ASSERT_TRUE(tab && name);
    EXPECT_LE(DrawnSize(*tab), DrawnSize(*name)) << tab->text() << " " << name->text();
}

// Held in landscape the see-all list's phone-sized cards stand as close as on a phone, not spread
// over the wide canvas.
TEST_F(CatalogueLandscapeTest, TheSeeAllCardsStandAsCloseAsOnAPhone) {
    auto* list = BuildSampleListScreen(root, true)->GetComponent<SampleListScreenBehavior>();
    list->Show(kPacks, "All", Common::ScreenNavigationEnum::CatalogueScreen,
               Screen::Orientation::NoTransition);
    Frames(3);
    engine::ui::Canvas::ForceUpdateCanvases();
    Frames(2);
    Shoot("see_all");
    std::vector<engine::ui::Rect> cards;
    std::function<void(engine::GameObject&)> look = [&](engine::GameObject& object) {
        if (object.activeInHierarchy() && object.GetComponent<SamplePackListItemBehaviour>())
            cards.push_back(engine::ui::RectTransform::Of(object).worldRect());
        for (std::size_t i = 0; i < object.childCount(); ++i) look(*object.GetChild(i));
    };
    look(list->gameObject());
    ASSERT_GE(cards.size(), 2u);
    std::sort(cards.begin(), cards.end(),
              [](const auto& a, const auto& b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
    EXPECT_FLOAT_EQ(cards[0].y, cards[1].y) << "one row";
    EXPECT_LE(cards[1].x - cards[0].xMax(), cards[0].width * 0.5f);
}

}  // namespace
}  // namespace StompwellScripts::Catalogue
