// The records tab over a real performance list in the test's data folder, the player over a
// stand-in engine player, and the catalogue's recording stand-ins; with pictures at phone and
// 4:3 sizes, upright and in landscape, kept where CATALOGUE_PNG_DIR points.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/RecordsTab.h"
#include "catalogue/tests/CatalogueSceneFixture.h"
#include "engine/core/WallClock.h"
#include "performances/core/tests/PerformanceFakes.h"

namespace StompwellScripts::Catalogue {
namespace {

using namespace testing;
using Performances::PerformancePtr;

// Hands out a reference to its own list, so the ids can be set at any time before the tab asks for
// them.
class FakeRecentlyUsed final : public RecentlyUsed::RecentlyUsedSamplePackManager {
public:
    std::vector<std::string> ids;
    const std::vector<std::string>& GetRecentlyUsedSamplePackIds() const override { return ids; }
};

// Phone keeps the screen the fixture starts with, while the other two go through UseTablet, which
// is told whether to lie in landscape.
enum class Size { Phone, Tablet, TabletLandscape };

// Puts the real storage, repository and player on top of fake devices and a fake engine player,
// and installs them as the tab's services before the screen is built. Tests then change the
// repository or the player and read the result from the view or from one of two journals.
class RecordsTabTest : public CatalogueSceneFixture, public ::testing::WithParamInterface<Size> {
protected:
    Performances::testing::FakeDevice device;
    Sample::testing::FakePackManager packs;
    Journal playerJournal;
    Performances::testing::FakePlayer engine1{playerJournal};
    Performances::testing::RecordEvents events{playerJournal};
    // These three hold raw pointers to the members above, and the repository holds one to the
    // storage. Destruction in reverse order ends each of them before what it points to.
    std::unique_ptr<Performances::FilePerformanceStorage> storage;
    std::unique_ptr<Performances::PerformanceRepositoryImpl> repository;
    std::unique_ptr<Performances::PerformancePlayerImplTonvex> player;
    FakeRecentlyUsed recent;
    RecordsTabServices records;

    void SetUp() override {
        // The screen's size is settled before anything is built on it.
        if (GetParam() != Size::Phone) UseTablet(GetParam() == Size::TabletLandscape);
        SetUpCatalogue();
        // A fixed starting time makes the saved performances' dates the same on every run.
        // TearDown hands the clock back.
        engine::WallClock::Set(engine::WallClock::TimePoint(std::chrono::milliseconds(1741132800000)));
        storage = std::make_unique<Performances::FilePerformanceStorage>(&device, &fakes.samples, &packs);
        repository = std::make_unique<Performances::PerformanceRepositoryImpl>(
            storage.get(), Performances::DeviceTarget::Android);
        player = std::make_unique<Performances::PerformancePlayerImplTonvex>(&engine1, &device, &events);
        recent.ids = {"Lumora", "Kassiva", "Devevuz"};
        records.repository = repository.get();
        records.player = player.get();
        records.recentlyUsed = &recent;
        records.deviceTarget = Performances::DeviceTarget::Android;
        // Takes the address of a member, so the services must be filled in before the screen is
        // built and the override removed before the fixture goes away.
        RecordsTabServices::Override(&records);
        BuildAndShow();
        screen->SelectTab(Tab::Records);
        // Gives the newly selected tab a few frames to start and lay itself out before a test
        // looks at it.
        Frames(3);
    }
    // The scene is taken down first and a frame runs while the services are still installed, so
    // whatever the tab does on its way out still finds them. Only then are the override and the
    // fixed time removed.
    void TearDown() override {
        CatalogueSceneFixture::TearDown();
        Frame();
        RecordsTabServices::Override(nullptr);
        engine::WallClock::Set(std::nullopt);
    }
    RecordsTabView& view() { return *screen->parts().recordsTabView; }
    // Writes a small audio file at the path that belongs to the id, then saves the performance.
    // The clock moves on 30 hours before each save, so three saves lie 30, 60 and 90 hours after
    // the start: no two share a time, which makes the newest-first order certain, and no two share
    // a day.
    PerformancePtr Save(const std::string& id, const std::string& name, const std::string& pack,
                        int seconds) {
        engine::io::File::WriteAtomic(
            Performances::PerformanceUtils::BuildEncodedFilePath(Performances::DeviceTarget::Android, id),
            std::string("aac"));
        engine::WallClock::Advance(std::chrono::hours(30));
        return repository->SavePerformance(Performances::PendingPerformance(id, pack, name, seconds, {}));
    }
    // Takes the names from the entries' presenters and not from the drawn texts, so the order can
    // be checked without knowing which pooled row shows which entry. Each entry has to be a
    // performance's presenter, since the result of the cast is used directly.
    std::vector<std::string> Rows() {
        std::vector<std::string> names;
        for (const auto& entry : view().performanceEntries())
            names.push_back(std::dynamic_pointer_cast<Performances::PerformanceItemPresenter>(entry)
                                ->performance()
                                ->GetDisplayName());
        return names;
    }
    // Hides the base fixture's method of the same name in order to run three frames first, so that
    // a change made just before is laid out in the picture.
    void Shoot(const std::string& name) {
        Frames(3);
        CatalogueSceneFixture::Shoot(name);
    }
};

TEST_P(RecordsTabTest, EmptyThenFollowsEveryChangeNewestFirst) {
    ASSERT_TRUE(view().presenter());
    EXPECT_FALSE(view().parts().title->activeSelf());
    EXPECT_TRUE(view().parts().emptyView->activeSelf());
    EXPECT_FALSE(view().parts().performancesHolder->activeSelf());
    Shoot("records_tab_empty");
    // The empty state's words read at a phone's size on a 4:3 screen too.
    for (const char* name : {"Text", "FirstRecord"}) {
        const auto* text = view().parts().emptyView->Find(name)->GetComponentInChildren<engine::ui::Text>();
        ASSERT_NE(text, nullptr) << name;
        const auto& rect = engine::ui::RectTransform::Of(text->gameObject());
        // The world width over the local width is the scale the text is drawn at. A font size of
        // 28 in a rect 200 wide that covers 100 on the screen is drawn at 14, which just passes.
        EXPECT_GE(static_cast<float>(text->fontSize()) * rect.worldRect().width / rect.rect().width, 14.0f)
            << name;
    }
    // The first-record button holds its French label, "Enregistrer mon premier morceau", on one
    // line: 19.2 bold font sizes.
    const auto* first =
        view().parts().emptyView->Find("FirstRecord")->GetComponentInChildren<engine::ui::Text>();
    // Width and font size are both in the text's own units, so the scale plays no part. At a font
    // size of 40 the label needs 768 and the rect must have at least 784, a margin of 0.4 font
    // sizes.
    EXPECT_GE(engine::ui::RectTransform::Of(first->gameObject()).rect().width, 19.6f * first->fontSize());

    // Saved oldest first, so the rows are expected in the reverse of this order. No frame is run
    // before they are read: the entries must follow the repository at once.
    Save("devevuz_1", "Morning jam", "Devevuz", 37);
    Save("lumora_2", "Night drive", "Lumora", 95);
    PerformancePtr third = Save("kassiva_3", "Sunday", "Kassiva", 8);
    EXPECT_TRUE(view().parts().title->activeSelf());
    EXPECT_FALSE(view().parts().emptyView->activeSelf());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Sunday", "Night drive", "Morning jam"}));
    // A rename changes the text of the row but not its place, because the order follows the time
    // of saving.
    repository->RenamePerformance(third, "Sunday best");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Sunday best", "Night drive", "Morning jam"}));
    Shoot("records_tab");
    // On a 4:3 screen the recently used packs read as large as on a phone, and their row stays
    // clear of the performances above it.
    ExpectPackCardReadable(*view().parts().recentHolder);
    // The title is a sibling of the holder, so it is looked up from their common parent.
    engine::GameObject* recentTitle = view().parts().recentHolder->parent()->Find("RecentTitle");
    EXPECT_GE(DrawnSize(*recentTitle->GetComponent<engine::ui::Text>()), 18.0f);
    EXPECT_FALSE(
        engine::ui::RectTransform::Of(*recentTitle)
            .worldRect()
            .Overlaps(engine::ui::RectTransform::Of(*view().parts().performancesHolder).worldRect()));
    // So do a row's name and date (the phone's date reads at about 14 px).
    const auto* row =
        view()
            .parts()
            .performancesHolder->GetComponentInChildren<Performances::PerformanceItemViewBehaviour>();
    ASSERT_NE(row, nullptr);
    for (const char* name : {"Title", "Date"}) {
        const auto* text = row->gameObject().Find("Content")->Find(name)->GetComponent<engine::ui::Text>();
        ASSERT_NE(text, nullptr) << name;
        const auto& rect = engine::ui::RectTransform::Of(text->gameObject());
        // The same scale calculation as for the empty state, with a limit half a pixel below the
        // phone's 14.
        EXPECT_GE(static_cast<float>(text->fontSize()) * rect.worldRect().width / rect.rect().width, 13.5f)
            << name;
    }
    // The name, the duration and the playing time read beside the buttons, never under them.
    engine::GameObject* content = row->gameObject().Find("Content");
    for (const char* time : {"Title", "Duration", "CurrentTime"})
        for (const char* button : {"Share", "More"})
            EXPECT_FALSE(engine::ui::RectTransform::Of(*content->Find(time))
                             .worldRect()
                             .Overlaps(engine::ui::RectTransform::Of(*content->Find(button)).worldRect()))
                << time << " under " << button;
    // The row's panel spans the list, 2285 wide on 4:3, and at both sizes a default name shows
    // whole, measured with the font it is drawn in.
    const engine::ui::Rect list =
        engine::ui::RectTransform::Of(*view().parts().performancesHolder).worldRect();
    const engine::ui::Rect panel = engine::ui::RectTransform::Of(*content).worldRect();
    // Equal gaps on the left and right, to within one unit, mean the panel is centred. Together
    // with the next check it has to fill the list: of 2285 it must take more than 2170.75.
    EXPECT_NEAR(panel.x - list.x, list.xMax() - panel.xMax(), 1.0f);
    EXPECT_GT(panel.width, list.width * 0.95f);
    {
        // Installed before the rename, so that the new name is laid out and measured with these
        // metrics. They are shared by all texts, which is why they are taken out again at the end
        // of the block.
        engine::render::UiRenderer::InstallFontMetrics();
        repository->RenamePerformance(third, "Kassiva_record_040027");
        Frames(3);
        // The row that shows it, among the pooled ones.
        const engine::ui::Text* title = nullptr;
        // Walks the whole tree below the list, calling itself through the std::function, which a
        // plain lambda could not do by name. Inactive objects are passed over, since a pooled row
        // that is not in use may still carry a text.
        std::function<void(const engine::GameObject&)> look = [&](const engine::GameObject& object) {
            if (object.name() == "Title" && object.activeInHierarchy())
                if (const auto* text = object.GetComponent<engine::ui::Text>();
                    text && text->text() == "Kassiva_record_040027")
                    title = text;
            for (std::size_t i = 0; i < object.childCount(); ++i) look(*object.GetChild(i));
        };
        look(*view().parts().performancesHolder);
        ASSERT_NE(title, nullptr);
        EXPECT_LE(title->preferredWidth(), title->rectTransform().rect().width);
        Shoot("records_tab_default_name");
        engine::ui::FontMetrics::Install(nullptr);
        // Puts the earlier name back, which the last check of the test expects.
        repository->RenamePerformance(third, "Sunday best");
    }
    // Removes the middle row, so the check shows that the rows on both sides of it stay and keep
    // their order.
    repository->DeletePerformance(repository->GetPerformanceById("lumora_2"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Sunday best", "Morning jam"}));
}

TEST_P(RecordsTabTest, PackPreviewsAndPerformancesNeverPlayTogether) {
    Save("devevuz_1", "Morning jam", "Devevuz", 37);
    player->Load(repository->GetPerformanceById("devevuz_1"));
    // Loading ends only when the fake engine player is told so, and this comes before Play so that
    // a loaded performance is really playing.
    engine1.FinishLoad(true);
    player->Play();
    // Both journals are emptied here, so what they hold afterwards comes from focusing the pack
    // alone.
    fakes.journal.clear();
    playerJournal.clear();
    view().presenter()->OnItemFocused(fakes.samples.GetSamplePack("Kassiva"));
    // The stop must be the first thing the player's journal receives. As the preview is written to
    // the other journal, the order between the two is not checked here.
    EXPECT_EQ(playerJournal.front(), "player:stop");
    EXPECT_NE(std::find(fakes.journal.begin(), fakes.journal.end(), "preview:start Kassiva recently_played"),
              fakes.journal.end())
        << ::testing::PrintToString(fakes.journal);
    fakes.journal.clear();
    // Now the other way round: the performance starts while a preview is running, and the preview
    // must stop. Only the start of the entry is compared, so whatever follows it does not matter.
    player->Play();
    EXPECT_NE(std::find_if(fakes.journal.begin(), fakes.journal.end(),
                           [](const std::string& l) { return l.starts_with("preview:stop"); }),
              fakes.journal.end())
        << ::testing::PrintToString(fakes.journal);
}

TEST_P(RecordsTabTest, TheFirstRecordButtonLeadsToThePads) {
    fakes.journal.clear();
    view().OnFirstRecordButtonClicked();
    // Compares the whole journal, so the order counts and an extra entry would fail: the pad
    // screen is shown before the catalogue and the navigation bar are hidden.
    EXPECT_EQ(fakes.journal, (Journal{"ShowDefaultViewPadScreen RecordScreen Bottom my_music",
                                      "HideCatalogueScreen FreePad Left", "HideNavigationBottomBar"}));
}

// Any size other than Tablet is named Phone here, so a third value would need a name of its own:
// test names in a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Sizes, RecordsTabTest, ::testing::Values(Size::Phone, Size::Tablet),
                         [](const auto& size) { return size.param == Size::Tablet ? "Tablet" : "Phone"; });

using RecordsTabLandscapeTest = RecordsTabTest;

// A 4:3 screen held in landscape is far lower than an upright one: the rows keep the phone's size
// there, so that the list between the title and the recently used packs shows a whole row.
TEST_P(RecordsTabLandscapeTest, ARowShowsWholeBetweenTheTitleAndTheRecentlyUsedPacks) {
    Save("devevuz_1", "Morning jam", "Devevuz", 37);
    Save("lumora_2", "Night drive", "Lumora", 95);
    Shoot("records_tab");
    const auto* row =
        view()
            .parts()
            .performancesHolder->GetComponentInChildren<Performances::PerformanceItemViewBehaviour>();
    ASSERT_NE(row, nullptr);
    engine::GameObject* content = row->gameObject().Find("Content");
    // A scale of exactly 1 means that the enlargement for 4:3 screens is not applied to the row.
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(*content).localScale().x, 1.0f);
    const engine::ui::Rect list =
        engine::ui::RectTransform::Of(*view().parts().performancesHolder).worldRect();
    const engine::ui::Rect panel = engine::ui::RectTransform::Of(*content).worldRect();
    // Within a pixel: the list's top edge falls between two.
    EXPECT_GE(panel.yMin(), list.yMin() - 1);
    EXPECT_LE(panel.yMax(), list.yMax() + 1);
    // The parts inside the row get no tolerance, unlike the panel around them: its edge may be cut
    // by a pixel, its contents may not.
    for (const char* name : {"Date", "Duration", "Progress", "Share", "More"}) {
        const engine::ui::Rect part = engine::ui::RectTransform::Of(*content->Find(name)).worldRect();
        EXPECT_GE(part.yMin(), list.yMin()) << name;
        EXPECT_LE(part.yMax(), list.yMax()) << name;
    }
    // The recently used cards keep the phone's size with the rows.
    const auto* card = view().parts().recentHolder->GetComponentInChildren<SamplePackListItemBehaviour>();
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(*card->gameObject().Find("Content")).localScale().x, 1.0f);
}

// The alias has the same fixture but gives the suite a separate name, so this size runs only the
// landscape test and not those written for upright screens.
INSTANTIATE_TEST_SUITE_P(Sizes, RecordsTabLandscapeTest, ::testing::Values(Size::TabletLandscape),
                         [](const auto&) { return "TabletLandscape"; });

}  // namespace
}  // namespace StompwellScripts::Catalogue
