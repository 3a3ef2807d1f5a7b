// The catalogue screen's presenter (visibility and the four tabs), the screen's tab selection
// and the bottom tab bar, over recording stand-ins.
#include <gtest/gtest.h>

#include "catalogue/CatalogueScreen.h"
#include "catalogue/CatalogueTab.h"
#include "catalogue/tests/CatalogueFakes.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Catalogue {
namespace {

using namespace testing;
using Nav = Common::ScreenNavigationEnum;
using Visibility = Screen::ScreenBehaviour::Visibility;
using Strings = std::vector<std::string>;

class RecordingView final : public CatalogView {
public:
    explicit RecordingView(Journal& journal) : _journal(journal) {}
    void SelectTab(Tab tab) override {
        _journal.push_back("select " + std::to_string(static_cast<int>(tab)));
    }
    // Leaves no journal entry, so calls to it do not show in the expected lists below.
    void SetTabVisibility(Tab, bool) override {}

private:
    Journal& _journal;
};

class CataloguePresenterTest : public ::testing::Test {
protected:
    // The declaration order matters: the view keeps a reference to fakes.journal, and the
    // presenter is given the view's address and fakes.services. Members are built from top to
    // bottom and destroyed in reverse, so the journal outlives the view that refers to it.
    CatalogueFakes fakes;
    RecordingView view{fakes.journal};
    CataloguePresenter presenter{&view, fakes.services};

    // Sends the presenter one visibility event and returns what the journal gathered since the
    // last Take. Taking also empties the journal, so the result of one call does not leak into the
    // next.
    Strings Visibility(Visibility visibility, Nav origin) {
        presenter.OnViewVisibilityChanged({origin, Nav::None, Nav::CatalogueScreen, visibility});
        return fakes.Take();
    }
};

// The work is split over two events: sounds and banner are dealt with at Showing, while the pad
// screen is hidden only at Shown, and only when the origin is FreePad or LessonPad.
TEST_F(CataloguePresenterTest, VisibilityChangesSilenceThePadsAndHideThePadScreenOnceShown) {
    EXPECT_EQ(Visibility(Visibility::Showing, Nav::FreePad), (Strings{"samples:stop_all", "banner:hide"}));
    EXPECT_EQ(Visibility(Visibility::Shown, Nav::FreePad), (Strings{"HidePadScreen CatalogueScreen Bottom"}));
    EXPECT_EQ(Visibility(Visibility::Shown, Nav::LessonPad),
              (Strings{"HidePadScreen CatalogueScreen Bottom"}));
    for (Nav other : {Nav::LaunchScreen, Nav::LessonResult, Nav::SampleList, Nav::SuggestionPack})
        EXPECT_TRUE(Visibility(Visibility::Shown, other).empty()) << Common::ToString(other);
    EXPECT_EQ(Visibility(Visibility::Hiding, Nav::None), (Strings{"performance:stop", "preview:stop"}));
    EXPECT_TRUE(Visibility(Visibility::Hidden, Nav::None).empty());
    // The enum is spelled out in full because plain Visibility names the fixture's method here.
    // Before a :: the lookup skips functions, which is why Visibility::Shown above still finds the
    // type.
    EXPECT_THROW(Visibility(static_cast<Screen::ScreenBehaviour::Visibility>(9), Nav::None),
                 engine::ArgumentOutOfRangeException);
}

TEST_F(CataloguePresenterTest, EachTabReportsStopsPlaybackAndSwitchesScreensInOrder) {
    // The lists are compared whole, so a missing, extra or reordered call fails the test.
    // Catalogue stops only the performance and Records only the preview, while Progression and
    // Settings stop both. The view's "select" comes last in each list, after the screens have been
    // switched.
    const struct {
        Tab tab;
        Strings expected;
    } cases[] = {
        {Tab::Catalogue,
         {"bottom_bar catalog", "amplitude:tapbar Catalog", "performance:stop",
          "HideSamplePackListScreen CatalogueScreen Right", "HideProgressScreen CatalogueScreen NoTransition",
          "HideSettingsScreen CatalogueScreen NoTransition",
          "ShowCatalogueScreen CatalogueScreen NoTransition", "select 0"}},
        {Tab::Records,
         {"bottom_bar my_records", "amplitude:tapbar My Music", "preview:stop",
          "HideSamplePackListScreen CatalogueScreen Right", "HideProgressScreen RecordScreen NoTransition",
          "HideSettingsScreen RecordScreen NoTransition", "ShowCatalogueScreen CatalogueScreen NoTransition",
          "select 1"}},
        {Tab::Progression,
         {"bottom_bar progress", "amplitude:tapbar Progress", "preview:stop", "performance:stop",
          "ShowProgressScreen CatalogueScreen NoTransition",
          "HideCatalogueScreen ProgressScreen NoTransition", "HideSettingsScreen ProgressScreen NoTransition",
          "select 2"}},
        {Tab::Settings,
         {"bottom_bar settings", "amplitude:tapbar Settings", "preview:stop", "performance:stop",
          "ShowSettingsScreen CatalogueScreen NoTransition",
          "HideCatalogueScreen SettingsScreen NoTransition", "HideProgressScreen SettingsScreen NoTransition",
          "select 3"}},
    };
    for (const auto& c : cases) {
        // One presenter goes through the four cases in turn, so a case starts from the tab chosen
        // before it. The Take after each click keeps the lists apart.
        presenter.OnTabClicked(c.tab);
        EXPECT_EQ(fakes.Take(), c.expected) << static_cast<int>(c.tab);
    }
    // Settings is tab 3, so 4 is the first number past the tabs.
    EXPECT_THROW(presenter.OnTabClicked(static_cast<Tab>(4)), engine::ArgumentOutOfRangeException);
    // The refusal has to come before the click is reported: a bad tab leaves no analytics entry
    // and stops no playback.
    EXPECT_TRUE(fakes.Take().empty());
}

// The real screen and bar, built from their templates.
class CatalogueScreenTest : public engine::testing::EngineTest {
protected:
    CatalogueFakes fakes;
    engine::GameObject* root = nullptr;
    CatalogueScreen* screen = nullptr;
    BottomTabBarView* bar = nullptr;

    void SetUp() override {
        engine::ui::Screen::SetSize(540, 960);
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        fakes.samples.Add("Devevuz");
        fakes.samples.current = "Devevuz";
        fakes.categories.categories = {{"catalog_category_new", {}}, {"catalog_category_all", {"Devevuz"}}};
        root = engine::GameObject::Create("Scene");
        bar = BuildBottomTabBar(root)->GetComponent<BottomTabBarView>();
        fakes.screens.bar = bar;
        screen = BuildCatalogueScreen(root)->GetComponent<CatalogueScreen>();
        // Whatever building and the first frame recorded is thrown away, so a test's first Take
        // holds only the results of its own actions.
        Frame();
        fakes.Take();
    }
    void TearDown() override { engine::GameObject::Destroy(root); }
    // Asks for the object's own flag, not whether it is active in the hierarchy, so the answer
    // concerns the tab switch alone.
    bool Active(TabBehaviour* tab) const { return tab->gameObject().activeSelf(); }
};

TEST_F(CatalogueScreenTest, SelectingATabShowsItsViewAndSwitchesTheTopMargin) {
    ASSERT_NE(screen->presenter(), nullptr);
    const auto& parts = screen->parts();
    // Called on the screen directly, past the presenter. The one call must swap the views, turn on
    // the safe area's top margin and move the bar's highlight.
    screen->SelectTab(Tab::Records);
    EXPECT_FALSE(Active(parts.catalogueTabView));
    EXPECT_TRUE(Active(parts.recordsTabView));
    EXPECT_TRUE(parts.safeArea->TopEnabled());
    EXPECT_EQ(bar->GetActiveTab(), Tab::Records);

    screen->SelectTab(Tab::Progression);  // a screen of its own: the views stay
    EXPECT_TRUE(Active(parts.recordsTabView));
    EXPECT_EQ(bar->GetActiveTab(), Tab::Progression);

    screen->SelectTab(Tab::Catalogue);
    EXPECT_TRUE(Active(parts.catalogueTabView));
    EXPECT_FALSE(Active(parts.recordsTabView));
    // The top margin goes off again for the catalogue, so the switch works in both directions and
    // is not just set once.
    EXPECT_FALSE(parts.safeArea->TopEnabled());
    EXPECT_THROW(screen->SelectTab(static_cast<Tab>(7)), engine::ArgumentOutOfRangeException);
}

TEST_F(CatalogueScreenTest, TheBarStartsOnTheCatalogueTabAndReportsEveryClick) {
    const auto& tabs = bar->parts().tabs;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs[i].iconOn->activeSelf(), i == 0) << i;
        EXPECT_EQ(tabs[i].iconOff->activeSelf(), i != 0) << i;
        EXPECT_EQ(tabs[i].focus->enabled(), i == 0) << i;
        const auto color = tabs[i].label->color();
        EXPECT_FLOAT_EQ(color.b, 1.0f);
        // Blue is full in both states and red tells them apart: 1 for the active tab, 183 / 255,
        // about 0.718, for the other three.
        EXPECT_NEAR(color.r, i == 0 ? 1.0f : 183 / 255.0f, 1e-6) << i;
        // At the start even the active tab can be pressed. It stops being pressable only once it
        // has been chosen by a click, as checked further down.
        EXPECT_TRUE(tabs[i].button->interactable()) << i;
    }
    // The active tab gives no click sound but still reaches the presenter.
    tabs[0].button->Press();
    Strings journal = fakes.Take();
    // An assertion that ends the test here, since front() on an empty vector is undefined. The
    // same holds for the size check before the two indexed reads below.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "bottom_bar catalog");

    tabs[1].button->Press();
    journal = fakes.Take();
    ASSERT_GE(journal.size(), 2u);
    // The click sound is recorded before the presenter's report; swapping the two would fail here.
    EXPECT_EQ(journal[0], "sound:ui 7");
    EXPECT_EQ(journal[1], "bottom_bar my_records");
    EXPECT_FALSE(tabs[1].button->interactable());
    EXPECT_TRUE(tabs[0].button->interactable());
    // Shows that the press went the whole way, from the button through the presenter to the real
    // screen, and did not just repaint the bar.
    EXPECT_TRUE(Active(screen->parts().recordsTabView));

    // Hiding the bar must not reset the choice: it still names Records afterwards.
    bar->SetVisible(false);
    EXPECT_EQ(bar->GetActiveTab(), Tab::Records);
}

TEST_F(CatalogueScreenTest, TheProgressionBadgeFollowsTheTrophiesSeenState) {
    engine::ui::Image* badge = bar->parts().progressNotificationIcon;
    EXPECT_FALSE(badge->enabled());
    fakes.trophies.seen = false;
    fakes.trophies.OnUserSeenChange.Raise();
    EXPECT_TRUE(badge->enabled());
    fakes.trophies.seen = true;
    fakes.trophies.OnUserSeenChange.Raise();
    EXPECT_FALSE(badge->enabled());
}

}  // namespace
}  // namespace StompwellScripts::Catalogue
