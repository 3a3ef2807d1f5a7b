// The pack-completed suggestion over the catalogue's recording stand-ins, on the manual clock:
// which packs it suggests, the reveal's timeline, the carousel's first focus, choosing a pack
// (its first lesson starts), going back, and pictures at phone and 4:3 sizes.
#include "catalogue/suggestion/SamplePackSuggestion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "catalogue/PackChoiceFlow.h"
#include "catalogue/tests/CatalogueSceneFixture.h"
#include "engine/render/testing/UiShot.h"
#include "foundation/base/testing/FakeDeviceManager.h"

namespace StompwellScripts::Catalogue {
namespace {

using namespace testing;
using Nav = Common::ScreenNavigationEnum;
using Journal = std::vector<std::string>;

// The catalogue's pictures per file id.
struct Pictures : CatalogueSceneFixture {
    using CatalogueSceneFixture::Picture;
};

// The fakes install themselves as the catalogue's services when they are constructed, and as
// members they outlive TearDown, so the screen is built, used and destroyed with them in place.
class SamplePackSuggestionTest : public engine::testing::EngineTest {
protected:
    CatalogueFakes fakes;
    Sample::testing::FakePackManager packs;
    engine::GameObject* root = nullptr;
    SamplePackSuggestionBehaviour* screen = nullptr;
    // Open reads both, so a test that wants another size sets them before calling it.
    int width = 540, height = 960;

    // Prepares the data but builds no screen, so a test can still change the categories or the
    // completed packs before Open.
    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        // "Ghost" is missing here on purpose: it stands in the popular category below as an id no
        // pack answers to.
        for (const std::string id : {"Lumora", "Kassiva", "Nordhal", "Tessaro", "Quenvo", "Mirabel"})
            fakes.samples.Add(id);
        // The order of the categories matters. The fallback takes the first one holding Lumora
        // apart from the popular one, which is electro here, not the alphabetical "all".
        fakes.categories.categories = {
            {"catalog_category_electro", {"Quenvo", "Lumora", "Mirabel", "Kassiva"}},
            {"catalog_category_popular", {"Kassiva", "Lumora", "Ghost", "Nordhal", "Tessaro"}},
            {"catalog_category_all", {"Kassiva", "Lumora", "Mirabel", "Nordhal", "Quenvo", "Tessaro"}},
        };
        fakes.displayer.picture = [](const std::string& id) { return Pictures::Picture(id); };
        // Kassiva comes first in the popular category, so completing it makes Nordhal the first
        // suggestion.
        fakes.lessons.complete = {"Kassiva"};
        fakes.services.samplePackManager = &packs;
        // The lesson belongs to Nordhal, the pack the carousel focuses first. Its index 0 shows up
        // as the id "Nordhal1" in the journal.
        packs.lessons.push_back(std::make_shared<Lessons::Lesson>(
            "First", 4.0f, std::vector<std::shared_ptr<Lessons::LessonStep>>{},
            std::vector<Sample::PadSample*>{}, "Nordhal", 0));
    }
    // Builds the scene as if Lumora had just been completed. The tablet check is made while
    // building, so a test device must be set before this call. A frame runs before the presenter
    // is looked at.
    void Open() {
        engine::ui::Screen::SetSize(width, height);
        root = engine::GameObject::Create("Scene");
        screen = BuildSamplePackSuggestionScreen(root, Screen::ScreenDevice::IsTablet())
                     ->GetComponent<SamplePackSuggestionBehaviour>();
        screen->Show("Lumora", Nav::LessonResult, Screen::Orientation::NoTransition);
        Frame();
        ASSERT_NE(screen->presenter(), nullptr);
    }
    // The root stays null if Open never ran. The last frame runs while the fakes are still
    // installed.
    void TearDown() override {
        if (root) engine::GameObject::Destroy(root);
        Frame();
    }
    // Asks the presenter afresh on each call, so a change to the completed packs shows at once
    // without reopening the screen. The carousel itself is not touched.
    std::vector<std::string> Suggested() {
        std::vector<std::string> ids;
        for (const auto& pack :
             screen->presenter()->ChooseSuggestions(*fakes.samples.GetSamplePack("Lumora")))
            ids.push_back(pack->Id);
        return ids;
    }
};

TEST_F(SamplePackSuggestionTest, SuggestsPopularPacksNotCompletedElseTheGenresPacks) {
    Open();
    // The completed pack, a completed pack and an unknown id are left out; the category keeps them.
    EXPECT_EQ(Suggested(), (std::vector<std::string>{"Nordhal", "Tessaro"}));
    EXPECT_EQ(fakes.categories.GetSamplePackIds("catalog_category_popular").size(), 5u);
    // Every popular pack complete: the first category holding the pack, incomplete packs first.
    fakes.lessons.complete = {"Kassiva", "Nordhal", "Tessaro", "Quenvo"};
    // The popular category has nothing left but Lumora itself and the unknown id. In electro,
    // Quenvo and Kassiva are complete and Lumora is the pack just finished, which leaves Mirabel.
    EXPECT_EQ(Suggested(), (std::vector<std::string>{"Mirabel"}));
    // ...and all its other packs when they are all complete.
    fakes.lessons.complete.insert("Mirabel");
    // The packs keep electro's own order, still without Lumora.
    EXPECT_EQ(Suggested(), (std::vector<std::string>{"Quenvo", "Mirabel", "Kassiva"}));
}

TEST_F(SamplePackSuggestionTest, TheRevealRunsOnFramesOfTheTargetRateAndTheCarouselFocusesItsFirstPack) {
    // The timeline counts frames of the target rate, not frames run. At 30 per second frame 5
    // falls at 0.167 s, although the test's own frames last 1/60 s.
    engine::Engine::Current().targetFrameRate = 30;
    Open();
    Frames(6);  // 0.1 s: the title and the cover (frame 5 of 30 per second is 0.167 s) not yet
    EXPECT_EQ(screen->played(), (std::vector<std::string>{"_titleApparition"}));
    // Twelve frames make 0.2 s, past the 0.167 s of the second animation.
    Frames(6);
    EXPECT_EQ(screen->played().size(), 2u);
    // The main button does nothing before a pack is focused.
    screen->parts().mainButton->onClick.Raise();
    EXPECT_EQ(fakes.unlock.pending, nullptr);
    // Now 192 frames, or 3.2 s: after frame 91 (3.03 s) and before frame 175 (5.83 s).
    Frames(60 * 3);
    EXPECT_EQ(screen->played().size(), 7u);  // up to the cover flare (frame 91); the shrink waits for 175
    EXPECT_EQ(screen->focusedItem(), std::optional<std::string>("Nordhal"));
    EXPECT_TRUE(screen->parts().mainButton->interactable());
    const Journal journal = fakes.Take();
    // Looks for the entry anywhere in the journal, because opening the screen may log other calls
    // around it.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "preview:start Nordhal sample_pack_suggestion"),
              journal.end());
    // 432 frames make 7.2 s, past the shrink at 5.83 s, so the reveal has reached its last
    // animation.
    Frames(60 * 4);
    EXPECT_EQ(screen->played().back(), "_bottomGroupApparition");
    // The rate is set on the current engine and not on this fixture, so the test puts it back
    // itself.
    engine::Engine::Current().targetFrameRate = 60;
}

TEST_F(SamplePackSuggestionTest, ChoosingThePackStartsItsFirstLessonAfterTheAdvert) {
    Open();
    // The main button does nothing until a pack is focused, so the reveal has to get that far
    // first.
    Frames(60 * 4);
    fakes.Take();
    screen->parts().mainButton->onClick.Raise();
    // The preview stops before the unlock is asked for. The fake then holds the answer until
    // Finish is called.
    EXPECT_EQ(fakes.Take(), (Journal{"preview:stop", "unlock Nordhal SuggestionPack unspecified"}));
    // A failed download keeps the screen and says so.
    fakes.unlock.Finish(false);
    EXPECT_EQ(fakes.Take(), (Journal{"HideLoadingScreen None NoTransition",
                                     std::string("toast ") + PackChoiceFlow::DownloadFailedToast()}));
    // Pressing again after the failure must start a new unlock. Its entries are dropped by the
    // Take below, so the next check sees just what follows the download.
    screen->parts().mainButton->onClick.Raise();
    fakes.Take();
    fakes.unlock.Finish(true);
    // The pack becomes current before the advert, and the screens change after it. The fake advert
    // completes inside its own call, so the whole chain is in the journal when Finish returns.
    EXPECT_EQ(fakes.Take(),
              (Journal{"preview:stop", "lessons:clear", "statistics:pack_loaded",
                       "samples:current Nordhal SuggestionPack loading unspecified", "interstitial 9",
                       "HideSamplePackSuggestionScreen LessonPad HideDelayed",
                       "ShowPadScreen SuggestionPack Bottom 0", "lessons:start Nordhal1 SuggestionPack"}));
}

TEST_F(SamplePackSuggestionTest, BackGoesToTheCatalogueAndTheHiddenScreenIsDestroyed) {
    Open();
    fakes.Take();
    screen->parts().backButton->onClick.Raise();
    // Going back is a request to the screen manager, which here writes it down. The test therefore
    // hides the screen itself in the next step.
    EXPECT_EQ(fakes.Take(), (Journal{"preview:stop", "HideSamplePackSuggestionScreen CatalogueScreen Right",
                                     "ShowCatalogueScreen SuggestionPack Left", "ShowNavigationBottomBar"}));
    screen->Hide(Nav::CatalogueScreen, Screen::Orientation::NoTransition);
    // The screen asks to be destroyed in the frames after it is hidden, not inside the click.
    Frames(2);
    EXPECT_EQ(fakes.Take(), (Journal{"DestroySamplePackSuggestion"}));
}

TEST_F(SamplePackSuggestionTest, NothingToSuggestLeavesAnEmptyCarousel) {
    // The one category holds nothing but the completed pack. There is no popular category either,
    // and the fake throws for an id it does not list.
    fakes.categories.categories = {{"catalog_category_all", {"Lumora"}}};
    Open();
    Frames(60 * 4);
    EXPECT_EQ(screen->itemCount(), 0u);
    EXPECT_FALSE(screen->focusedItem());
}

// Changes the screen ratio alone; the rest comes from the fake device manager.
struct TabletDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    }
};

// The parameter is true for the tablet and false for the phone.
class SuggestionRenderTest : public SamplePackSuggestionTest, public ::testing::WithParamInterface<bool> {
protected:
    TabletDevice tablet;
    // The screen goes first, while its device is still set. The device pointer is then cleared
    // because it points to a member of this fixture, which is about to be destroyed.
    void TearDown() override {
        SamplePackSuggestionTest::TearDown();
        Screen::ScreenDevice::Set(nullptr);
    }
};

TEST_P(SuggestionRenderTest, TheCarouselAfterTheRevealAtPhoneAndTabletSizes) {
    // Both the device and the size must be in place before Open, which picks the layout and sets
    // the screen size.
    if (GetParam()) {
        Screen::ScreenDevice::Set(&tablet);
        width = 768;
        height = 1024;
    }
    Open();
    Frames(60 * 5);
    // Brings the layout up to date before the picture is taken and the labels are measured.
    engine::ui::Canvas::ForceUpdateCanvases();
    Frames(2);
    ASSERT_TRUE(engine::render::testing::UiShot::Shoot(
        width, height, folders.root(),
        std::string("suggestion_") + (GetParam() ? "tablet" : "phone") + ".png", "CATALOGUE_PNG_DIR"));
    testing::ExpectLabelsReadable(screen->gameObject());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SuggestionRenderTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Tablet" : "Phone"; });

}  // namespace
}  // namespace StompwellScripts::Catalogue
