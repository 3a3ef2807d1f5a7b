// The see-all list (filling, back, clearing after a hide, choosing) and the mini player.
#include <gtest/gtest.h>

#include "catalogue/PadPlayer.h"
#include "catalogue/SampleListScreen.h"
#include "catalogue/tests/CatalogueSceneFixture.h"

namespace StompwellScripts::Catalogue {
namespace {

using namespace testing;
using Nav = Common::ScreenNavigationEnum;
using Screen::Orientation;
using Strings = std::vector<std::string>;

// Builds the list under the catalogue's root and runs no frame after that, so every test begins
// with a list that has not started yet.
class SampleListTest : public CatalogueSceneFixture {
protected:
    SampleListScreenBehavior* list = nullptr;

    void SetUp() override {
        SetUpCatalogue();
        BuildAndShow();
        list = BuildSampleListScreen(root, false)->GetComponent<SampleListScreenBehavior>();
    }
    // Always names the catalogue as the screen the list was opened from, which is where the back
    // key then leads.
    void Show(const Strings& ids, const std::string& title) {
        list->Show(ids, title, Nav::CatalogueScreen, Orientation::NoTransition);
    }
};

TEST_F(SampleListTest, AListShownBeforeItStartedIsFilledOnceItHasWithKnownIdsOnly) {
    ASSERT_FALSE(list->ready());
    // Four ids make two items: Ghost is not a known pack, and the second Kassiva adds nothing.
    Show({"Kassiva", "Ghost", "Quenvo", "Kassiva"}, "Electro");
    // The ids have been accepted but there are no items yet. The frame that follows starts the
    // list and fills it.
    EXPECT_EQ(list->itemCount(), 0u);
    Frame();
    ASSERT_TRUE(list->ready());
    EXPECT_EQ(list->parts().title->text(), "Electro");
    EXPECT_EQ(list->itemCount(), 2u);
    EXPECT_NE(list->ItemFor("Kassiva"), nullptr);
    EXPECT_NE(list->ItemFor("Quenvo"), nullptr);
    EXPECT_EQ(fakes.backKeys.listeners.size(), 1u);  // shown: the back key is the list's
}

TEST_F(SampleListTest, TheBackKeyReturnsToTheCatalogueAndAHideEmptiesTheListAFrameLater) {
    Show({"Kassiva", "Quenvo"}, "Electro");
    Frame();
    // Drops what showing the list has recorded, so the next Take holds the effects of the back key
    // alone.
    fakes.Take();
    ASSERT_EQ(fakes.backKeys.listeners.size(), 1u);
    EXPECT_TRUE(fakes.backKeys.listeners.front()->OnBackPressed());
    EXPECT_EQ(fakes.Take(),
              (Strings{"sound:ui 9", "ui_click sample_list_back", "ShowCatalogueScreen SampleList Left",
                       "HideSamplePackListScreen CatalogueScreen Right"}));

    // A hide works in two steps: the back key is given up at once, while the items stay until the
    // next frame. The count is therefore still 2 here and 0 after one frame.
    list->Hide(Nav::CatalogueScreen, Orientation::NoTransition);
    EXPECT_TRUE(fakes.backKeys.listeners.empty());
    EXPECT_EQ(list->itemCount(), 2u);
    Frame();
    EXPECT_EQ(list->itemCount(), 0u);

    // A hide and a show within one frame keep the new list.
    Show({"Devevuz"}, "Hip hop");
    // This hide leaves a clearing due in the next frame, and the show after it has to call that
    // off. Two frames give a leftover clearing time to run, which would bring the count to 0.
    list->Hide(Nav::CatalogueScreen, Orientation::NoTransition);
    Show({"Devevuz", "Tessaro"}, "Hip hop");
    Frames(2);
    EXPECT_EQ(list->itemCount(), 2u);
    EXPECT_EQ(list->parts().title->text(), "Hip hop");
}

TEST_F(SampleListTest, APackChosenHereBecomesCurrentFromTheCatalogueAndThePadScreenOpens) {
    Show({"Kassiva", "Quenvo"}, "Electro");
    Frame();
    // Focusing an item starts its preview, which is still loading when the item is tapped below.
    list->OnItemFocused(fakes.samples.GetSamplePack("Quenvo"));
    EXPECT_EQ(fakes.preview.previewed->Id, "Quenvo");
    list->ItemFor("Quenvo")->HandlePreviewClicked();  // loading: the tap releases it
    EXPECT_EQ(fakes.preview.previewed, nullptr);
    fakes.Take();

    list->ItemFor("Kassiva")->OnCoverClicked();
    EXPECT_EQ(fakes.Take(),
              (Strings{"ShowLoadingScreen None NoTransition", "unlock Kassiva SampleList unspecified"}));
    fakes.unlock.Finish(true);
    // The order matters: the preview stops first, and the pack becomes current before the pad
    // screen opens. The unlock named SampleList as its source, yet the pack is made current from
    // CatalogueScreen.
    EXPECT_EQ(fakes.Take(),
              (Strings{"preview:stop", "HideLoadingScreen None NoTransition", "statistics:pack_loaded",
                       "samples:current Kassiva CatalogueScreen loading unspecified", "interstitial 1",
                       "ShowDefaultViewPadScreen CatalogueScreen Bottom catalog",
                       "HideCatalogueScreen LessonList HideDelayed",
                       "HideSamplePackListScreen LessonList Right", "HideNavigationBottomBar"}));
}

TEST_F(SampleListTest, AnItemLeavingItsViewEmptiesItAndCancelsItsCover) {
    Show({"Kassiva"}, "Electro");
    Frame();
    SamplePackListItemPresenter* item = list->ItemFor("Kassiva");
    // Fetched while the item is shown, because the hide removes the item. The view itself has to
    // survive that, as it is read again at the end.
    SamplePackListItemBehaviour* view = item->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parts().title->text(), "Kassiva");
    EXPECT_EQ(view->parts().difficulty->text(), "EASY");
    EXPECT_EQ(view->parts().cover->sprite()->name, "Kassiva-cover-small");
    fakes.Take();
    list->Hide(Nav::CatalogueScreen, Orientation::NoTransition);
    Frame();
    // The cancel is sent even though the cover has already arrived, and it is the only thing
    // recorded when the item leaves.
    EXPECT_EQ(fakes.Take(), (Strings{"cancel Kassiva-cover-small"}));
    EXPECT_EQ(view->parts().title->text(), "");
    EXPECT_EQ(view->parts().subtitle->text(), "");
    EXPECT_EQ(view->parts().cover->sprite(), fakes.services.coverPlaceholder);
    EXPECT_EQ(view->presenter(), nullptr);
}

// Needs no scene, since the name depends on the type alone. Having no type is a case of its own
// and gives "Unknown".
TEST(SamplePackItemTest, EachListKindHasItsSourceName) {
    using T = SamplePackItemType;
    const std::pair<std::optional<T>, const char*> cases[] = {
        {T::Catalog, "catalog"},
        {T::CatalogSeeAll, "catalog_see_all"},
        {T::RecentlyUsed, "recently_played"},
        {T::SamplePackSuggestion, "sample_pack_suggestion"},
        {std::nullopt, "Unknown"},
    };
    for (const auto& [type, name] : cases) EXPECT_EQ(SamplePackListItemPresenter::GetPageName(type), name);
}

TEST_F(SampleListTest, ACoverThatFailsOrIsNoPictureKeepsThePlaceholder) {
    // Marked as broken before the list is shown, because the cover is requested once the item gets
    // its view.
    fakes.displayer.broken.insert("Quenvo-cover-small");
    Show({"Quenvo"}, "Electro");
    Frame();
    EXPECT_EQ(list->ItemFor("Quenvo")->view()->parts().cover->sprite(), fakes.services.coverPlaceholder);
}

// Uses the player that comes with the catalogue's own scene. The lookup may give null, which the
// first test checks before using it.
class PadPlayerTest : public CatalogueSceneFixture {
protected:
    PadPlayer::PadPlayerBehaviour* player = nullptr;
    void SetUp() override {
        SetUpCatalogue();
        BuildAndShow();
        player = root->GetComponentInChildren<PadPlayer::PadPlayerBehaviour>(true);
    }
};

TEST_F(PadPlayerTest, ItShowsTheCurrentPackAndFollowsPackChanges) {
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->parts().title->text(), "Devevuz");
    EXPECT_EQ(player->parts().cover->sprite()->name, "Devevuz-cover-small");
    // No frame is run after the change, so the player has to update its title and cover within
    // this call.
    fakes.samples.SetCurrentSamplePackId("Mirabel", Nav::CatalogueScreen, true,
                                         Event::EventEnums::PadScreenArrivedFromDetail::Unspecified);
    EXPECT_EQ(player->parts().title->text(), "Mirabel");
    EXPECT_EQ(player->parts().cover->sprite()->name, "Mirabel-cover-small");
}

TEST_F(PadPlayerTest, ATapGoesBackToThePadScreenOnceTheAdvertDecisionIsIn) {
    fakes.interstitial.immediate = false;
    player->parts().padPlayerButton->Press();
    EXPECT_EQ(fakes.Take(), (Strings{"interstitial 0", "sound:ui 5"}));
    // Until this answer the tap has led to no navigation at all. The entries that follow contain
    // no hide for the sample list, unlike when a pack is chosen there.
    fakes.interstitial.pending(true);
    EXPECT_EQ(fakes.Take(),
              (Strings{"ShowDefaultViewPadScreen CatalogueScreen Bottom catalog",
                       "HideCatalogueScreen LessonList HideDelayed", "HideNavigationBottomBar"}));
}

}  // namespace
}  // namespace StompwellScripts::Catalogue
