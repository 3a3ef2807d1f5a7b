// The calls the app makes per pad press and per progress poll (playSample, stopSample, playNote,
// stopNote, getPosition through their method ids) allocate nothing: the global allocator counts
// while the calling thread's flag is set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/tonvex/surface/TonvexNames.h"
#include "platform/tonvex/tests/TonvexTestSupport.h"

#include "engine/testing/CountingAllocator.h"

using namespace engine::testing::alloc;

namespace platform::tonvex::testing {
namespace {

// Adds no state of its own; the fixture only gives the test its name and TonvexTest's helpers.
class HotPathTest : public TonvexTest {};

TEST_F(HotPathTest, PadPressesNotesAndPositionPollsAllocateNothing) {
    auto engine = NewEngine(2, 56, 2, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto synth = engine.Call<jb::JavaObject>("getSamplingSynthUnit");
    auto players = engine.Call<jb::JavaObject>("getMultiPlayerUnit");
    auto holder = jb::JavaObject::New(names::kSamplePathHolder);
    // The sampler gets one real file before counting begins, so index 0 below refers to a loaded
    // sample and the loading itself is not counted.
    holder.Call("addDiskPath", WriteConstantWav(Path("pads/a.wav"), 4800, 0.25f, 0.25f));
    sampler.Call("load", holder.Ref());

    // Method ids are looked up once, outside the counted stretch, so that only the calls through
    // them are measured.
    const auto play = jb::GetMethodID(sampler.GetRawClass(), "playSample", "(I)V");
    const auto stop = jb::GetMethodID(sampler.GetRawClass(), "stopSample", "(I)V");
    const auto noteOn = jb::GetMethodID(synth.GetRawClass(), "playNote", "(III)V");
    const auto noteOff = jb::GetMethodID(synth.GetRawClass(), "stopNote", "(II)V");
    const auto position = jb::GetMethodID(players.GetRawClass(), "getPosition", "(I)D");
    // The argument arrays live on the stack and are reused. The single 0 serves as sample index
    // and as player index; stopNote's signature (II)V takes just the first two of the three
    // values, 0 and 60.
    jb::jvalue one[1];
    one[0].i = 0;
    jb::jvalue three[3];
    three[0].i = 0;
    three[1].i = 60;
    three[2].i = 100;
    // Summing the positions uses each poll's result, and the sum must stay 0.0 because no music is
    // loaded or played.
    double seen = 0.0;

    counting = true;
    for (int i = 0; i < 100; ++i) {
        jb::CallVoidMethod(sampler.GetRawObject(), play, one);
        jb::CallVoidMethod(sampler.GetRawObject(), stop, one);
        jb::CallVoidMethod(synth.GetRawObject(), noteOn, three);
        jb::CallVoidMethod(synth.GetRawObject(), noteOff, three);
        seen += jb::CallDoubleMethod(players.GetRawObject(), position, one);
    }
    // Cleared before the expectations, so that allocations made by the test framework are not
    // counted.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(seen, 0.0);
}

}  // namespace
}  // namespace platform::tonvex::testing
