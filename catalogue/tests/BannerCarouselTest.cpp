// The banner carousel: page layout, flicks and slow drags, settling, the 5 s auto-advance and the
// two banners' clicks.
#include <gtest/gtest.h>

#include "catalogue/tests/CatalogueSceneFixture.h"
#include "platform/os/Browser.h"

namespace StompwellScripts::Catalogue {
namespace {

using namespace testing;
using engine::ui::Vector2;
using Strings = std::vector<std::string>;

// A carousel on its own, 1080.6 units wide, with three banners and a clock the test sets.
class CarouselPagesTest : public engine::testing::EngineTest {
protected:
    CatalogueFakes fakes;
    engine::GameObject* holder = nullptr;
    CatalogueBannerView* view = nullptr;
    // Frames do not move this clock. Drag alone advances it, so the length of a gesture does not
    // depend on how many frames run.
    float now = 0;

    void SetUp() override {
        holder = BuildBannerCarousel(nullptr);
        // The odd 0.6 is there to show that page widths are cut to whole units.
        engine::ui::RectTransform::Of(*holder).SetSizeDelta({1080.6f, 640});
        view = holder->GetComponentInChildren<CatalogueBannerView>(true);
        view->SetClock([this] { return now; });
        BannerList banners;
        // Three banners give a middle page with a neighbour on both sides, and two ends to clamp
        // at.
        for (int i = 0; i < 3; ++i)
            banners.push_back(
                std::make_shared<CrossPromoBannerItem>("t", "s", "b", "promo-" + std::to_string(i)));
        view->FillBannerWithContent(banners);
        view->PrepareView();
    }
    void TearDown() override { engine::GameObject::Destroy(holder); }

    // The content moves left to show later pages, so x gets more negative as the page number
    // grows.
    float X() const { return view->container()->anchoredPosition().x; }
    // A drag of the content by dx over the given seconds, then frames until it settles.
    void Drag(float dx, float seconds) {
        // The first OnDrag comes before anything has moved. The clock and the content then move
        // together, as a scroll would do it, so the end of the drag sees both the distance and the
        // time. The 120 frames give the page time to settle before the caller looks.
        engine::ui::PointerEventData data;
        view->OnBeginDrag(data);
        view->OnDrag(data);
        now += seconds;
        view->container()->SetAnchoredPosition({X() + dx, 0});
        view->OnDrag(data);
        view->OnEndDrag(data);
        Frames(120);
    }
};

TEST_F(CarouselPagesTest, PagesSitAtWholeUnitWidths) {
    // 1080.6 is cut to 1080. This is also the distance at which a drag stops counting as a flick.
    EXPECT_EQ(view->fastSwipeThresholdMaxLimit(), 1080);
    ASSERT_EQ(view->itemCount(), 3);
    const auto& items = view->bannerItems();
    for (int i = 0; i < 3; ++i) {
        // Page centres lie half a page in and then one page apart: 540, 1620 and 2700.
        EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(*items[i].Get()).anchoredPosition().x,
                        540.0f + 1080.0f * i);
        // To centre a page the content moves by the negative of the page's own position, so page 1
        // shows at -1620.
        EXPECT_EQ(view->pagePositions()[i], (Vector2{-(540.0f + 1080.0f * i), 0}));
    }
    EXPECT_FLOAT_EQ(X(), -540);
}

TEST_F(CarouselPagesTest, AFastFlickMovesOnePageAndAnythingElseSettlesOnTheNearest) {
    // The cases run in turn on one carousel, each from the page the previous one settled on, so
    // moving or removing a row changes what the later ones mean. For example, -600 starts from
    // page 1 at -1620 and ends at -2220, which is 480 from page 2 and 600 from page 1, so page 2
    // wins. From there 400 reaches -2300, still nearest to page 2 at -2700.
    const struct {
        float dx, seconds;
        int expected;
    } cases[] = {
        {-150, 0.2f, 1},  // a flick to the next page
        {-150, 0.2f, 2},  // and the last
        {-150, 0.2f, 2},  // past the last: clamped
        {150, 0.2f, 1},   // back
        {90, 0.2f, 1},    // too short: nearest is the same page
        {-600, 0.5f, 2},  // slow and past half a page: nearest
        {400, 0.5f, 2},   // slow and short: back where it was
        {1100, 0.2f, 1},  // longer than a page: nearest
        {1080, 0.1f, 0},  // a whole page: not a flick, nearest
        {150, 0.2f, 0},   // before the first: clamped
    };
    for (const auto& c : cases) {
        Drag(c.dx, c.seconds);
        EXPECT_EQ(view->currentItem(), c.expected) << c.dx << " in " << c.seconds;
        EXPECT_FALSE(view->lerping());
        // A settled page must sit on its exact position; otherwise small leftovers would add up
        // over the following drags.
        EXPECT_FLOAT_EQ(X(), view->pagePositions()[c.expected].x) << "settles exactly on the page";
    }
}

TEST_F(CarouselPagesTest, MismatchedPageDotsAreHiddenWithAWarning) {
    EXPECT_TRUE(view->showPageSelection());
    // The view is abandoned before its dots are changed, so that PrepareView compares the icons
    // with the pages again.
    view->AbandonView();
    holder->Find("PageDots")->AddComponent<engine::ui::Image>();
    // The extra child makes the number of icons differ from the three pages.
    engine::ui::CreateUIObject("Stray", holder->Find("PageDots"));
    view->PrepareView();
    EXPECT_FALSE(view->showPageSelection());
    EXPECT_TRUE(log.Contains("Different count of pages and selection icons - will not show page selection"));
}

// Runs the carousel inside the whole catalogue, where the list creates and recycles its view.
class CarouselInCatalogueTest : public CatalogueSceneFixture {
protected:
    void SetUp() override {
        SetUpCatalogue();
        BuildAndShow();
    }
    // The banner is the list's first entry. The reference lasts as long as the list keeps that
    // entry, so tests ask again after rebuilding or scrolling instead of holding on to an old
    // view.
    CatalogueBannerPresenter& banner() {
        auto* list = screen->parts().catalogueTabView->recycler()->presenter();
        return *std::dynamic_pointer_cast<CatalogueBannerPresenter>(list->Entries()[0]);
    }
    // Runs frames of 0.1 s. Adding 0.5 before the cut rounds to the nearest frame, so 4.9 s gives
    // 49 frames even if the float product falls just short.
    void Seconds(float s) { Frames(static_cast<int>(s * 10 + 0.5f), 0.1); }
};

TEST_F(CarouselInCatalogueTest, ItTurnsEveryFiveSecondsWrapsAndRestartsItsCountAfterADrag) {
    CatalogueBannerView* view = banner().view();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->itemCount(), 2);
    // 4.9 s is just short of the turn, and the next 0.3 s carries it over the 5 s mark.
    Seconds(4.9f);
    EXPECT_EQ(view->currentItem(), 0);
    Seconds(0.3f);
    EXPECT_EQ(view->currentItem(), 1);
    Seconds(5);
    EXPECT_EQ(view->currentItem(), 0);  // wrapped after the last page

    // Four of the five seconds pass before the drag. If the drag did not restart the count, the
    // four seconds after it would turn the page.
    Seconds(4);
    engine::ui::PointerEventData data;
    view->OnBeginDrag(data);
    view->OnDrag(data);
    view->OnEndDrag(data);
    Seconds(4);
    EXPECT_EQ(view->currentItem(), 0);
    // Together with the four seconds above this makes 5.2 s since the drag, so the page turns now.
    Seconds(1.2f);
    EXPECT_EQ(view->currentItem(), 1);
}

TEST_F(CarouselInCatalogueTest, WithoutNewPacksTheOnlyBannerStaysAndTheCarouselKeepsItsPageOutOfView) {
    CatalogueBannerView* view = banner().view();
    // Lets the carousel turn to page 1 by itself, so the page kept below differs from the default.
    Seconds(5.5f);
    EXPECT_EQ(view->currentItem(), 1);
    auto* recycler = screen->parts().catalogueTabView->recycler();
    // Scrolls the list far enough for the banner's cell to be recycled. The presenter then has no
    // view and must remember the page on its own.
    recycler->settings()._scrollRect->content()->SetAnchoredPosition({0, 2200});
    Frames(2);
    EXPECT_EQ(banner().view(), nullptr);
    EXPECT_EQ(banner().GetStartingPage(), 1);
    recycler->settings()._scrollRect->content()->SetAnchoredPosition({0, 0});
    Frames(2);
    ASSERT_NE(banner().view(), nullptr);
    // The view given back to the presenter opens on the remembered page, not on the first one.
    EXPECT_EQ(banner().view()->currentItem(), 1);

    // Without packs in the first category there is no new content to announce, which leaves the
    // cross-promotion banner alone.
    fakes.categories.categories.front().second.clear();
    TearDown();
    // Builds again without SetUpCatalogue, so the emptied category stays. Pointers taken from the
    // earlier scene must not be used after this.
    BuildAndShow();
    ASSERT_EQ(banner().view()->itemCount(), 1);
    // Long enough for two turns, yet a single banner has nowhere to go.
    Seconds(11);
    EXPECT_EQ(banner().view()->currentItem(), 0);
}

TEST_F(CarouselInCatalogueTest, TheNewContentBannerChoosesItsPackAndTheOtherOpensTheStorePage) {
    CatalogueBannerView* view = banner().view();
    view->NewTrackAction("Zafira");
    // The journal stops at the unlock because the fake download waits for Finish.
    EXPECT_EQ(fakes.Take(),
              (Strings{"banner new_content Zafira", "amplitude:banner new_content Zafira",
                       "ShowLoadingScreen None NoTransition", "unlock Zafira CatalogueScreen new_content"}));
    fakes.unlock.Finish(true);
    // The rest follows in one go, since the fake advert completes at once. The loading screen goes
    // away before the pack is made current, and the catalogue is hidden after the pad screen is
    // shown.
    EXPECT_EQ(fakes.Take(),
              (Strings{"preview:stop", "HideLoadingScreen None NoTransition", "lessons:clear",
                       "statistics:pack_loaded", "samples:current Zafira CatalogueScreen loading new_content",
                       "interstitial 1", "ShowDefaultViewPadScreen CatalogueScreen Bottom new_content",
                       "HideCatalogueScreen LessonList HideDelayed",
                       "HideSamplePackListScreen LessonList Right", "HideNavigationBottomBar"}));

    Strings opened;
    // The opener is replaced so that no real browser starts. It writes into a local vector, so it
    // is taken out again straight after the click.
    platform::os::Browser::SetOpenerForTests([&](const std::string& url) { opened.push_back(url); });
    view->CrossPromoAction();
    platform::os::Browser::SetOpenerForTests(nullptr);
    EXPECT_EQ(fakes.Take(), (Strings{"banner cross_promo", "amplitude:banner cross_promo"}));
    EXPECT_EQ(opened, (Strings{fakes.services.crossPromotion.storeLink}));

    // A link from the configuration that is not a web page is never opened.
    fakes.services.crossPromotion.storeLink = "file:///etc/passwd";
    platform::os::Browser::SetOpenerForTests([&](const std::string& url) { opened.push_back(url); });
    view->CrossPromoAction();
    platform::os::Browser::SetOpenerForTests(nullptr);
    // The count still stands at the one link from the first click.
    EXPECT_EQ(opened.size(), 1u);
}

// The French cross-promotion title on the wide 4:3 card: whole, on two lines, left of the
// picture's disc in the card's middle third.
class CarouselOnTabletTest : public CarouselInCatalogueTest {
protected:
    // Replaces the parent's SetUp instead of calling it, because that would build the scene first.
    // The tablet and the French texts must both be in place before BuildAndShow.
    void SetUp() override {
        UseTablet();
        SetUpCatalogue();
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::French, false);
        BuildAndShow();
    }
};

TEST_F(CarouselOnTabletTest, TheLongTitleWrapsLeftOfThePicturesMiddle) {
    CatalogueBannerView* view = banner().view();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->bannerItems().size(), 2u);
    // The second banner is the cross-promotion one; the first announces new content.
    auto* item = view->bannerItems()[1].Get()->GetComponent<BannerItemBehaviour>();
    // The rectangles and text heights read below need a finished layout.
    engine::ui::Canvas::ForceUpdateCanvases();
    const engine::ui::Text* title = item->parts().title;
    EXPECT_EQ(title->text(), "Essayez nos autres applis");
    const engine::ui::Rect room = title->rectTransform().worldRect();
    const engine::ui::Rect card = title->rectTransform().parent()->worldRect();
    EXPECT_LE(room.x + room.width, card.x + card.width / 3);
    // A text taller than its font size takes more than one line.
    EXPECT_GT(title->preferredHeight(), title->fontSize()) << "wrapped";
    // Half a unit is allowed for rounding in the layout.
    EXPECT_LE(title->preferredHeight(), title->rectTransform().rect().height + 0.5f);
    // Just past the 5 s turn, so the picture shows the second banner.
    Seconds(5.2f);
    Shoot("banner_crosspromo_fr");
}

// On 4:3 the subtitle and the button's word read about as large as the pack cards' lines under
// the banner (about 12 px before), whole; the subtitle stays under the title, clear of the disc.
TEST_F(CarouselOnTabletTest, TheSubtitleAndTheButtonReadAsTheCardsBelow) {
    CatalogueBannerView* view = banner().view();
    ASSERT_NE(view, nullptr);
    engine::ui::Canvas::ForceUpdateCanvases();
    // The world width over the local width gives the scale the label is drawn at. A 20-unit font
    // in a label 200 units wide and drawn 170 pixels wide comes out at 17 pixels.
    auto pixels = [](const engine::ui::Text* text) {
        const engine::ui::RectTransform& rect = text->rectTransform();
        return static_cast<float>(text->fontSize()) * rect.worldRect().width / rect.rect().width;
    };
    // Both banners are laid out even though one page shows at a time, so they can be measured
    // without turning the carousel.
    for (const auto& object : view->bannerItems()) {
        const BannerItemBehaviour::Parts& parts = object.Get()->GetComponent<BannerItemBehaviour>()->parts();
        SCOPED_TRACE(parts.subTitle->text());
        for (const engine::ui::Text* text : {parts.subTitle, parts.buttonText}) {
            EXPECT_GE(pixels(text), 17.0f);
            const engine::ui::Rect room = text->rectTransform().rect();
            EXPECT_LE(text->preferredHeight(), room.height + 0.5f) << text->text();
            const auto glyphs = text->LayoutGlyphs();
            ASSERT_FALSE(glyphs.empty());
            // The last laid-out glyph must be the text's last character, or the end was cut off.
            // One byte is compared with a codepoint, so this holds for texts ending in an ASCII
            // character.
            EXPECT_EQ(glyphs.back().codepoint, static_cast<char32_t>(text->text().back())) << "not cut";
            for (const auto& g : glyphs) EXPECT_LE(g.box.xMax(), room.xMax() + 0.5f) << text->text();
        }
        // Wrapped left of the picture's disc, under the title.
        const engine::ui::Rect sub = parts.subTitle->rectTransform().worldRect();
        const engine::ui::Rect card = parts.subTitle->rectTransform().parent()->worldRect();
        const engine::ui::Rect title = parts.title->rectTransform().worldRect();
        EXPECT_LE(sub.x + sub.width, card.x + card.width * 0.4f);
        // World y grows upwards: the subtitle's top edge may not rise above the title's bottom
        // edge.
        EXPECT_LE(sub.y + sub.height, title.y + 0.5f);
    }
    Shoot("banner_texts_fr");
}

// On a phone both banners' titles and subtitles, measured with the fonts they are drawn in, stay
// whole and left of the disc in the picture's middle (from about 37 % of the card's width), in
// English and French.
class CarouselOnPhoneTest : public CarouselInCatalogueTest {
protected:
    // Builds no scene, unlike the parent, because the test builds one per language. The real font
    // metrics must be there before the first build for the texts to wrap as drawn.
    void SetUp() override { engine::render::UiRenderer::InstallFontMetrics(); }
    // The scene is torn down while the metrics are still installed; they are removed last.
    void TearDown() override {
        CarouselInCatalogueTest::TearDown();
        engine::ui::FontMetrics::Install(nullptr);
    }
};

TEST_F(CarouselOnPhoneTest, TitlesAndSubtitlesWrapWholeLeftOfTheDisc) {
    for (const auto language :
         {i18n::LocalizationManager::Language::English, i18n::LocalizationManager::Language::French}) {
        // Every round starts from fresh catalogue data, then loads the language before the labels
        // are built.
        SetUpCatalogue();
        i18n::LocalizationManager::LoadLanguageFile(language, false);
        BuildAndShow();
        CatalogueBannerView* view = banner().view();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->bannerItems().size(), 2u);
        for (const auto& object : view->bannerItems()) {
            const BannerItemBehaviour::Parts& parts =
                object.Get()->GetComponent<BannerItemBehaviour>()->parts();
            const engine::ui::Rect card = parts.title->rectTransform().parent()->worldRect();
            for (const engine::ui::Text* text : {parts.title, parts.subTitle}) {
                SCOPED_TRACE(text->text());
                const engine::ui::Rect room = text->rectTransform().rect();
                EXPECT_LE(text->preferredHeight(), room.height + 0.5f);
                const auto glyphs = text->LayoutGlyphs();
                ASSERT_FALSE(glyphs.empty());
                EXPECT_EQ(glyphs.back().codepoint, static_cast<char32_t>(text->text().back())) << "not cut";
                for (const auto& g : glyphs) EXPECT_LE(g.box.xMax(), room.xMax() + 0.5f);
                const engine::ui::Rect drawn = text->rectTransform().worldRect();
                // The limit is a share of the card, so on a card 1000 wide the text must end by
                // 370.
                EXPECT_LE(drawn.x + drawn.width, card.x + card.width * 0.37f);
            }
            EXPECT_LE(parts.subTitle->rectTransform().worldRect().yMax(),
                      parts.title->rectTransform().worldRect().y + 0.5f);
        }
        const std::string suffix = language == i18n::LocalizationManager::Language::French ? "_fr" : "_en";
        Shoot("banner_new" + suffix);
        // Past the automatic turn, so the second picture shows the cross-promotion banner.
        Seconds(5.2f);
        Shoot("banner_crosspromo" + suffix);
        // Called by hand so that the next language starts without the previous scene.
        CarouselInCatalogueTest::TearDown();
        // TearDown runs once more after the test body, so the root must not keep pointing at the
        // scene just torn down.
        root = nullptr;
    }
}

}  // namespace
}  // namespace StompwellScripts::Catalogue
