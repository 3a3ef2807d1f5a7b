#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <string>

#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/sdk/InAppReview.h"
#include "platform/sdk/ReviewCard.h"

namespace platform::sdk {
namespace {

class ReviewCardTest : public engine::testing::EngineTest {
protected:
    InAppReview& review = InAppReview::Shared();
    std::atomic<int> closed{0};

    void SetUp() override {
        review.Reset();
        review.AttachOverlay(engine->mainThread());
    }
    void TearDown() override {
        review.DetachOverlay();
        review.Reset();
    }

    ReviewInfo Prepare() {
        std::promise<std::optional<ReviewInfo>> answer;
        review.RequestReviewFlow([&](std::optional<ReviewInfo> info) { answer.set_value(info); });
        return answer.get_future().get().value();
    }
    // Launches a prepared flow and waits for the card, or for the flow to close without one.
    ReviewCard* Launch() {
        const int before = closed.load();
        review.LaunchReviewFlow(Prepare(), [this] { ++closed; });
        PumpUntil([&] { return review.card() != nullptr || closed.load() > before; });
        return review.card();
    }
    static bool HasText(const engine::GameObject* object, const std::string& value) {
        if (const auto* text = object->GetComponent<engine::ui::Text>(); text && text->text() == value)
            return true;
        for (std::size_t i = 0; i < object->childCount(); ++i)
            if (HasText(object->GetChild(i), value)) return true;
        return false;
    }
    bool HasText(const std::string& value) const { return HasText(review.card()->root(), value); }
};

// The card ends the flow when it goes, with the stars in the stand-in's record only; a second
// launch within the quota's interval ends at once without a card.
TEST_F(ReviewCardTest, TheFlowEndsWhenTheCardIsClosedAndTheQuotaHoldsTheNextOne) {
    ReviewCard* card = Launch();
    ASSERT_NE(card, nullptr);
    Frames(10);
    EXPECT_EQ(closed, 0) << "the flow lasts while the card is up";
    EXPECT_TRUE(HasText("Orvix Pads"));

    card->submitButton()->Press();  // no star yet: Submit waits
    EXPECT_NE(review.card(), nullptr);
    // A real tap on the fourth star, through the backdrop that covers the app.
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::ui::Canvas::ForceUpdateCanvases();
    const engine::ui::Rect r = engine::ui::RectTransform::Of(card->star(3)->gameObject()).worldRect();
    const engine::ui::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    events->PointerDown(0, centre);
    events->PointerUp(0, centre);
    Frame();
    EXPECT_EQ(card->stars(), 4);
    card->submitButton()->Press();
    EXPECT_EQ(review.card(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(review.WasAsked("ReviewCard 4 stars"));

    EXPECT_EQ(Launch(), nullptr);
    EXPECT_EQ(closed, 2);
}

TEST_F(ReviewCardTest, NotNowEndsTheFlowInTheSystemsLanguage) {
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    ReviewCard* card = Launch();
    if (saved)
        ::setenv("LC_ALL", keep.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(HasText("Plus tard"));
    EXPECT_TRUE(HasText("Noter cette application"));
    card->notNowButton()->Press();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(review.card(), nullptr);
    EXPECT_TRUE(review.WasAsked("ReviewCard not now"));
}

}  // namespace
}  // namespace platform::sdk
