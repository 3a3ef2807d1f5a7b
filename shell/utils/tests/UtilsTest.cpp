/*
 * Tests the pool, the easing curves and the text helpers, each on its own. The pool test follows
 * items by a log and by their addresses, the easing test compares curves with values worked out by
 * hand, and the formatting test runs both time formats over one table.
 */
#include <gtest/gtest.h>

#include "shell/utils/EasingUtils.h"
#include "shell/utils/PoolManager.h"
#include "shell/utils/StringUtils.h"

namespace {

using namespace StompwellScripts::Utils;

// A pool item that logs its hooks under its id and keeps the return action, so a test can send it
// back by itself.
struct Item : PoolItem {
    int id;
    std::vector<std::string>* log;
    std::function<void(PoolItem&)> back;
    Item(int i, std::vector<std::string>* l) : id(i), log(l) {}
    void SetPoolReturnAction(std::function<void(PoolItem&)> a) override { back = std::move(a); }
    void BeforeReturningToPool() override { log->push_back("return " + std::to_string(id)); }
    void Activate() override { log->push_back("activate " + std::to_string(id)); }
};

TEST(PoolManager, ReturnsComeBackInOrderAndForeignReturnsAreIgnored) {
    std::vector<std::string> log;
    // Serves as the next id and as the count of items the factory has made.
    int next = 0;
    PoolManagerImpl pool([&] { return std::make_unique<Item>(next++, &log); });
    auto& a = static_cast<Item&>(pool.GetItem(true));
    auto& b = static_cast<Item&>(pool.GetItem(false));
    a.back(a);  // the item's own way back
    pool.ReturnItem(b);
    pool.ReturnItem(b);  // twice: nothing more
    // Never handed out by the pool, so its return must leave no "return 99" in the log.
    Item stranger(99, &log);
    pool.ReturnItem(stranger);
    // Item 1 has no "activate" line because it was taken with activate set to false.
    EXPECT_EQ(log, (std::vector<std::string>{"activate 0", "return 0", "return 1"}));
    // Item a went back first, so it comes out first.
    EXPECT_EQ(&pool.GetItem(false), &a);
    EXPECT_EQ(&pool.GetItem(false), &b);
    EXPECT_EQ(pool.HandedOutCount(), 2u);
    EXPECT_EQ(next, 2) << "no new item while free ones exist";
}

TEST(EasingUtils, EndsMiddlesAndClamping) {
    for (auto f : {&EasingUtils::EaseOutCube, &EasingUtils::EaseOutQuart, &EasingUtils::EaseOutQuint,
                   &EasingUtils::InOutSine}) {
        EXPECT_NEAR(f(0), 0, 1e-6);
        EXPECT_NEAR(f(1), 1, 1e-6);
    }
    EXPECT_NEAR(EasingUtils::EaseOutCube(0.5f), 0.875f, 1e-6);
    EXPECT_NEAR(EasingUtils::InOutSine(0.5f), 0.5f, 1e-6);
    // The cast picks the one-argument overload, as InBack also has a form that takes s.
    EXPECT_NEAR(static_cast<float (*)(float)>(&EasingUtils::InBack)(0.5f), 0.25f * (1.35079f - 1.70158f),
                1e-5);
    EXPECT_LT(static_cast<float (*)(float)>(&EasingUtils::InBack)(0.2f), 0.0f) << "overshoots below 0";
    EXPECT_NEAR(static_cast<float (*)(float)>(&EasingUtils::InOutBack)(0.5f), 0.5f, 1e-6);
    // OutBack is about 1.046 at 0.8, which without the clamp would give about 10.46 in the first
    // component.
    auto v = EasingUtils::Interpolate(static_cast<float (*)(float)>(&EasingUtils::OutBack), {0, 0, 0},
                                      {10, 20, 30}, 0.8f);
    EXPECT_FLOAT_EQ(v[0], 10) << "clamped at the end value";
    // EaseOutCube(0.5) is 0.875, so 8 becomes 7 and -8 becomes -7.
    auto w = EasingUtils::Interpolate(&EasingUtils::EaseOutCube, {0, 0, 0}, {8, 0, -8}, 0.5f);
    EXPECT_FLOAT_EQ(w[0], 7);
    EXPECT_FLOAT_EQ(w[2], -7);
}

TEST(StringUtils, Formats) {
    struct Case {
        float value;
        const char* seconds;
        const char* remaining;
    };
    const Case cases[] = {
        {65.4f, "01:05", "1:06"}, {59.999f, "00:59", "1:00"}, {0.999f, "00:00", "0:01"},
        {3600, "60:00", "60:00"}, {45, "00:45", "0:45"},      {125.2f, "02:05", "2:06"},
        {0.2f, "00:00", "0:01"},  {59.5f, "00:59", "1:00"},   {-3, "00:00", "0:00"},
    };
    for (const auto& c : cases) {
        // The negative row checks only the remaining time; its seconds text is not compared.
        if (c.value >= 0) {
            EXPECT_EQ(StringUtils::FormatSeconds(c.value), c.seconds) << c.value;
        }
        EXPECT_EQ(StringUtils::FormatRemainingTime(c.value), c.remaining) << c.value;
    }
    EXPECT_EQ(StringUtils::UpperFirstChar(""), "");
    EXPECT_EQ(StringUtils::UpperFirstChar("a"), "A");
    EXPECT_EQ(StringUtils::UpperFirstChar("bass line"), "Bass line");
    // The accented letter takes two bytes in UTF-8, so this reaches the branch beyond ASCII.
    EXPECT_EQ(StringUtils::UpperFirstChar("été"), "Été");
    EXPECT_TRUE(Floats::AreEquals(1, 1.0004f, 0.0005f));
    EXPECT_FALSE(Floats::AreEquals(1, 1.001f, 0.0005f));
    std::vector<int> empty;
    EXPECT_TRUE(Collections::IsNullOrEmpty<int>(nullptr));
    EXPECT_TRUE(Collections::IsNullOrEmpty(&empty));
}

}  // namespace
