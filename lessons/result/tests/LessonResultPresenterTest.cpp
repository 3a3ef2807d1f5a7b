// The result presenter over a recording view and the lesson screens' stand-ins: the score's cut,
// variation and stars, the main button chosen by the best score, the buttons held until the
// trophy popups, the review, and where each button leads.
#include "lessons/result/LessonResultPresenter.h"

#include <gtest/gtest.h>

#include "lessons/ui/testing/LessonScreenWorld.h"

namespace StompwellScripts::Lessons {
namespace {

using testing::Journal;
using V = ResultScreenVariation;

// Drives the result presenter with finished lesson runs and checks what reaches the view, the
// screens and the journal. Finish stores a best score, makes the lesson current and hands the
// result to SetModel, after which the recording view holds the score, variation, stars and button
// choice. ReleaseButtons then runs time past the wait and closes the trophy popup, and the click
// handlers are called directly. The view's call list grows through a whole test, so tests look at
// its last entry or search it.
struct RecordingView final : LessonResultScreenContract::View {
    Journal calls;
    V variation = V::Failure, buttonVariation = V::Failure;
    // Starts true, so a false after Finish proves that the presenter switched the buttons off.
    bool lastLesson = false, interactable = true;
    // A star count of -1 can't pass for a real result of 0 stars, so a call that never came shows
    // up.
    int stars = -1, number = 0, total = 0;
    float score = -1;
    void ShowView(float, int n) override { calls.push_back("show " + std::to_string(n)); }
    void HideView(Common::ScreenNavigationEnum d) override { calls.push_back("hide " + Common::ToString(d)); }
    void SetCurrentScorePercentage(float p) override { score = p; }
    void SetStatPerfect(float) override {}
    void SetStatGood(float) override {}
    void SetStatEarly(float) override {}
    void SetStatLate(float) override {}
    void SetStatMiss(float) override {}
    void SetScreenVariation(V v, float) override { variation = v; }
    void SetNumberOfStars(int n) override { stars = n; }
    void SetCover(const std::string& id) override { calls.push_back("cover " + id); }
    void LoadCover(const std::string& id) override { calls.push_back("load " + id); }
    void SetMainButtonBehaviour(V v, bool last) override {
        buttonVariation = v;
        lastLesson = last;
    }
    void SetLessonNumber(int n, int t) override {
        number = n;
        total = t;
    }
    void SetBackToCatalogButtonVisibility(bool) override {}
    void SetButtonsInteractable(bool b) override { interactable = b; }
};

// An empty component on the world's root, handed to the presenter as the host for its timed work.
struct RoutineHost final : engine::Behaviour {};

class LessonResultPresenterTest : public testing::LessonScreenWorld {
protected:
    RecordingView view;
    engine::Behaviour* host = nullptr;
    std::unique_ptr<LessonResultPresenter> presenter;

    void SetUp() override {
        // Three lessons make index 2 the last one; index 0 appears in the journal as Lumora1.
        SetUpWorld(3);
        statistics.games = 1;
        host = root->AddComponent<RoutineHost>();
        presenter = std::make_unique<LessonResultPresenter>(&view, services, host);
    }
    void TearDown() override {
        // The presenter goes first, while the services and the host it was given still exist.
        presenter.reset();
        LessonScreenWorld::TearDown();
    }
    // A finished run of lesson `index` with its score; the best score is the higher of the two.
    void Finish(int index, float score, float best = -1) {
        auto lesson = packs.lessons.at(static_cast<std::size_t>(index));
        // A negative best means "work it out": 0.3 after a stored 0.8 keeps 0.8. An explicit best
        // is stored as it is, even when it lowers the stored one.
        if (best < 0) best = std::max(score, lessons.GetBestScore(lesson->Id));
        lessons.bestScores[lesson->Id] = best;
        lessons.current = lesson;
        presenter->SetModel(LessonScoreResult(lesson, "LessonList", score, best, 0, 0, 0, 0, 1, 2));
    }
    void ReleaseButtons() {
        // The popup has to be pending before it can be closed, and after 180 frames it is not
        // there yet.
        Frames(200);  // past the 3.25 s wait
        trophies.CloseLastPopup();
    }
};

TEST_F(LessonResultPresenterTest, TheCutScoreChoosesVariationAndStarsInSinglePrecision) {
    struct Case {
        float score;
        float shown;
        V variation;
        int stars;
    } cases[] = {
        {0.509f, 50, V::Failure, 0}, {0.51f, 51, V::Average, 1}, {0.75f, 75, V::Good, 2},
        {0.899f, 89, V::Good, 2},    {0.9f, 90, V::Perfect, 3},  {1.0f, 100, V::Perfect, 3},
    };
    for (const auto& c : cases) {
        // The best is passed explicitly so that no case inherits a higher one from the case
        // before. The cut drops the fraction, so 0.899 shows 89. The float 0.51f lies just below
        // 0.51: multiplied by 100 in single precision it rounds to 51, while in double precision
        // it would stay under 51 and be cut to 50.
        Finish(0, c.score, c.score);
        EXPECT_FLOAT_EQ(view.score, c.shown) << c.score;
        EXPECT_EQ(view.variation, c.variation) << c.score;
        EXPECT_EQ(view.stars, c.stars) << c.score;
    }
}

TEST_F(LessonResultPresenterTest, TheMainButtonFollowsTheBestScore) {
    // A first completion: Next.
    Finish(0, 0.8f);
    EXPECT_EQ(view.buttonVariation, V::Good);
    EXPECT_FALSE(view.lastLesson);
    // A failed replay of a lesson whose best is 0.8: the failed vinyl, but still Next.
    Finish(0, 0.3f);
    EXPECT_EQ(view.variation, V::Failure);
    EXPECT_EQ(view.buttonVariation, V::Good);
    // Below the threshold: retry.
    Finish(1, 0.4f);
    EXPECT_EQ(view.buttonVariation, V::Failure);
    // A best of exactly 0.51 does not unlock the next lesson, so Next is not offered.
    Finish(1, 0.51f);
    // By the table above, 0.51 earns the Average variation for the vinyl, so the button's
    // variation is decided separately.
    EXPECT_EQ(view.buttonVariation, V::Failure);
    // The number shown counts from one: index 1 is lesson 2 of 3.
    EXPECT_EQ(view.number, 2);
    EXPECT_EQ(view.total, 3);
}

TEST_F(LessonResultPresenterTest, ButtonsWaitForTheTrophyPopupsThenAGoodScoreAsksForAReview) {
    Finish(0, 0.8f);
    EXPECT_FALSE(view.interactable);
    Frames(180);  // 3 s
    EXPECT_EQ(trophies.pending, nullptr);
    // Together with the 180 frames before, this is about 3.33 s at 60 frames a second, just past
    // the wait.
    Frames(20);
    ASSERT_NE(trophies.pending, nullptr);
    EXPECT_FALSE(view.interactable);
    EXPECT_TRUE(rating.calls.empty());
    trophies.CloseLastPopup();
    EXPECT_TRUE(view.interactable);
    EXPECT_EQ(rating.calls, (std::vector<std::string>{"request", "display"}));

    // Emptied so that the check below sees only the second run, which at 0.75 is still Good but
    // brings no review.
    rating.calls.clear();
    Finish(0, 0.75f);
    ReleaseButtons();
    EXPECT_TRUE(rating.calls.empty());
}

TEST_F(LessonResultPresenterTest, RetryAndNextLeadBackToThePads) {
    Finish(0, 0.8f);
    ReleaseButtons();
    // Drops what Finish and the popups logged, so the comparisons below cover the click alone.
    Take();
    presenter->OnRetryClicked();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowPadScreen LessonResult NoTransition 0 retry"}));
    EXPECT_EQ(view.calls.back(), "hide LessonPad");
    EXPECT_EQ(Take(),
              (Journal{"event:result_dismissed Lumora Lumora1 retry", "event:click lesson_result_btn_retry",
                       "interstitial 3", "start Lumora1 LessonResultRestart"}));
    // No new Finish is needed: the presenter still holds the result of Lumora1, from which Next
    // leads to Lumora2. In both journals the advert comes before the lesson's start.
    presenter->OnNextClicked();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowPadScreen LessonResult NoTransition 0"}));
    EXPECT_EQ(Take(),
              (Journal{"event:result_dismissed Lumora Lumora1 next", "event:click lesson_result_btn_next",
                       "forced interstitial 4", "start Lumora2 LessonResultNext"}));

    // Installs shown an advert before the result keep to the advert interval on Next.
    abTests.interstitialBeforeResult = true;
    Finish(0, 0.8f);
    ReleaseButtons();
    Take();
    presenter->OnNextClicked();
    EXPECT_EQ(Take(),
              (Journal{"event:result_dismissed Lumora Lumora1 next", "event:click lesson_result_btn_next",
                       "interstitial 4", "start Lumora2 LessonResultNext"}));
}

TEST_F(LessonResultPresenterTest, APassedLastLessonLeadsToTheSuggestionAFailedOneToTheCatalogue) {
    Finish(2, 0.92f);
    EXPECT_TRUE(view.lastLesson);
    // Searched for rather than compared with the last entry, since SetModel makes other view calls
    // as well.
    EXPECT_NE(std::find(view.calls.begin(), view.calls.end(), "load Lumora-cover-large"), view.calls.end());
    Take();
    // The click is answered although the buttons are still held back: holding them is done through
    // the view, not in the handler.
    presenter->OnQuitClicked();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{
                                 "ShowSamplePackSuggestionScreenWithCelebration LessonResult NoTransition"}));
    EXPECT_EQ(view.calls.back(), "hide SuggestionPack");
    EXPECT_EQ(Take(), (Journal{"event:result_dismissed Lumora Lumora3 done", "clear"}));

    // A failed replay of the passed last lesson keeps its done button and its way.
    Finish(2, 0.2f);
    Take();
    presenter->OnQuitClicked();
    EXPECT_EQ(screens.calls.size(), 1u);
    EXPECT_EQ(view.calls.back(), "hide SuggestionPack");

    // A failed last lesson never passed goes back to the catalogue after the advert.
    Finish(2, 0.2f, 0.2f);
    Take();
    presenter->OnQuitClicked();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowCatalogueScreen LessonResult NoTransition",
                                                       "ShowNavigationBottomBar"}));
    EXPECT_EQ(view.calls.back(), "hide CatalogueScreen");
    EXPECT_EQ(Take(),
              (Journal{"event:result_dismissed Lumora Lumora3 back_to_catalog", "clear", "interstitial 5"}));
}

TEST_F(LessonResultPresenterTest, TheAdminSwitchSendsEveryQuitToTheSuggestion) {
    switches.alwaysSuggest = true;
    // This lesson is neither passed nor the last of its pack, so the switch alone accounts for the
    // suggestion.
    Finish(0, 0.2f);
    Take();
    presenter->OnQuitClicked();
    EXPECT_EQ(view.calls.back(), "hide SuggestionPack");
}

TEST_F(LessonResultPresenterTest, ALessonNoLongerInItsPackStillShowsAndNextThrows) {
    // Never added to the pack, so Finish, which looks lessons up there by index, can't be used and
    // the result is built by hand.
    auto gone = MakeLesson(7, {1});
    presenter->SetModel(LessonScoreResult(gone, "LessonList", 0.9f, 0.9f, 0, 0, 0, 0, 0, 5));
    // Index 7 is shown as 8 although the pack holds three lessons, so the number doesn't depend on
    // finding the lesson there.
    EXPECT_EQ(view.number, 8);
    // Even a best of 0.9 doesn't offer Next here, as the pack gives no lesson to follow; calling
    // it anyway throws.
    EXPECT_EQ(view.buttonVariation, V::Failure);
    EXPECT_THROW(presenter->OnNextClicked(), engine::Exception);
}

}  // namespace
}  // namespace StompwellScripts::Lessons
