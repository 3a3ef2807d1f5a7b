/*
 * Checks that observers learn of their owner's end, and that copying or moving an owner never
 * shares its token. Owner holds nothing but a Liveness, so its implicit copy and move operations
 * test those of Liveness.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/core/Liveness.h"

namespace engine {
namespace {

struct Owner {
    Liveness liveness;
};

TEST(Liveness, ObserversEndWithTheOwnerOrAtEndAndNeverComeBack) {
    auto owner = std::make_unique<Owner>();
    const LivenessObserver observer = owner->liveness.Observe();
    // Watches the same owner, so both observers must turn false together.
    const LivenessObserver copy = observer;
    EXPECT_TRUE(observer.alive());
    owner.reset();
    EXPECT_FALSE(observer.alive());
    EXPECT_FALSE(copy.alive());

    Owner early;
    const LivenessObserver before = early.liveness.Observe();
    early.liveness.End();
    EXPECT_FALSE(before.alive());
    EXPECT_FALSE(early.liveness.alive());
    EXPECT_FALSE(early.liveness.Observe().alive());  // observed after the end
    // Ending a second time is allowed and changes nothing.
    early.liveness.End();
    // An observer that never had an owner counts as ended.
    EXPECT_FALSE(LivenessObserver().alive());
}

TEST(Liveness, ACopiedOrMovedOwnerHasATokenOfItsOwn) {
    auto original = std::make_unique<Owner>();
    const LivenessObserver ofOriginal = original->liveness.Observe();
    // Neither new owner takes over the token: ofOriginal still ends with original, even though
    // that was moved from.
    auto copied = std::make_unique<Owner>(*original);
    auto moved = std::make_unique<Owner>(std::move(*original));
    Owner assigned;
    const LivenessObserver ofAssigned = assigned.liveness.Observe();
    assigned = *copied;
    assigned = std::move(*moved);
    const LivenessObserver ofCopied = copied->liveness.Observe();
    // Taken after moved was itself moved from, which leaves its token alive.
    const LivenessObserver ofMoved = moved->liveness.Observe();

    original.reset();
    EXPECT_FALSE(ofOriginal.alive());
    EXPECT_TRUE(ofCopied.alive());
    EXPECT_TRUE(ofMoved.alive());
    EXPECT_TRUE(ofAssigned.alive());  // assignment neither ends nor hands over a token
    copied.reset();
    EXPECT_FALSE(ofCopied.alive());
    EXPECT_TRUE(ofMoved.alive());
    moved.reset();
    EXPECT_FALSE(ofMoved.alive());
    EXPECT_TRUE(ofAssigned.alive());
}

}  // namespace
}  // namespace engine
