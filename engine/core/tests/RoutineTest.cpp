/*
 * Runs coroutines on a host component and checks in which frame, and where in it, each wait lets
 * them go on. The host writes Update and LateUpdate into the trace, so the place of a routine's
 * mark between them shows its phase. A coroutine lambda reads its captures through the lambda
 * object, so each one here is a named local that outlives the frames its routine runs in.
 */
#include "engine/core/Routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::GameObject;
using engine::Routine;

// Both hooks use trace without a check, so it must be set before the first frame.
struct Host : engine::Behaviour {
    std::vector<std::string>* trace = nullptr;
    void Update() override { trace->push_back("Update"); }
    void LateUpdate() override { trace->push_back("LateUpdate"); }
};

class RoutineTest : public engine::testing::EngineTest {
protected:
    std::vector<std::string> trace;
    Host* host = nullptr;
    void SetUp() override {
        host = GameObject::Create("host")->AddComponent<Host>();
        host->trace = &trace;
        Frame();  // host started
        // Drops the warm-up frame's entries. Tests begin with an empty trace and a host that has
        // already started.
        trace.clear();
    }
    std::vector<std::string> Take() { return std::exchange(trace, {}); }
    void Mark(const std::string& s) { trace.push_back(s); }
};

using Trace = std::vector<std::string>;

TEST_F(RoutineTest, EveryWaitResumesInItsPhase) {
    auto r = [this]() -> Routine {
        Mark("first step");
        co_await engine::WaitForNextFrame{};
        Mark("next frame");
        co_await engine::WaitForEndOfFrame{};
        Mark("end of frame");
        co_await engine::WaitForEndOfFrame{};
        Mark("end of next frame");
    };
    host->StartRoutine(r());
    EXPECT_EQ(Take(), (Trace{"first step"})) << "the first step runs at once";
    Frame();
    // WaitForNextFrame resumes between Update and LateUpdate, WaitForEndOfFrame after LateUpdate.
    // Both fit into one frame because the second wait began before that frame's end.
    EXPECT_EQ(Take(), (Trace{"Update", "next frame", "LateUpdate", "end of frame"}));
    Frame();
    // A wait begun at the end of a frame is not met by that same end, but by the next one.
    EXPECT_EQ(Take(), (Trace{"Update", "LateUpdate", "end of next frame"}));
}

TEST_F(RoutineTest, TimedWaitsFollowTheirClocks) {
    std::vector<double> scaledAt, realAt;
    auto scaled = [&]() -> Routine {
        co_await engine::WaitForSeconds{1.0};
        scaledAt.push_back(engine::Time::timeAsDouble());
    };
    auto real = [&]() -> Routine {
        co_await engine::WaitForSecondsRealtime{1.0};
        realAt.push_back(engine::Time::realtimeSinceStartupAsDouble());
    };
    host->StartRoutine(scaled());
    host->StartRoutine(real());
    // Set before any time passes, so both waits run their full length with scaled time at half
    // speed.
    engine::Time::SetTimeScale(0.5f);
    Frames(3, 0.25);  // real 0.75 s, scaled 0.375 s
    EXPECT_TRUE(realAt.empty());
    // The fourth frame brings real time to 4 * 0.25 = 1 s.
    Frame(0.25);
    ASSERT_EQ(realAt.size(), 1u);
    EXPECT_TRUE(scaledAt.empty()) << "scaled time is only at 0.5 s";
    // Eight frames in all give 8 * 0.125 = 1 s of scaled time.
    Frames(4, 0.25);
    ASSERT_EQ(scaledAt.size(), 1u);
    EXPECT_GE(scaledAt[0], 1.0);
    // The clock also counts the set-up frame, so the wait may end a little after 1.0; one scaled
    // step of 0.125 s is allowed for that.
    EXPECT_LT(scaledAt[0], 1.0 + 0.125 + 1e-9);

    // A zero wait still yields one frame.
    bool zeroDone = false;
    auto zero = [&]() -> Routine {
        co_await engine::WaitForSeconds{0};
        zeroDone = true;
    };
    host->StartRoutine(zero());
    EXPECT_FALSE(zeroDone);
    Frame();
    EXPECT_TRUE(zeroDone);
}

TEST_F(RoutineTest, PredicateWaits) {
    bool flag = false;
    int steps = 0;
    auto until = [&]() -> Routine {
        co_await engine::WaitUntil([&] { return flag; });
        ++steps;
        co_await engine::WaitWhile([&] { return flag; });
        ++steps;
        co_await engine::WaitUntil([] { return true; });  // already true: goes on at once
        ++steps;
    };
    host->StartRoutine(until());
    Frames(3);
    EXPECT_EQ(steps, 0);
    flag = true;
    Frame();
    // One step only: flag is still true, so the WaitWhile that follows holds the routine.
    EXPECT_EQ(steps, 1);
    flag = false;
    Frame();
    // Two steps in one frame: the WaitWhile lets go, and the last predicate is already true when
    // asked.
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, APredicateMadeTrueByALaterRoutineGoesOnInTheSameFrame) {
    bool ready = false;
    auto waiter = [&]() -> Routine {
        co_await engine::WaitUntil([&] { return ready; });
        Mark("waiter goes on");
    };
    auto setter = [&]() -> Routine {
        co_await engine::WaitForNextFrame{};
        ready = true;
        Mark("ready");
    };
    host->StartRoutine(waiter());  // asked before the setter runs
    host->StartRoutine(setter());
    Frame();
    // waiter is asked first and has to wait. Once setter has made the predicate true, waiter is
    // asked again before LateUpdate, so the start order costs it no frame.
    EXPECT_EQ(Take(), (Trace{"Update", "ready", "waiter goes on", "LateUpdate"}));

    // Two routines that hand a turn to each other, the first one asked before the other hands
    // it over: each still goes on once a frame.
    int turn = 1, pings = 0, pongs = 0;
    auto ping = [&]() -> Routine {
        while (true) {
            co_await engine::WaitUntil([&] { return turn == 0; });
            ++pings;
            turn = 1;
        }
    };
    auto pong = [&]() -> Routine {
        while (true) {
            co_await engine::WaitWhile([&] { return turn == 0; });
            ++pongs;
            turn = 0;
        }
    };
    host->StartRoutine(ping());
    // turn is 0 while pong starts, so that its WaitWhile holds it as ping's WaitUntil already
    // holds ping. Both are then waiting when the frames begin, and no count is made outside them.
    turn = 0;
    host->StartRoutine(pong());
    turn = 1;
    Frames(3);
    // In each frame ping has to wait at turn 1, pong goes on and sets 0, then ping goes on and
    // sets 1. That would let pong go again, but it waits for the next frame, so three frames give
    // 3 each.
    EXPECT_EQ(pings, 3);
    EXPECT_EQ(pongs, 3);
}

TEST_F(RoutineTest, PredicatesOwningStateAreReleasedOnce) {
    auto state = std::make_shared<int>(0);
    std::weak_ptr<int> watch = state;
    // The state comes in as a parameter, which the coroutine's frame keeps as its own copy until
    // the routine is over.
    auto r = [](std::shared_ptr<int> s) -> Routine {
        auto ready = [s] { return *s > 0; };  // named: see the note in Routine.h
        co_await engine::WaitUntil(ready);
        co_await engine::WaitUntil(ready);  // already true
    };
    host->StartRoutine(r(state));
    Frame();
    *state = 1;
    Frame();
    // Only the local state is left: the parameter, the copy in ready and those in the two waits
    // are gone. A missed release would leave the count above 1.
    EXPECT_EQ(state.use_count(), 1) << "the routine let go of its copies exactly once";
    state.reset();
    EXPECT_TRUE(watch.expired());
}

// Keeps a reference to trace, so the vector must outlive the routine. The failure comes after a
// wait, and so is thrown from a resumed step, not while the parent is starting the child.
Routine Child(std::vector<std::string>& trace, bool fail) {
    trace.push_back("child starts");
    co_await engine::WaitForNextFrame{};
    if (fail) throw std::runtime_error("child failed");
    trace.push_back("child ends");
}

TEST_F(RoutineTest, NestedRoutinesAndAsyncOperations) {
    auto op = std::make_shared<engine::AsyncOperation>();
    auto parent = [&]() -> Routine {
        co_await Child(trace, false);
        Mark("parent after child");
        co_await op;
        Mark("parent after operation");
        co_await Routine{};  // an empty routine is over at once
        Mark("parent ends");
    };
    host->StartRoutine(parent());
    // Awaiting the child runs its first step at once, within the parent's own first step.
    EXPECT_EQ(Take(), (Trace{"child starts"}));
    Frame();
    // The parent goes on in the very frame its child ends.
    EXPECT_EQ(Take(), (Trace{"Update", "child ends", "parent after child", "LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Trace{"Update", "LateUpdate"}));
    // Completing the operation does not resume the parent on the spot; the mark comes after the
    // next frame's Update.
    op->Complete();
    Frame();
    EXPECT_EQ(Take(), (Trace{"Update", "parent after operation", "parent ends", "LateUpdate"}));
    // Routines that have ended no longer count for their host.
    EXPECT_EQ(host->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, ExceptionsEndOnlyTheirRoutine) {
    auto catching = [&]() -> Routine {
        try {
            co_await Child(trace, true);
        } catch (const std::exception& e) {
            Mark(std::string("caught ") + e.what());
        }
    };
    auto uncaught = [&]() -> Routine {
        co_await Child(trace, true);
        Mark("never");
    };
    auto bystander = [&]() -> Routine {
        co_await engine::WaitForNextFrame{};
        co_await engine::WaitForNextFrame{};
        Mark("bystander goes on");
    };
    host->StartRoutine(catching());
    host->StartRoutine(uncaught());
    host->StartRoutine(bystander());
    // Drops the two "child starts" marks made while the routines were started.
    Take();
    Frame();
    // The child's exception comes out of co_await, so the parent's try block catches it. In the
    // parent without one it ends that routine before its mark and goes to the log.
    EXPECT_EQ(Take(), (Trace{"Update", "caught child failed", "LateUpdate"}));
    EXPECT_TRUE(log.ContainsError("child failed"));
    Frame();
    // bystander was started last and waits two frames, so its mark shows that the failure before
    // it in the list did not stop the others.
    EXPECT_EQ(Take(), (Trace{"Update", "bystander goes on", "LateUpdate"}));
}

TEST_F(RoutineTest, StoppingByHandleByHostAndFromInside) {
    int ticks = 0;
    auto ticker = [&]() -> Routine {
        while (true) {
            co_await engine::WaitForNextFrame{};
            ++ticks;
        }
    };
    engine::RoutineHandle h = host->StartRoutine(ticker());
    Frames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(h.IsRunning());
    h.Stop();
    EXPECT_FALSE(h.IsRunning());
    Frames(2);
    EXPECT_EQ(ticks, 2) << "a stopped routine never resumes";
    h.Stop();  // again: nothing

    // A routine stopped while its timed wait is pending never resumes, even after the time.
    bool late = false;
    // Stopped before any frame runs; the 20 frames below give the wait time to pass.
    auto waiter = [&]() -> Routine {
        co_await engine::WaitForSeconds{0.1};
        late = true;
    };
    engine::RoutineHandle w = host->StartRoutine(waiter());
    w.Stop();
    Frames(20);
    EXPECT_FALSE(late);

    // A routine that stops itself stops at its next wait.
    engine::RoutineHandle self;
    int selfSteps = 0;
    auto selfStopper = [&]() -> Routine {
        co_await engine::WaitForNextFrame{};
        ++selfSteps;
        self.Stop();
        co_await engine::WaitForNextFrame{};
        ++selfSteps;
    };
    // The handle is assigned before the routine uses it: the first step ends at a wait, and Stop
    // is called a frame later.
    self = host->StartRoutine(selfStopper());
    Frames(3);
    EXPECT_EQ(selfSteps, 1);

    // Deactivating the host's object stops its routines; so does destroying it.
    host->StartRoutine(ticker());
    host->StartRoutine(ticker());
    EXPECT_EQ(host->RunningRoutineCount(), 2u);
    host->gameObject().SetActive(false);
    EXPECT_EQ(host->RunningRoutineCount(), 0u);
    int before = ticks;
    Frames(2);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(host->StartRoutine(ticker()).IsRunning()) << "cannot start on an inactive object";
    EXPECT_TRUE(log.ContainsError("inactive"));

    host->gameObject().SetActive(true);
    host->StartRoutine(ticker());
    GameObject::Destroy(&host->gameObject());
    before = ticks;
    Frames(2);
    EXPECT_EQ(ticks, before);
    // Stopped routines are gone from the scheduler as well, not merely skipped by it.
    EXPECT_EQ(engine->routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutinesStartedByARoutineStepRunAtOnceThenTickInStartOrder) {
    std::vector<int> order;
    // Notes its id at the start and again a frame later. id is passed by value, so each routine
    // keeps its own while the loop variable moves on.
    auto ticker = [&](int id) -> Routine {
        order.push_back(id);
        co_await engine::WaitForNextFrame{};
        order.push_back(id);
    };
    engine::RoutineHandle starter;
    auto start = [&]() -> Routine {
        co_await engine::WaitForNextFrame{};
        for (int id = 0; id < 100; ++id)
            host->StartRoutine(ticker(id));  // the scheduler grows under this step
        // Takes effect at the wait below. The hundred routines started above keep running.
        starter.Stop();
        co_await engine::WaitForNextFrame{};
        Mark("starter resumed");
    };
    starter = host->StartRoutine(start());
    Frame();
    std::vector<int> once(100);
    for (int id = 0; id < 100; ++id) once[id] = id;
    // Each id just once: no ticker got its second step in the frame that started it.
    EXPECT_EQ(order, once) << "each first step runs when started";
    EXPECT_FALSE(starter.IsRunning());
    order.clear();
    Take();
    Frame();
    EXPECT_EQ(order, once);
    Frame();
    // Two frames have passed since the last Take, and neither holds the starter's mark.
    EXPECT_EQ(Take(), (Trace{"Update", "LateUpdate", "Update", "LateUpdate"}))
        << "a stopped starter never resumes";
    EXPECT_EQ(engine->routines().Count(), 0u);
}

TEST_F(RoutineTest, HostDestroyedByItsOwnRoutine) {
    bool after = false;
    auto suicide = [&]() -> Routine {
        co_await engine::WaitForNextFrame{};
        // Destroying the host stops the routine while it is in the middle of a step. The step
        // still runs on to the next wait, and there the routine ends.
        GameObject::Destroy(&host->gameObject());
        co_await engine::WaitForNextFrame{};
        after = true;
    };
    host->StartRoutine(suicide());
    Frames(3);
    EXPECT_FALSE(after);
    // Asked of the scheduler, because host points to an object that was destroyed frames ago.
    EXPECT_EQ(engine->routines().Count(), 0u);
}

}  // namespace
