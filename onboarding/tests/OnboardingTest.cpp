/*
 * Runs the built onboarding from the first slide to its end and checks what each step reports,
 * shows and plays. The expected journal lines spell out the order of the services' calls, so a
 * swapped pair fails as surely as a lost one. Timing is driven by hand: Settle waits until fades
 * are over, while short single frames stop inside a fade or a delay. The genre tests share a
 * helper that stops just after the genre slide has started, and the last test taps the links of
 * the terms text glyph by glyph.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Exception.h"
#include "onboarding/OnboardingLinks.h"
#include "onboarding/tests/OnboardingFixture.h"

namespace StompwellScripts::Onboarding::testing {
namespace {

using Lines = std::vector<std::string>;

// Only the slide in view is active and opaque.
void ExpectOnlyVisible(const std::vector<OnboardingSlide*>& slides, int visible) {
    for (int i = 0; i < static_cast<int>(slides.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slides[i]->gameObject().activeSelf(), i == visible);
        if (i == visible) {
            // Opacity is checked for the slide in view alone; an inactive one is not drawn
            // whatever its alpha.
            EXPECT_FLOAT_EQ(slides[i]->CanvasGroup->alpha(), 1.0f);
        }
    }
}

// The same run with and without Firebase; the two differ in what leaving the content slide sets
// up.
struct StepsCase {
    const char* name;
    bool firebase;
    Lines contentStep;  // what the content slide's button does, up to the gameplay slide's events
};

class OnboardingStepsTest : public OnboardingTest, public ::testing::WithParamInterface<StepsCase> {};

TEST_P(OnboardingStepsTest, EachButtonRunsItsSlidesStep) {
    // Set before the build, so the answer is in place whenever the onboarding asks.
    firebase = GetParam().firebase;
    Build();
    onboarding->Initialize(*view);
    // The label is already right after Initialize, before any slide is shown.
    EXPECT_EQ(ButtonLabel(), "LET'S GO");
    // Initialize has moved the container out of the onboarding's own object and into the view's
    // rectangle.
    EXPECT_EQ(&Container().parent()->GetComponent<engine::ui::RectTransform>()->gameObject(),
              &root->gameObject());
    onboarding->ShowFirstSlide();
    Settle();
    EXPECT_EQ(journal, (Lines{"events welcome", "amplitude welcome"}));
    ExpectOnlyVisible(Slides(), 0);

    // The consent request answers at once, as on Android: the genre slide follows.
    Next();
    Settle();
    // Entries 0 and 1 are the welcome lines checked above, so the consent request is entry 2 and
    // the genre slide follows it.
    EXPECT_EQ(journal.at(2), "consent asked");
    EXPECT_EQ(journal.at(3), "events genre");
    EXPECT_EQ(journal.at(4), "amplitude genre");
    EXPECT_EQ(ButtonLabel(), "CONTINUE");
    ExpectOnlyVisible(Slides(), 1);

    Next();
    Settle();
    // No seed is set here, so the expected key is read from the slide instead of being written
    // down.
    const std::string chosen = Genres().SelectedCategory()->CategoryNameKey;
    EXPECT_EQ(From(5), (Lines{"events category " + chosen + " auto", "amplitude category " + chosen + " auto",
                              "events content", "amplitude content"}));
    EXPECT_EQ(genresChosen, Lines{chosen});

    // Remembers where the journal stands, so the comparison covers this step's lines alone: four
    // with Firebase, two without.
    const std::size_t before = journal.size();
    Next();
    Settle();
    EXPECT_EQ(From(before), GetParam().contentStep);
    ExpectOnlyVisible(Slides(), 3);
    EXPECT_EQ(onboarding->SlideIndex(), 3);

    // The last button hands back to the kit and fades nothing; the button stays blocked.
    const std::size_t last = journal.size();
    Next();
    EXPECT_EQ(view->nextViews, 1);
    // Checked before any frame passes, when a fade started by the tap would still be running.
    EXPECT_FALSE(engine::anim::Tweens::IsTweening(Slides()[3]->CanvasGroup));
    Settle();
    ExpectOnlyVisible(Slides(), 3);
    // The button's event still fires, but the view must not be told to go on a second time.
    Next();
    EXPECT_EQ(view->nextViews, 1);
    EXPECT_EQ(journal.size(), last);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Firebase, OnboardingStepsTest,
                         ::testing::Values(StepsCase{"available",
                                                     true,
                                                     {"reminders initialised", "push initialised",
                                                      "events gameplay", "amplitude gameplay"}},
                                           StepsCase{
                                               "missing", false, {"events gameplay", "amplitude gameplay"}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(OnboardingTest, TheWelcomeSlideWaitsForTheConsentAnswerAndTapsMeanwhileDoNothing) {
    events.holdConsent = true;
    Build();
    Start();
    Next();
    // The second tap comes while the first one's request is open; a second consent line in the
    // journal would show that it was not ignored.
    Next();
    Settle();
    EXPECT_EQ(From(2), Lines{"consent asked"});
    EXPECT_EQ(onboarding->SlideIndex(), 0);
    EXPECT_EQ(ButtonLabel(), "LET'S GO");
    ASSERT_TRUE(events.heldConsent);
    // A refusal moves the onboarding on just like any other answer.
    events.heldConsent(Orvix::Kit::EventKit::AppTrackingTransparency::AuthorizationStatus::DENIED);
    Settle();
    EXPECT_EQ(onboarding->SlideIndex(), 1);
    EXPECT_EQ(ButtonLabel(), "CONTINUE");
    ExpectOnlyVisible(Slides(), 1);
}

TEST_F(OnboardingTest, TapsDuringAFadeAdvanceOneSlide) {
    Build();
    Start();
    Next();
    // Five more taps over half a second, all within the transition begun by the first. If one
    // counted, the index would end above 1.
    for (int i = 0; i < 5; ++i) {
        Frame(0.1);
        Next();
    }
    Settle();
    EXPECT_EQ(onboarding->SlideIndex(), 1);
    ExpectOnlyVisible(Slides(), 1);
    EXPECT_FALSE(onboarding->WaitingForTransition());
}

TEST_F(OnboardingTest, StartsOnceAndFinishesOnce) {
    Build();
    Start();
    // A repeated start must leave the journal as it was and only note the mistake in the log.
    onboarding->Initialize(*view);
    onboarding->ShowFirstSlide();
    Settle();
    EXPECT_EQ(journal, (Lines{"events welcome", "amplitude welcome"}));
    EXPECT_TRUE(log.Contains("initialised twice"));

    // Weak references turn empty once their object is destroyed, so they can be tested after the
    // onboarding has gone.
    engine::WeakRef<OnboardingManager> manager(onboarding);
    engine::WeakRef<engine::GameObject> weakContainer(container);
    onboarding->OnOnboardingFinished();
    onboarding->OnOnboardingFinished();
    // Destruction is delayed: the manager still lives after 110 frames and is gone by 130. The
    // second finish call must neither break this nor cause an error.
    Frames(110);
    EXPECT_TRUE(manager);
    Frames(20);
    EXPECT_FALSE(manager);
    EXPECT_FALSE(weakContainer);
    // The container had been moved under the kit's rectangle, so it has to be removed from there
    // as well.
    EXPECT_EQ(root->gameObject().childCount(), 0u);
}

// --- the genre slide -------------------------------------------------------------------------

class GenreTest : public OnboardingTest {
protected:
    void ToGenres(unsigned seed) {
        Build();
        // The deal happens when the slide starts, so the seed has to be set before that.
        Genres().SetRandomSeed(seed);
        Start();
        Next();
        // The genre slide starts as its fade-in begins.
        Frame(0.05);
    }
    // Reads the names as shown on the tiles, in tile order, which is what the user sees of the
    // deal.
    std::vector<std::string> TileOrder() const {
        std::vector<std::string> keys;
        for (OnboardingCategoryContainer* tile : Genres()._containers)
            keys.push_back(tile->_categoryName->text());
        return keys;
    }
};

TEST_F(GenreTest, TheFirstTileIsChosenForTheUserAndItsMusicStartsATenthOfASecondLater) {
    ToGenres(3);
    OnboardingCategorySelection& genres = Genres();
    ASSERT_EQ(genres._containers.size(), 4u);
    EXPECT_EQ(genres.SelectedContainer(), genres._containers[0]);
    EXPECT_TRUE(genres.AutoSelected());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(genres._containers[i]->_selectionGlow->activeSelf(), i == 0);
    EXPECT_EQ(genres._containers[0]->_cover->sprite(), genres.SelectedCategory()->Cover);
    // ToGenres has let 0.05 seconds pass; the 0.06 added next brings it to 0.11, just beyond the
    // tenth of a second.
    EXPECT_FALSE(genres.MusicPlaying());
    Frame(0.06);
    EXPECT_TRUE(genres.MusicPlaying());
    EXPECT_EQ(genres._audioSource->clip, genres.SelectedCategory()->BackgroundAudio);
}

TEST_F(GenreTest, TheDealDiffersBetweenRunsAndShowsEveryGenreOnce) {
    std::set<std::vector<std::string>> orders;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        ToGenres(seed);
        const auto order = TileOrder();
        // A set drops repeats, so four entries mean four different names on the four tiles.
        EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 4u);
        orders.insert(order);
    }
    // Two seeds may well deal alike, so the test asks for just more than one order among the five.
    EXPECT_GT(orders.size(), 1u);
}

// A run through the genre slide with at most one tap, and whether the choice should then be
// reported as automatic.
struct TapCase {
    const char* name;
    int tile;  // -1 for none
    bool autoSelected;
};

class GenreTapTest : public GenreTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(GenreTapTest, LeavingTheSlideReportsTheChoiceAndWhetherItWasTheAutomaticOne) {
    ToGenres(11);
    OnboardingCategorySelection& genres = Genres();
    const int tile = GetParam().tile;
    std::string expected = genres.SelectedCategory()->CategoryNameKey;
    // Lets the fade end, as Next would otherwise be ignored, and gives the first tile's music time
    // to start.
    Settle();
    if (tile >= 0) {
        genres._containers[static_cast<std::size_t>(tile)]->Button->onClick.Raise();
        // Read again after the tap, since the selection may now be another genre.
        expected = genres.SelectedCategory()->CategoryNameKey;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(genres._containers[static_cast<std::size_t>(i)]->_selectionGlow->activeSelf(),
                      i == tile);
        // A tap silences the music at once; it returns after the same tenth of a second as at the
        // start.
        EXPECT_FALSE(genres.MusicPlaying());
        Frame(0.11);
        EXPECT_TRUE(genres.MusicPlaying());
    }
    const std::size_t at = journal.size();
    Next();
    const std::string flag = GetParam().autoSelected ? " auto" : " chosen";
    // No frame has run since the tap, so both reports and the next slide's events have to come
    // within the click itself.
    EXPECT_EQ(From(at), (Lines{"events category " + expected + flag, "amplitude category " + expected + flag,
                               "events content", "amplitude content"}));
    EXPECT_EQ(genresChosen, Lines{expected});
}

// Tapping the first tile picks the genre that was already selected, yet it has to be reported as
// chosen.
INSTANTIATE_TEST_SUITE_P(Taps, GenreTapTest,
                         ::testing::Values(TapCase{"untouched", -1, true}, TapCase{"first_tile", 0, false},
                                           TapCase{"third_tile", 2, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GenreTest, MoreTilesThanGenresIsATemplateError) {
    Build();
    OnboardingCategorySelection& genres = Genres();
    // Leaves three categories for four tiles, so one tile would have nothing to show.
    genres._categories.pop_back();
    try {
        genres.StartSlide();
        FAIL() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Containers and categories count mismatch !");
    }
}

TEST_F(GenreTest, TheMusicFadesOutOverASecondWhenTheOnboardingEnds) {
    ToGenres(5);
    Settle();
    OnboardingCategorySelection& genres = Genres();
    ASSERT_TRUE(genres.MusicPlaying());
    onboarding->OnOnboardingFinished();
    // Thirty frames at a sixtieth are half a second, the middle of the fade. The forty after that
    // bring it to about 1.17 seconds, past its end.
    Frames(30, 1.0 / 60);
    EXPECT_GT(genres._audioSource->volume, 0.0f);
    EXPECT_LT(genres._audioSource->volume, 1.0f);
    EXPECT_TRUE(genres.MusicPlaying());
    Frames(40, 1.0 / 60);
    EXPECT_FLOAT_EQ(genres._audioSource->volume, 0.0f);
    EXPECT_FALSE(genres.MusicPlaying());
}

// --- links -----------------------------------------------------------------------------------

TEST_F(OnboardingTest, OnlyTheTermsLinkIdsOpenTheTermsPage) {
    Build();
    Start();
    auto* handler = root->gameObject().GetComponentInChildren<TextMeshProLinkClickHandler>(true);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->_termsOfServiceUrl.rfind("https://", 0), 0u);
    Lines opened;
    // Replaces the opening of the page with a list, so the test launches nothing and can count the
    // calls.
    handler->open = [&opened](const std::string& url) { opened.push_back(url); };
    handler->_termsOfServiceUrl = "https://example.org/products/stompwell/tos";
    engine::ui::Text* text = handler->_text;
    text->SetText(
        "<link=\"link1\">one</link> <link=\"link2\">two</link> <link=\"link3\">three</link> "
        "<link=\"other\">four</link> plain");
    // Lays the text out now; the glyph boxes read below depend on it and no frame runs in between.
    engine::ui::Canvas::ForceUpdateCanvases();
    // A tap on the first letter of each link, then on a plain letter.
    std::vector<int> seen;
    for (const engine::ui::Text::Glyph& g : text->LayoutGlyphs()) {
        // Keeps the first visible glyph for each link value, the plain text having a value of its
        // own. Spaces are skipped because those between the links are plain text too and would use
        // up that value before the last word.
        if (g.codepoint == ' ' || std::find(seen.begin(), seen.end(), g.link) != seen.end()) continue;
        seen.push_back(g.link);
        engine::ui::PointerEventData data;
        // Glyph boxes are in the text's own coordinates, so the centre is converted to world
        // space, where the pointer position is given.
        data.position = text->rectTransform().localToWorld().Apply(
            {g.box.x + g.box.width / 2, g.box.y + g.box.height / 2});
        handler->OnPointerClick(data);
    }
    EXPECT_EQ(seen.size(), 5u);
    // Five taps but three openings: the fourth link has an unknown id and the plain letter has no
    // link at all.
    EXPECT_EQ(opened, Lines(3, "https://example.org/products/stompwell/tos"));
}

}  // namespace
}  // namespace StompwellScripts::Onboarding::testing
