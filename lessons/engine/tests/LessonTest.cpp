/*
 * Pins down the small rules that lesson progress rests on: how ids are formed, what counts as an
 * input, when a lesson is short, where stars and vinyls begin, and when the deck manager raises
 * its events. Each test builds its own objects, so no state passes between tests and their order
 * does not matter.
 */
#include "lessons/engine/Lesson.h"

#include <gtest/gtest.h>

#include "engine/core/Exception.h"

namespace {

using namespace StompwellScripts::Lessons;
using StompwellScripts::Deck::Deck;
using StompwellScripts::Deck::DeckManager;
using StompwellScripts::Sample::SampleGroup;

TEST(Lesson, IdsCountsAndShortness) {
    // The index starts at zero and the id at one: index 9 becomes "P10".
    EXPECT_EQ(Lesson::GenerateLessonId("P", 9), "P10");
    // No separator: two lessons of two packs share an id.
    EXPECT_EQ(Lesson::GenerateLessonId("P1", 0), Lesson::GenerateLessonId("P", 10));

    // The steps and lessons keep raw pointers to these pads, so the pads are declared before them
    // and live longer.
    PadSample kick(SampleGroup::Drums, "kick", 0, 0.4f, false);
    PadSample bass(SampleGroup::Bass, "bass", 13, 2.0f, false);
    auto s1 = std::make_shared<LessonStep>(1.0f, std::vector<PadSample*>{&kick, &bass});
    auto deck = std::make_shared<LessonStepDeck>(1.5f, Deck::DeckB);
    auto s2 = std::make_shared<LessonStep>(2.0f, std::vector<PadSample*>{&kick});
    // The count is two inputs from s1 (kick and bass) plus one from s2 (kick again), which makes
    // three.
    Lesson three("t", 3.0f, {s1, deck, s2}, {&kick, &bass}, "P", 0);
    EXPECT_EQ(three.Id, "P1");
    EXPECT_EQ(three.GetLessonInputsCount(), 3) << "a repeated sample counts twice, the deck step none";
    EXPECT_TRUE(three.IsShort());
    // Repeating s2 brings the lesson to four steps and four inputs, and it is no longer short.
    Lesson four("t", 3.0f, {s1, deck, s2, s2}, {&kick, &bass}, "P", 0);
    EXPECT_FALSE(four.IsShort());

    EXPECT_TRUE(s1->ContainsRhythmSample());
    EXPECT_TRUE(s1->ContainsMelodySample());
    // The duration is that of the longest sample: 2.0 from the bass, not the sum of 2.4.
    EXPECT_FLOAT_EQ(s1->GetDuration(), 2.0f);
    EXPECT_TRUE(deck->GetSamples().empty());
    EXPECT_FALSE(deck->ContainsSample(&kick));
    EXPECT_FALSE(deck->ContainsRhythmSample() || deck->ContainsMelodySample());
    auto copy = s1->GetSamples();
    copy.clear();
    EXPECT_EQ(s1->GetSamples().size(), 2u) << "callers get a copy";
    EXPECT_TRUE(IsDeckStep(*deck));
    EXPECT_FALSE(IsDeckStep(*s1));
    EXPECT_THROW(LessonScoreResult(nullptr, "pad", 0, 0, 0, 0, 0, 0, 0, 0), engine::Exception);
}

TEST(LessonUtils, StarsAndVinylsInSinglePrecision) {
    struct Case {
        float score;
        int stars;
        LessonVinylResult vinyl;
    };
    // The rows sit on the bounds or close beneath them, and a bound belongs to the higher grade.
    // Scores below 0 and above 1 are accepted, and three stars cover both Gold and Platinum.
    const Case cases[] = {
        {-0.2f, 0, LessonVinylResult::None},      {0.5099f, 0, LessonVinylResult::None},
        {0.51f, 1, LessonVinylResult::Bronze},    {0.75f, 2, LessonVinylResult::Silver},
        {0.8999f, 2, LessonVinylResult::Silver},  {0.9f, 3, LessonVinylResult::Gold},
        {0.995f, 3, LessonVinylResult::Platinum}, {1.7f, 3, LessonVinylResult::Platinum},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LessonUtils::ConvertToNumberOfStars(c.score), c.stars) << c.score;
        EXPECT_EQ(LessonUtils::ConvertScoreToVinyl(c.score), c.vinyl) << c.score;
    }
    EXPECT_FLOAT_EQ(LessonUtils::GetLoaderToleranceDuration(true), 0.25f);
    EXPECT_FLOAT_EQ(LessonUtils::GetLoaderToleranceDuration(false), 0.15f);
}

TEST(DeckManager, EventsAndPositions) {
    DeckManager decks;
    int deckEvents = 0, statusEvents = 0;
    decks.DeckChanged.Subscribe([&](Deck) { ++deckEvents; });
    decks.StatusChanged.Subscribe([&](StompwellScripts::Deck::Status) { ++statusEvents; });
    decks.SetCurrentDeck(Deck::DeckA);
    // A new manager is already Idle, so this set changes nothing.
    decks.SetStatus(StompwellScripts::Deck::Status::Idle);
    EXPECT_EQ(deckEvents, 1) << "every set announces";
    EXPECT_EQ(statusEvents, 0) << "only a change announces";
    // Position 11 is the last of deck A and 12 the first of deck B.
    EXPECT_EQ(DeckManager::GetDeckForPosition(11), Deck::DeckA);
    EXPECT_EQ(DeckManager::GetDeckForPosition(12), Deck::DeckB);
}

}  // namespace
