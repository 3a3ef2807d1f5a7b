/*
 * Checks the ring on one thread first, for its capacity, its order and its refusals when full or
 * empty, and then with a producer and a consumer running at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/audio/SpscRing.h"

namespace platform::audio {
namespace {

TEST(SpscRing, HoldsItsCapacityAndWrapsAround) {
    SpscRing<int> ring(5);
    EXPECT_GE(ring.Capacity(), 5u);
    const std::size_t cap = ring.Capacity();
    // Three items more than fit, so PushMany has to store a part and return how many it took.
    std::vector<int> in(cap + 3);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int>(i);
    EXPECT_EQ(ring.PushMany(in.data(), in.size()), cap);
    EXPECT_FALSE(ring.Push(99));
    int x = -1;
    for (int round = 0; round < 50; ++round) {  // many laps over the storage
        ASSERT_TRUE(ring.Pop(x));
        ASSERT_TRUE(ring.Push(1000 + round));
    }
    std::vector<int> out(cap + 1);
    EXPECT_EQ(ring.PopMany(out.data(), out.size()), cap);
    // The rounds pushed 1000 to 1049, so the newest item sits last.
    EXPECT_EQ(out[cap - 1], 1049);
    EXPECT_FALSE(ring.Pop(x));
}

TEST(SpscRing, TwoThreadsPassEveryItemInOrder) {
    SpscRing<std::uint64_t> ring(64);
    // Far more items than the ring's requested 64, so the storage is reused many times. A refused
    // push is tried again with the same number.
    constexpr std::uint64_t kCount = 200000;
    std::thread producer([&] {
        for (std::uint64_t i = 0; i < kCount;)
            if (ring.Push(i)) ++i;
    });
    std::uint64_t expected = 0, value = 0;
    bool ordered = true;
    while (expected < kCount)
        if (ring.Pop(value)) ordered = ordered && value == expected++;
    producer.join();
    EXPECT_TRUE(ordered);
}

}  // namespace
}  // namespace platform::audio
