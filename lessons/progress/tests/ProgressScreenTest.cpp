// The progress screen over hand-set statistics and the real trophy manager: the tab events and
// the trophies' dot, the trophy cards from given unlocks, the statistics tab's figures and its
// tooltips, the presenters' subscriptions, and the screen drawn at phone and 4:3 sizes.
#include "lessons/progress/ProgressScreen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "lessons/guidance/TutorialDisplayer.h"
#include "lessons/progress/tests/ProgressFakes.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Progress {
namespace {

using Lessons::TrophyEnum;
using Lessons::TrophyRarenessEnum;
using testing::Journal;
using Orientation = Screen::ScreenBehaviour::TransitionOrientation;
using Nav = Common::ScreenNavigationEnum;

// Reports 4:3 whatever size the engine's screen has, so the tests that use it set the matching
// pixel size separately.
struct TabletDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    }
};

// Holds the fakes and the real trophy objects behind one progress screen. A test first fills stats
// and storage, then calls Open, and ShowScreen if it needs the screen shown. The journal is
// declared before the two senders that refer to it, so it is built before them and destroyed after
// them.
class ProgressScreenTest : public engine::testing::EngineTest {
protected:
    Journal journal;
    testing::HandStatistics stats;
    testing::MemoryTrophyStorage storage;
    testing::JournalEvents events{journal};
    testing::JournalAmplitude amplitude{journal};
    PadScene::testing::RecordingScreenManager screens;
    Lessons::TrophyRepositoryImpl repository{nullptr};
    Lessons::TrophyAssetManagerImpl assets{&Lessons::DrawnTrophyAssets()};
    // Empty until Open, which lets a test prepare the stored record and the figures before the
    // manager is built over them.
    std::unique_ptr<Lessons::TrophyManagerImpl> trophies;
    Lessons::FeatureDiscoveryManagerInMemory discovery;
    Tutorial::TutorialDisplayerBehaviour* hints = nullptr;
    ProgressServices services;
    ProgressScreenBehaviour* screen = nullptr;

    // The expected strings in these tests are English, and the language is static state that
    // another test may have changed.
    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    }
    void TearDown() override {
        engine.reset();  // the screens go while the services they hold still live
        // The override points at this fixture's own services member, so it has to be dropped
        // before the fixture is destroyed.
        ProgressServices::Override(nullptr);
        // The drawing tests set a device that is local to the test body; null keeps that pointer
        // from reaching the next test.
        Screen::ScreenDevice::Set(nullptr);
    }

    // The trophy manager over the stored record, then the screen.
    void Open() {
        // A second Open in the same test frees the previous manager here, which is why the tests
        // that loop over sizes destroy their screen at the end of each round.
        trophies = std::make_unique<Lessons::TrophyManagerImpl>(&stats, &screens, &storage, &repository);
        hints = Tutorial::TutorialDisplayerBehaviour::Build(nullptr, [this] { return &discovery; });
        services.eventManager = &events;
        services.amplitudeSender = &amplitude;
        services.statisticsManager = &stats;
        services.trophyManager = trophies.get();
        services.trophyRepository = &repository;
        services.trophyAssetManager = &assets;
        services.tutorialDisplayer = hints;
        // Installed once every field is filled and before the screen is built, so lookups made
        // during the build already find the fakes.
        ProgressServices::Override(&services);
        screen = ProgressScreenBehaviour::Build(nullptr);
        Frame();  // the tabs start
    }
    void ShowScreen() {
        screen->Show(Nav::CatalogueScreen, Orientation::NoTransition);
        Frames(5);
    }
    // Writes the stored record directly, bypassing the trophy manager, so nothing is announced.
    // Call it before Open; a second call for the same kind replaces the tier.
    void Unlock(TrophyTypeEnum kind, TrophyRarenessEnum tier) {
        storage.record.bestUnlockedTrophy[kind] = tier;
    }
    // Looks a card up by its kind, so the tests do not depend on the order of the cards. A missing
    // card throws, which fails the test instead of dereferencing null.
    TrophyBehaviour& Card(TrophyTypeEnum kind) {
        for (TrophyBehaviour* card : screen->refs().trophyTab->cards())
            if (card->type() == kind) return *card;
        throw std::runtime_error("no card");
    }
    // Reads the icon's own active flag, not its parents', so it gives an answer even before the
    // screen is shown.
    bool DotShown() const { return screen->refs().notificationIcon->gameObject().activeSelf(); }
};

TEST_F(ProgressScreenTest, EveryArrivalReportsTheStatisticsTabAndTheTrophyTabClearsTheDot) {
    Open();
    // Building the screen and running one frame already reports the tab, before any Show. The
    // exact comparison also fixes the order: event first, then amplitude.
    EXPECT_EQ(journal, (Journal{"event tab statistics", "amplitude tab statistics"}));
    EXPECT_FALSE(DotShown());
    ShowScreen();
    // Two lines from Open and two more from ShowScreen.
    EXPECT_EQ(journal.size(), 4u);  // the first opening reports it twice
    screen->refs().statTabButton->Press();
    EXPECT_EQ(journal.size(), 4u);  // already current

    // A pass that unlocks a trophy raises the dot; the trophies tab takes it down and stores it.
    stats.packsFinished = 1;
    // Setting the figure alone has no effect; this raise is what makes the trophy manager compare
    // it with the thresholds.
    stats.OnStatisticsUpdate.Raise();
    EXPECT_TRUE(DotShown());
    screen->refs().trophyTabButton->Press();
    EXPECT_EQ(journal.back(), "amplitude tab trophy");
    EXPECT_FALSE(DotShown());
    // Checked in the store rather than on the screen: the seen mark has to be written for the dot
    // to stay down later.
    EXPECT_TRUE(storage.record.hasUserSeenChange);
    EXPECT_TRUE(screen->refs().trophyTab->gameObject().activeSelf());
    EXPECT_FALSE(screen->refs().statTab->gameObject().activeSelf());
    EXPECT_EQ(screen->refs().trophyLabel->color(), ProgressScreenBehaviour::SelectedColor);

    // Coming back starts on statistics again.
    screen->Hide(Nav::CatalogueScreen, Orientation::NoTransition);
    Frames(5);
    // Cleared after hiding, so the next comparison covers the second arrival alone: one pair of
    // lines, unlike the two pairs of the first opening.
    journal.clear();
    ShowScreen();
    EXPECT_EQ(journal, (Journal{"event tab statistics", "amplitude tab statistics"}));
    EXPECT_TRUE(screen->refs().statTab->gameObject().activeSelf());
    EXPECT_FALSE(screen->refs().trophyTab->gameObject().activeSelf());
}

TEST_F(ProgressScreenTest, TrophyCardsShowTheBestTierAndTheGaugeTowardTheNext) {
    Unlock(TrophyTypeEnum::Lessons, TrophyRarenessEnum::Silver);
    Unlock(TrophyTypeEnum::Score, TrophyRarenessEnum::Gold);
    stats.bronze = 12;        // 12 lessons succeeded: Silver held, Gold at 30
    stats.starsUnlocked = 4;  // nothing yet: bronze at 15
    storage.record.hasUserSeenChange = true;
    Open();
    screen->refs().trophyTabButton->Press();  // the cards come up with their tab

    struct Expected {
        TrophyTypeEnum kind;
        std::string title, subtitle, gauge;
        TrophyEnum sprite;
        TrophyRarenessEnum background;
        float alpha, max, value;
    };
    // One case for each state of a card. Lessons holds Silver, so it shows that tier and counts
    // toward Gold's 30. Stars holds nothing, so it previews Bronze at half opacity with 4 of 15.
    // Score holds its last tier and has no next goal, so the measured figure serves as both value
    // and maximum, here 0 of 0.
    const Expected cases[] = {
        {TrophyTypeEnum::Lessons, "Lessons", "Complete 30 lessons", "12 / <color=#9695FF>30</color>",
         TrophyEnum::LessonsSilver, TrophyRarenessEnum::Silver, 1.0f, 30, 12},
        {TrophyTypeEnum::Stars, "Stars", "Earn 15 stars", "4 / <color=#9695FF>15</color>",
         TrophyEnum::StarsBronze, TrophyRarenessEnum::Bronze, 0.5f, 15, 4},
        {TrophyTypeEnum::Score, "Perfectionist", "You completed every score trophy",
         "0 / <color=#9695FF>0</color>", TrophyEnum::ScoreGold, TrophyRarenessEnum::Gold, 1.0f, 0, 0},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.title);
        const TrophyBehaviour::Refs& card = Card(e.kind).refs();
        EXPECT_EQ(card.title->text(), e.title);
        EXPECT_EQ(card.subtitle->text(), e.subtitle);
        EXPECT_EQ(card.gauge->text(), e.gauge);
        // Compares with a fresh lookup, so the asset manager has to return an equal sprite
        // whenever it is asked for the same trophy.
        EXPECT_EQ(card.hexagonContent->sprite(), assets.GetTrophySprite(e.sprite));
        EXPECT_EQ(card.hexagon->sprite(), assets.GetTrophyBackgroundSprite(e.background));
        EXPECT_FLOAT_EQ(card.hexagon->color().a, e.alpha);
        EXPECT_FLOAT_EQ(card.hexagonContent->color().a, e.alpha);
        EXPECT_FLOAT_EQ(card.progression->maxValue(), e.max);
        EXPECT_FLOAT_EQ(card.progression->value(), e.value);
    }

    // A finished lesson redraws them: 30 lessons unlock Gold, and the gauge aims at Platinum.
    stats.bronze = 30;
    // With the other tiers at zero the total is exactly 30, so this also shows that reaching a
    // threshold is enough, without passing it.
    stats.platinum = 0;
    stats.OnStatisticsUpdate.Raise();
    EXPECT_EQ(Card(TrophyTypeEnum::Lessons).refs().gauge->text(), "30 / <color=#9695FF>50</color>");
    EXPECT_EQ(Card(TrophyTypeEnum::Lessons).refs().hexagonContent->sprite(),
              assets.GetTrophySprite(TrophyEnum::LessonsGold));
    // Score held at its rarest tier: a full gauge of what is measured.
    stats.platinum = 57;
    // The score card measures platinum vinyls, so both ends of its gauge move from 0 to 57. The
    // same change lifts the lesson total to 87, which is not checked here.
    stats.OnStatisticsUpdate.Raise();
    EXPECT_EQ(Card(TrophyTypeEnum::Score).refs().gauge->text(), "57 / <color=#9695FF>57</color>");
}

TEST_F(ProgressScreenTest, StatisticsTabShowsTheFiguresAndTheCardTooltips) {
    stats.starsUnlocked = 12;
    stats.packsFinished = 2;
    stats.bronze = 3, stats.silver = 2, stats.gold = 1, stats.platinum = 4;
    // Two values are picked for their edges: 0.125 falls halfway between 12 and 13 percent, and
    // 1.5 lies beyond a full bar.
    stats.perfect = 0.5f, stats.good = 0.25f, stats.early = 0.125f, stats.late = 0.0f, stats.miss = 1.5f;
    Open();
    const StatTabBehaviour::Refs& tab = screen->refs().statTab->refs();
    // The texts are joined before comparing, so the test does not fix which of the two carries the
    // slash.
    EXPECT_EQ(tab.starsUnlocked->text() + tab.totalStars->text(), "12 / 45");
    EXPECT_EQ(tab.packsFinished->text() + tab.totalPacks->text(), "2 / 15");
    std::vector<std::string> counts, tips;
    for (auto* text : tab.vinylCounts) counts.push_back(text->text());
    for (auto* text : tab.vinylTooltipTexts) tips.push_back(text->text());
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1", "4"}));
    EXPECT_EQ(tips, (std::vector<std::string>{"51-74%", "75-89%", "90-99%", "100%"}));
    // Perfect, good, early, late, missed; a fraction over 1 is drawn full.
    const std::vector<std::string> percents{"050 %", "025 %", "013 %", "000 %", "100 %"};
    for (std::size_t i = 0; i < 5; ++i) {
        auto* slider = tab.bars[i]->gameObject().GetComponent<engine::ui::Slider>();
        // The expected value is capped at 1, so the missed bar's 1.5 must arrive as 1 while the
        // other four arrive unchanged.
        EXPECT_FLOAT_EQ(slider->value(), std::min(1.0f, std::vector<float>{0.5f, 0.25f, 0.125f, 0, 1.5f}[i]));
    }
    auto valueText = [&](std::size_t i) {
        // The row holds its label, its value and its bar.
        engine::ui::RectTransform* row = engine::ui::RectTransform::Of(tab.bars[i]->gameObject()).parent();
        // Child 1 is the value, going by the order in which the row is built; reordering the row's
        // children breaks this lookup.
        return row->GetChild(1)->gameObject().GetComponent<engine::ui::Text>()->text();
    };
    // Percentages are padded to three digits, and halves round up: 0.125 is 12.5 and reads "013
    // %", while 1.5 is capped to "100 %".
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(valueText(i), percents[i]) << i;

    auto vinylTipsShown = [&] {
        int shown = 0;
        for (auto* tip : tab.vinylTooltips) shown += tip->activeSelf() ? 1 : 0;
        return shown;
    };
    // The vinyls card: the four tier tips and its description through the app's tutorial
    // displayer, on a copy of the card; a tap on the dark layer takes them away.
    tab.cardButtons[2]->Press();
    EXPECT_EQ(vinylTipsShown(), 4);
    // An assertion rather than an expectation, because toolTipOf(0) below needs a hint to exist.
    ASSERT_EQ(hints->hintCount(), 1u);
    EXPECT_TRUE(hints->overlayShown());
    EXPECT_EQ(hints->toolTipOf(0)->text()->text(), "Vinyls earned with your best lesson scores");
    // One press has to clear three things: the tab's own tier tips, the displayer's hint and the
    // presenter's highlighted card.
    hints->parts().bgButton->Press();
    EXPECT_EQ(vinylTipsShown(), 0);
    EXPECT_EQ(hints->hintCount(), 0u);
    EXPECT_EQ(screen->refs().statTab->presenter()->highlightedCard(), StatisticCard::None);

    // The accuracy card scrolls to the bottom first; a tap on its copy clears it, without the
    // card's own click running again.
    tab.cardButtons[3]->Press();
    ASSERT_EQ(hints->hintCount(), 1u);
    EXPECT_EQ(hints->toolTipOf(0)->text()->text(), "How precisely you hit the pads, over all your lessons");
    // Position 0 is the bottom of the scroll range.
    EXPECT_FLOAT_EQ(tab.scrollRect->verticalNormalizedPosition(), 0);
    hints->highlightedCopy(0)->Press();
    // If the card's own click had run as well, a new hint would be up and this count would be 1.
    EXPECT_EQ(hints->hintCount(), 0u);
    EXPECT_EQ(screen->refs().statTab->presenter()->highlightedCard(), StatisticCard::None);

    // Leaving the tab, or destroying it, takes its tooltip along.
    tab.cardButtons[0]->Press();
    ASSERT_EQ(hints->hintCount(), 1u);
    // The tooltip is still open here, so switching tabs is the only thing that can remove it.
    screen->refs().trophyTabButton->Press();
    EXPECT_EQ(hints->hintCount(), 0u);
    EXPECT_EQ(screen->refs().statTab->presenter()->highlightedCard(), StatisticCard::None);
    screen->refs().statTabButton->Press();
    tab.cardButtons[0]->Press();
    ASSERT_EQ(hints->hintCount(), 1u);
    engine::GameObject::Destroy(&screen->gameObject());
    Frame();
    // The displayer was built apart from the screen and survives it, so it can still be asked. A
    // count of zero shows that the screen withdrew its hint while being destroyed.
    EXPECT_EQ(hints->hintCount(), 0u);
}

TEST_F(ProgressScreenTest, DestroyedScreenLeavesNoSubscriptionBehind) {
    Open();
    // Both baselines are taken with the screen already open, so each includes the screen's own
    // subscription. That is why the counts after destruction are expected to be one lower.
    const std::size_t statistics = stats.OnStatisticsUpdate.Count();
    const std::size_t seen = trophies->OnUserSeenChange.Count();
    screen->refs().trophyTabButton->Press();  // four cards subscribe
    EXPECT_GT(stats.OnStatisticsUpdate.Count(), statistics);
    engine::GameObject::Destroy(&screen->gameObject());
    Frame();
    // Equality rather than an upper bound: the cards' added subscriptions and the tab's must be
    // gone, while those made outside the screen, such as the trophy manager's, must remain.
    EXPECT_EQ(stats.OnStatisticsUpdate.Count(), statistics - 1);  // the statistics tab's own went too
    EXPECT_EQ(trophies->OnUserSeenChange.Count(), seen - 1);
    EXPECT_EQ(trophies->TrophiesChanged.Count(), 0u);
    // One finished pack unlocks a trophy, so this raise also sets off the manager's own
    // notifications, not just the statistics update.
    stats.packsFinished = 1;
    stats.OnStatisticsUpdate.Raise();  // nothing left to reach the screen
}

TEST_F(ProgressScreenTest, OffscreenRenderOfBothTabsOnPhoneAndTablet) {
    struct Size {
        const char* name;
        int width, height;
        bool tablet;
    };
    // Both devices are declared outside the loop because ScreenDevice is given their address and
    // uses it across the whole round.
    TabletDevice tablet;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager phone;
    // Text is measured with the renderer's fonts from here on, so the size checks match what is
    // drawn. The last line of the test removes them again, as they are shared state.
    engine::render::UiRenderer::InstallFontMetrics();
    Unlock(TrophyTypeEnum::Lessons, TrophyRarenessEnum::Gold);
    Unlock(TrophyTypeEnum::SamplePacks, TrophyRarenessEnum::Bronze);
    storage.record.hasUserSeenChange = false;
    stats.starsUnlocked = 27, stats.packsFinished = 3;
    // The tiers add up to 34 lessons, above the 30 that Gold needs, in keeping with the Gold
    // trophy stored above.
    stats.bronze = 14, stats.silver = 9, stats.gold = 6, stats.platinum = 5;
    stats.perfect = 0.46f, stats.good = 0.31f, stats.early = 0.1f, stats.late = 0.08f, stats.miss = 0.05f;
    for (Size size : {Size{"phone", 540, 960, false}, Size{"tablet", 768, 1024, true}}) {
        Screen::ScreenDevice::Set(
            size.tablet ? static_cast<Orvix::Kit::BaseKit::Devices::DeviceManager*>(&tablet) : &phone);
        // Device and size are both set before Open, so the screen is built for the proportions it
        // will be drawn at.
        engine::ui::Screen::SetSize(size.width, size.height);
        // The previous round ended on the trophies tab, which stored the change as seen. Without
        // this reset the tablet round would have no dot to sample.
        storage.record.hasUserSeenChange = false;
        Open();
        ShowScreen();
        // The order matters: the tooltip opens over the statistics tab, and moving on to the
        // trophies tab takes it down, so the third picture is free of the dark layer.
        for (const char* tabName : {"statistics", "tooltip", "trophies"}) {
            if (std::string(tabName) == "tooltip") screen->refs().statTab->refs().cardButtons[2]->Press();
            if (std::string(tabName) == "trophies") screen->refs().trophyTabButton->Press();
            Frames(2);
            engine::render::testing::UiShot shot(size.width, size.height);
            ASSERT_TRUE(shot.ok());
            shot.Draw();
            // Tab and size both go into the name, as in progress_tooltip_phone.png, so the six
            // pictures do not overwrite each other.
            const std::string file = std::string("progress_") + tabName + "_" + size.name + ".png";
            ASSERT_TRUE(shot.SaveIn(folders.root(), file, "PROGRESS_SHOTS_DIR"));
            SCOPED_TRACE(file);
            if (std::string(tabName) == "statistics") {
                // The unseen trophies' dot in red on the trophies button.
                const engine::ui::Rect dot = screen->refs().notificationIcon->rectTransform().worldRect();
                // Samples the centre of the dot, away from its blended edge. The loose limits
                // below accept a range of reds instead of one exact colour.
                const auto red = shot.Pixel({dot.x + dot.width / 2, dot.y + dot.height / 2});
                EXPECT_GT(red.r, 200);
                EXPECT_LT(red.g, 140);
                // The perfect bar's fill in green.
                const auto* fill = screen->refs()
                                       .statTab->refs()
                                       .bars[0]
                                       ->gameObject()
                                       .GetComponent<engine::ui::Slider>()
                                       ->fillRect();
                // The fill's own rectangle is used, not the whole bar's: at 46 % the middle of the
                // bar would lie just past the green.
                const engine::ui::Rect bar = fill->worldRect();
                const auto green = shot.Pixel({bar.x + bar.width / 2, bar.y + bar.height / 2});
                EXPECT_GT(green.g, 150);
                EXPECT_LT(green.r, 120);
                // Each vinyl's tier reads whole under its count, two thirds as large at least.
                for (const engine::ui::Text* count : screen->refs().statTab->refs().vinylCounts) {
                    // The tier label is found by its object name, next to the count under the same
                    // parent, so renaming "Tier" breaks this lookup.
                    const auto* tier = count->rectTransform()
                                           .parent()
                                           ->gameObject()
                                           .Find("Tier")
                                           ->GetComponent<engine::ui::Text>();
                    // For a count drawn at size 60, the tier must be at least 39.6.
                    EXPECT_GE(static_cast<float>(tier->fontSize()),
                              0.66f * static_cast<float>(count->fontSize()));
                    EXPECT_LE(tier->MeasuredSize().x, tier->rectTransform().rect().width) << tier->text();
                    EXPECT_LE(tier->MeasuredSize().y, tier->rectTransform().rect().height) << tier->text();
                }
            } else if (std::string(tabName) == "trophies") {
                // The lessons card shows its gold trophy at full opacity.
                const engine::ui::Rect hex =
                    Card(TrophyTypeEnum::Lessons).refs().hexagon->rectTransform().worldRect();
                // Samples just above the middle of the hexagon, as y grows upward.
                const auto gold = shot.Pixel({hex.x + hex.width / 2, hex.y + hex.height * 0.52f});
                EXPECT_GT(gold.r, 180);
                // Green well above blue tells gold from a grey or silver tone, whose channels lie
                // close together.
                EXPECT_GT(gold.g, gold.b + 60);
            }
        }
        // The screen has to go before the next Open replaces the trophy manager it was built with.
        engine::GameObject::Destroy(&screen->gameObject());
        Frame();
    }
    engine::ui::FontMetrics::Install(nullptr);
}

// Every title and description a trophy card can show, in English and French, reads whole in its
// box at phone and 4:3 sizes, no smaller than the statistics cards' small print, with the card's
// parts standing one under another.
TEST_F(ProgressScreenTest, TrophyCardsHoldEveryTitleAndDescriptionInBothLanguages) {
    using Language = i18n::LocalizationManager::Language;
    struct Size {
        int width, height;
        bool tablet;
    };
    TabletDevice tablet;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager phone;
    engine::render::UiRenderer::InstallFontMetrics();
    for (Size size : {Size{405, 720, false}, Size{768, 1024, true}}) {
        Screen::ScreenDevice::Set(
            size.tablet ? static_cast<Orvix::Kit::BaseKit::Devices::DeviceManager*>(&tablet) : &phone);
        engine::ui::Screen::SetSize(size.width, size.height);
        Open();
        ShowScreen();
        screen->refs().trophyTabButton->Press();
        Frames(2);
        SCOPED_TRACE(size.tablet ? "4:3" : "phone");
        for (Language language : {Language::English, Language::French}) {
            // Loaded while the cards are already up; the titles and descriptions are set again by
            // hand below, so the test does not rely on cards following a language change.
            i18n::LocalizationManager::LoadLanguageFile(language, false);
            for (const Lessons::TrophyData& data : repository.GetAllTrophyData()) {
                // The card of a kind is reused for each of that kind's tiers, so its texts are
                // overwritten from one entry to the next.
                TrophyBehaviour& card = Card(data.trophy.GetTrophyType());
                card.SetTitle(i18n::Text(data.title));
                // The quantity fills the number in the description, as in "Complete 30 lessons".
                card.SetSubtitle(i18n::Text(data.subtitle, data.quantityToUnlock));
                // Runs the layout at once. Without it, the rectangles read below could still
                // belong to the previous text.
                engine::ui::Canvas::ForceUpdateCanvases();
                const auto& r = card.refs();
                for (const engine::ui::Text* text : {r.title, r.subtitle, r.gauge}) {
                    const engine::ui::Rect box = text->rectTransform().rect();
                    // Half a unit of slack absorbs rounding in the layout.
                    EXPECT_LE(text->preferredHeight(), box.height + 0.5f) << text->text();
                    // The height check alone would miss a long word sticking out sideways, so each
                    // glyph is also compared with the left and right edges of the box.
                    for (const engine::ui::Text::Glyph& glyph : text->LayoutGlyphs())
                        EXPECT_TRUE(glyph.box.xMin() >= box.xMin() - 0.5f &&
                                    glyph.box.xMax() <= box.xMax() + 0.5f)
                            << text->text();
                    // Converts the font size from layout units to screen pixels through the scale
                    // of the box: size 36 in a box 800 units wide that covers 400 pixels gives 18.
                    const float pixels = static_cast<float>(text->fontSize()) *
                                         text->rectTransform().worldRect().width / box.width;
                    EXPECT_GE(pixels, 14.0f) << text->text();
                }
                // Top to bottom: the trophy, its title, its description, the count, the bar.
                float above = engine::ui::RectTransform::Of(card.gameObject()).worldRect().yMax();
                // Walks down the card, starting from its top edge. Each part's top may not rise
                // above the previous part's bottom, so an overlap fails here, as does a hexagon
                // that pokes out of the card.
                for (const engine::ui::Graphic* part : std::initializer_list<const engine::ui::Graphic*>{
                         r.hexagon, r.title, r.subtitle, r.gauge}) {
                    const engine::ui::Rect box = part->rectTransform().worldRect();
                    EXPECT_LE(box.yMax(), above + 0.5f) << part->gameObject().name();
                    above = box.yMin();
                }
                // The bar is checked after the loop, against the bottom of the count, which the
                // loop left in above.
                EXPECT_LE(r.progression->rectTransform().worldRect().yMax(), above + 0.5f);
            }
        }
        engine::GameObject::Destroy(&screen->gameObject());
        Frame();
    }
    // The loop ends in French and the language is static, so English is put back for whatever runs
    // next.
    i18n::LocalizationManager::LoadLanguageFile(Language::English, false);
    engine::ui::FontMetrics::Install(nullptr);
}

}  // namespace
}  // namespace StompwellScripts::Progress
