#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Event, SubscribeTwiceUnsubscribeInsideAndNestedRaise) {
    engine::Event<int> event;
    std::vector<int> calls;
    auto twice = [&](int v) { calls.push_back(v); };
    engine::SubscriptionId a = event.Subscribe(twice);
    event.Subscribe(twice);
    EXPECT_EQ(event.Count(), 2u);
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));

    // A handler that removes a later one: the later one is not called in that raise.
    calls.clear();
    engine::Event<int> e2;
    engine::SubscriptionId later = 0;
    e2.Subscribe([&](int) {
        calls.push_back(10);
        e2.Unsubscribe(later);
    });
    later = e2.Subscribe([&](int) { calls.push_back(20); });
    e2.Raise(0);
    EXPECT_EQ(calls, (std::vector<int>{10}));

    // A handler that removes itself and adds another: the new one waits for the next raise.
    calls.clear();
    engine::Event<> e3;
    engine::SubscriptionId self = 0;
    self = e3.Subscribe([&] {
        calls.push_back(1);
        e3.Unsubscribe(self);
        e3.Subscribe([&] { calls.push_back(2); });
    });
    e3.Raise();
    e3.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    EXPECT_TRUE(event.Unsubscribe(a));
    EXPECT_FALSE(event.Unsubscribe(a));
    EXPECT_EQ(event.Count(), 1u);

    // Raising from inside a handler.
    int depth = 0;
    engine::Event<> nested;
    nested.Subscribe([&] {
        if (++depth < 3) nested.Raise();
    });
    nested.Raise();
    EXPECT_EQ(depth, 3);
}

// A running handler stays whole while the list under it changes: it removes itself and adds
// enough others to move the list, then still reads what it captured. A raise nested in it calls
// those it added and none removed before it; a copy made meanwhile holds the live ones only.
TEST(Event, ARunningHandlerOutlivesItsRemovalAndTheListGrowing) {
    engine::Event<int> event;
    std::vector<std::string> seen;
    int added = 0, removedCalls = 0;
    std::optional<engine::Event<int>> copy;
    engine::SubscriptionId self = 0, later = 0;
    const std::string word(64, 'x');  // on the heap: ASan would report a freed capture
    self = event.Subscribe([&, word](int depth) {
        if (depth > 0) return;
        event.Unsubscribe(self);
        event.Unsubscribe(later);
        for (int i = 0; i < 100; ++i) event.Subscribe([&](int) { ++added; });
        event.Raise(1);
        copy.emplace(event);
        seen.push_back(word);
    });
    later = event.Subscribe([&](int) { ++removedCalls; });
    event.Raise(0);
    EXPECT_EQ(seen, std::vector<std::string>{word});
    EXPECT_EQ(added, 100) << "the nested raise calls the handlers added before it";
    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(event.Count(), 100u);
    EXPECT_EQ(copy->Count(), 100u);
    copy->Raise(0);
    EXPECT_EQ(added, 200);
}

TEST(Event, TheOwnerMayBeDestroyedFromAHandler) {
    struct Owner {
        engine::Event<int> changed;
    };
    auto owner = std::make_unique<Owner>();
    int later = 0;
    owner->changed.Subscribe([&](int) { owner.reset(); });
    owner->changed.Subscribe([&](int) { ++later; });
    owner->changed.Raise(1);  // ASan would report the freed event here
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(later, 1) << "handlers listed when the raise began still run";
}

// A scoped subscription ends with its handle, moves with it, ends once when reset or assigned
// over, and outlives its event harmlessly.
TEST(Event, AScopedSubscriptionEndsWithItsHandle) {
    engine::Event<int> event;
    std::vector<int> calls;
    {
        engine::Subscription first = event.Scoped([&](int v) { calls.push_back(v); });
        event.Raise(1);
        engine::Subscription moved = std::move(first);
        EXPECT_FALSE(first.active());
        event.Raise(2);
    }
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(event.Empty());

    engine::Subscription held = event.Scoped([&](int v) { calls.push_back(v * 10); });
    held = event.Scoped([&](int v) { calls.push_back(v * 100); });
    event.Raise(4);
    EXPECT_EQ(calls.back(), 400);
    EXPECT_EQ(event.Count(), 1u);
    held.Reset();
    held.Reset();
    EXPECT_TRUE(event.Empty());

    auto gone = std::make_unique<engine::Event<>>();
    engine::Subscription orphan = gone->Scoped([] {});
    gone.reset();
    orphan.Reset();  // ASan would report the freed event here
    EXPECT_FALSE(orphan.active());
}

}  // namespace
