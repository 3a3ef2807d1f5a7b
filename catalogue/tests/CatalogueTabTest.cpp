// The catalogue tab over recording stand-ins: its rows and their order, focus across rows, the
// pack choice with its failures, the see-all button and nested drags.
#include <gtest/gtest.h>

#include "catalogue/PackChoiceFlow.h"
#include "catalogue/tests/CatalogueSceneFixture.h"
#include "engine/ui/EventSystem.h"

namespace StompwellScripts::Catalogue {
namespace {

using namespace testing;
using Audio::Preview::PreviewStatus;
using Strings = std::vector<std::string>;

// Runs the tests on the real tab, rows and cards of the shared scene, with only the services
// replaced. A test acts on a card's or row's presenter, or moves the scroll content, then reads
// the effect from two sides: the journal through Take, and the state of rows and views. With the
// default categories the row indexes are 0 new, 1 hip hop, 2 electro, 3 chill and 4 all packs.
class CatalogueTabTest : public CatalogueSceneFixture {
protected:
    void SetUp() override {
        SetUpCatalogue();
        BuildAndShow();
    }
    SamplePackPtr Pack(const std::string& id) { return fakes.samples.GetSamplePack(id); }
    // Scrolls the catalogue list to a content position, as a drag would.
    void ScrollTo(float y) {
        auto* recycler = screen->parts().catalogueTabView->recycler();
        // A larger y shows rows further down the list. The position is only set here; the two
        // frames after it give the recycler time to bind the rows that came into view and let go
        // of those that left.
        recycler->settings()._scrollRect->content()->SetAnchoredPosition({0, y});
        Frames(2);
    }
    Strings Titles() {
        Strings titles;
        for (const auto& r : tab().rows()) titles.push_back(r->prepared() ? "prepared" : "out of view");
        return titles;
    }
};

TEST_F(CatalogueTabTest, TheListHoldsTheBannerThenOneRowPerCategoryInOrderWithUnknownAndRepeatedIdsLeftOut) {
    // Five categories give three rows. The empty one and the one listing only Ghost get none, and
    // the hip hop list shrinks from Devevuz, Ghost, Devevuz, Tessaro to Devevuz, Tessaro.
    fakes.categories.categories = {
        {"catalog_category_new", {"Zafira"}},
        {"catalog_category_hip_hop", {"Devevuz", "Ghost", "Devevuz", "Tessaro"}},
        {"catalog_category_empty", {}},
        {"catalog_category_unknown_only", {"Ghost"}},
        {"catalog_category_all", kPacks},
    };
    // The scene from SetUp already holds rows of the old categories, so it is destroyed and built
    // anew. BuildAndShow stores a new root, which the regular TearDown then destroys, so nothing
    // is destroyed twice.
    TearDown();
    BuildAndShow();
    auto* presenter = screen->parts().catalogueTabView->recycler()->presenter();
    // Four entries are the banner and the three rows. The banner is an entry of the list but not
    // one of tab().rows(), so row(0) is entry 1.
    ASSERT_EQ(presenter->EntryCount(), 4u);
    EXPECT_NE(std::dynamic_pointer_cast<CatalogueBannerPresenter>(presenter->Entries()[0]), nullptr);
    ASSERT_EQ(tab().rows().size(), 3u);
    EXPECT_EQ(row(0).samplePackIds(), (Strings{"Zafira"}));
    EXPECT_EQ(row(1).samplePackIds(), (Strings{"Devevuz", "Tessaro"}));
    EXPECT_EQ(row(2).samplePackIds(), kPacks);
    EXPECT_TRUE(log.Contains("lists Ghost, which the catalogue does not have; left out"));
    EXPECT_TRUE(log.Contains("lists Devevuz more than once; kept once"));
}

TEST_F(CatalogueTabTest, AMissingNewCategoryLeavesTheCarouselWithItsCrossPromotionOnly) {
    // The new category comes first in the fixture's list, so erasing begin() removes just that
    // one.
    fakes.categories.categories.erase(fakes.categories.categories.begin());
    // The banner list is built straight from the services; the scene already on screen plays no
    // part in this test.
    const BannerList banners = BuildBannerList(fakes.services);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_NE(dynamic_cast<const CrossPromoBannerItem*>(banners[0].get()), nullptr);
    EXPECT_TRUE(log.Contains("catalog_category_new cannot be read"));

    fakes.samples.packs["Zafira"] = MakePack("Zafira");
    // The images are copied, changed and put back as a new object, so whoever else holds the old
    // one does not see the id vanish.
    auto images = std::make_shared<Content::Data::SamplePackImages>(*fakes.samples.packs["Zafira"]->Images);
    images->BannerPhoneId.clear();
    fakes.samples.packs["Zafira"]->Images = images;
    fakes.categories.categories.insert(fakes.categories.categories.begin(),
                                       {"catalog_category_new", {"Zafira"}});
    // The category can be read again, but its only pack has no banner id and is skipped, so the
    // count stays at one, the cross promotion.
    EXPECT_EQ(BuildBannerList(fakes.services).size(), 1u);
    EXPECT_TRUE(log.Contains("SamplePack Zafira does not have a banner id in the config !"));
}

TEST_F(CatalogueTabTest, FocusingAPackInTwoRowsStartsItsPreviewOnceAndKeepsItPlaying) {
    // Quenvo sits in the new row and the all-packs row; Kassiva's row lies between them.
    tab().OnItemFocused(Pack("Kassiva"));
    fakes.Take();
    tab().OnItemFocused(Pack("Quenvo"));
    // The one stop ends Kassiva's preview. Quenvo is listed in rows 0, 2 and 4, yet it is started
    // once: taking the focus in several rows must not restart the sound.
    EXPECT_EQ(fakes.Take(), (Strings{"preview:stop", "preview:start Quenvo catalog"}));
    EXPECT_EQ(fakes.preview.previewed->Id, "Quenvo");
    for (std::size_t i = 0; i < tab().rows().size(); ++i) {
        const auto& r = row(i);
        // A row out of view has no bound cards to look at, so only the prepared rows are checked
        // here.
        if (!r.prepared()) continue;
        // An unfocused row reads as an empty string, so one comparison covers both cases: row 0
        // must name Quenvo, while row 1, with Devevuz and Tessaro, must name nothing.
        EXPECT_EQ(r.focusedItemId().value_or(""), r.ContainsItem("Quenvo") ? "Quenvo" : "") << i;
        if (SamplePackListItemPresenter* item = r.ItemFor("Quenvo")) {
            EXPECT_TRUE(item->view()->selected()) << i;
        }
    }
    // Tapping the preview control of the playing pack releases it everywhere.
    row(0).ItemFor("Quenvo")->HandlePreviewClicked();
    EXPECT_EQ(fakes.preview.previewed, nullptr);
    // Rows out of view are included this time, so none of them can come back into view with a
    // stale focus.
    for (const auto& r : tab().rows()) EXPECT_FALSE(r->focusedItemId().has_value());
}

TEST_F(CatalogueTabTest, EveryBoundItemOfThePreviewedPackFollowsItsStatus) {
    tab().OnItemFocused(Pack("Quenvo"));
    SamplePackListItemPresenter* inNew = row(0).ItemFor("Quenvo");
    SamplePackListItemPresenter* inElectro = row(2).ItemFor("Quenvo");
    // Both rows must be in view at the starting scroll position, or there would be no view to
    // read; the test ends here instead of following a null pointer.
    ASSERT_TRUE(inNew && inElectro && inNew->view() && inElectro->view());
    for (auto* item : {inNew, inElectro}) {
        const auto& parts = item->view()->parts();
        EXPECT_TRUE(parts.previewAnimation->playing());
        EXPECT_EQ(parts.previewIcon->sprite()->name, "icon_pause");
    }
    // The preview runs out by itself, without a tap. Both cards have to hear of it through the
    // status, since nobody touched either of them.
    fakes.preview.End();
    for (auto* item : {inNew, inElectro}) {
        const auto& parts = item->view()->parts();
        EXPECT_FALSE(parts.previewAnimation->playing());
        EXPECT_FALSE(item->view()->selected());
        EXPECT_EQ(parts.previewIcon->sprite()->name, "icon_play");
        // The preview control itself stays on the card after the end, so that the pack can be
        // previewed again.
        EXPECT_TRUE(parts.previewContainer->activeSelf());
    }
    // A stopped preview makes the next tap a focus again.
    inNew->HandlePreviewClicked();
    EXPECT_EQ(fakes.preview.previewed->Id, "Quenvo");
}

TEST_F(CatalogueTabTest, AChosenPackIsDownloadedMadeCurrentAndThePadScreenOpens) {
    tab().OnItemFocused(Pack("Lumora"));
    fakes.Take();
    row(1).ItemFor("Tessaro")->OnCoverClicked();
    // The loading screen is up before the download is asked for. Lumora's preview is not stopped
    // yet; that happens once the download has finished.
    EXPECT_EQ(fakes.Take(),
              (Strings{"ShowLoadingScreen None NoTransition", "unlock Tessaro CatalogueScreen unspecified"}));
    // A second choice while the download runs is ignored.
    row(1).ItemFor("Devevuz")->OnCoverClicked();
    // An empty journal means the second tap neither asked for another download nor showed the
    // loading screen again.
    EXPECT_TRUE(fakes.Take().empty());

    // Holds back the advert's answer in pending, so that what happens before it can be checked
    // apart from what follows it. The journal below must therefore end at "interstitial 1", with
    // no pad screen yet.
    fakes.interstitial.immediate = false;
    fakes.unlock.Finish(true);
    // The rows let go of the focused pack after the preview stopped: a second stop.
    EXPECT_EQ(fakes.Take(),
              (Strings{"preview:stop", "preview:stop", "HideLoadingScreen None NoTransition", "lessons:clear",
                       "statistics:pack_loaded",
                       "samples:current Tessaro CatalogueScreen loading unspecified", "interstitial 1"}));
    for (const auto& r : tab().rows()) EXPECT_FALSE(r->focusedItemId().has_value());
    // The pad screen opens when the advert decision comes back, whatever it was.
    fakes.interstitial.pending(true);
    EXPECT_EQ(fakes.Take(),
              (Strings{"ShowDefaultViewPadScreen CatalogueScreen Bottom catalog",
                       "HideCatalogueScreen LessonList HideDelayed", "HideNavigationBottomBar"}));
}

TEST_F(CatalogueTabTest, AFailedDownloadSaysSoAndThePackCanBeChosenAgain) {
    row(1).ItemFor("Tessaro")->OnCoverClicked();
    fakes.Take();
    // The download reports failure. The expected list then holds just the closing of the loading
    // screen and the toast: nothing is cleared and no pack is made current.
    fakes.unlock.Finish(false);
    EXPECT_EQ(fakes.Take(), (Strings{"HideLoadingScreen None NoTransition",
                                     std::string("toast ") + PackChoiceFlow::DownloadFailedToast()}));
    EXPECT_EQ(fakes.samples.current, "Devevuz");

    // The failure must also lift the block on further choices; if it stayed, this tap would be
    // ignored like the second one in the test above.
    row(1).ItemFor("Tessaro")->OnCoverClicked();
    fakes.unlock.Finish(true);
    EXPECT_EQ(fakes.samples.current, "Tessaro");
}

TEST_F(CatalogueTabTest, APackWhoseDataIsRefusedKeepsTheCatalogueOpen) {
    // Here the download succeeds and the failure comes later, when the pack is to be made current,
    // so the flow has to handle a second way of failing.
    fakes.samples.refused.insert("Tessaro");
    row(1).ItemFor("Tessaro")->OnCoverClicked();
    fakes.unlock.Finish(true);
    const Strings journal = fakes.Take();
    // The user gets the same toast as for a failed download, and it is the last thing recorded.
    EXPECT_EQ(journal.back(), std::string("toast ") + PackChoiceFlow::DownloadFailedToast());
    // The entries carry arguments after the call's name, so each is searched for the name instead
    // of being compared whole.
    for (const auto& call : journal) EXPECT_EQ(call.find("ShowDefaultViewPadScreen"), std::string::npos);
}

TEST_F(CatalogueTabTest, ARowComesBackAtItsHorizontalPositionAndSeeAllOpensItsList) {
    ScrollTo(1300);  // the electro row in view
    auto* rowView = row(2).Holder()->GetComponent<CatalogueHorizontalRowViewBehavior>();
    ASSERT_TRUE(rowView->gameObject().activeInHierarchy());
    // A negative x moves the content to the left, as if the user had gone 300 units along the row.
    rowView->parts().scrollRect->content()->SetAnchoredPosition({-300, 0});
    Frames(2);
    ScrollTo(6000);
    EXPECT_FALSE(row(2).prepared());
    // Falling back to 0 makes a position that was not remembered fail, as 0 is 300 away from the
    // expected value and the tolerance is 1.
    EXPECT_NEAR(row(2).memorizedScrollPosition().value_or(0), -300, 1);
    ScrollTo(1300);
    ASSERT_TRUE(row(2).prepared());
    // Fetched again because the row let go of its holder while out of view, and the recycler may
    // bind it to a different one when it returns.
    rowView = row(2).Holder()->GetComponent<CatalogueHorizontalRowViewBehavior>();
    EXPECT_NEAR(rowView->parts().scrollRect->content()->anchoredPosition().x, -300, 1);

    fakes.Take();
    ASSERT_TRUE(rowView->parts().seeAllButton->gameObject().activeInHierarchy());
    ASSERT_TRUE(rowView->parts().seeAllButton->isActiveAndEnabled());
    rowView->parts().seeAllButton->Press();
    // The list is opened first and the sound follows, the reverse of the order on the tab bar.
    EXPECT_EQ(fakes.Take(), (Strings{"ShowSamplePackListScreen CatalogueScreen Right", "sound:ui 8"}));
}

// The wheel over a genre row, which fills most of the catalogue, scrolls the catalogue as a
// vertical drag there does; a sideways wheel scrolls the row.
TEST_F(CatalogueTabTest, AWheelOverARowScrollsTheCatalogueAndASidewaysOneTheRow) {
    using Phase = engine::ui::EventSystem::PointerPhase;
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::ui::ScrollRect* rowScroll =
        row(0).Holder()->GetComponent<CatalogueHorizontalRowViewBehavior>()->parts().scrollRect;
    engine::ui::RectTransform* list =
        screen->parts().catalogueTabView->recycler()->settings()._scrollRect->content();
    // Both start positions are kept, because each wheel turn is checked twice: the scroll meant to
    // move must move by more than 10, and the other must stay within 1.
    const float listY = list->anchoredPosition().y;
    const float rowX = rowScroll->content()->anchoredPosition().x;
    // The event is only queued here and takes effect in the next Frame. It is aimed at the middle
    // of the row, so the row gets it first and has to pass it on to the list.
    events->QueuePointer(Phase::Scroll, -1, rowScroll->rectTransform().worldRect().center(), {0, -1});
    Frame();
    EXPECT_GT(list->anchoredPosition().y, listY + 10);
    EXPECT_NEAR(rowScroll->content()->anchoredPosition().x, rowX, 1);

    // Measured anew, since the first turn has moved the list and the sideways one must leave it
    // where it is now.
    const float scrolledY = list->anchoredPosition().y;
    events->QueuePointer(Phase::Scroll, -1, rowScroll->rectTransform().worldRect().center(), {-1, 0});
    Frame();
    EXPECT_LT(rowScroll->content()->anchoredPosition().x, rowX - 10);
    EXPECT_NEAR(list->anchoredPosition().y, scrolledY, 1);
}

TEST(CatalogueNestedScrollRectTest, ADragMostlyAcrossTheRowGoesToTheListAbove) {
    // A drag goes to the parents when the rect scrolls along one axis only and the drag is larger
    // along the other. A row scrolling sideways passes on {1, 5}, as 5 > 1, and {0, -2}, as the
    // sign does not count; it keeps the tie {3, 3}. A rect scrolling both ways keeps its drags in
    // both cases.
    const struct {
        bool horizontal, vertical;
        engine::ui::Vector2 delta;
        bool toParents;
    } cases[] = {
        {true, false, {1, 5}, true},  {true, false, {5, 1}, false}, {true, false, {3, 3}, false},
        {true, false, {0, -2}, true}, {false, true, {5, 1}, true},  {false, true, {1, 5}, false},
        {true, true, {5, 1}, false},  {true, true, {1, 5}, false},
    };
    // This is a plain TEST without the engine fixture, so it needs an engine of its own before the
    // first object is created.
    engine::Engine engine;
    engine::GameObject* object = engine::GameObject::Create("Row");
    auto* scroll = object->AddComponent<CatalogueNestedScrollRect>();
    for (const auto& c : cases) {
        // The same component serves all the cases, so both flags are set anew each time; a flag
        // left over from the case before would change the answer.
        scroll->horizontal = c.horizontal;
        scroll->vertical = c.vertical;
        EXPECT_EQ(scroll->RoutesToParents(c.delta), c.toParents) << c.delta.x << "," << c.delta.y;
    }
}

}  // namespace
}  // namespace StompwellScripts::Catalogue
