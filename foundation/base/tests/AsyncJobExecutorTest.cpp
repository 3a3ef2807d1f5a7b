/*
 * Checks the life of a job on the executor component: Execute starts its routines, the frames
 * stepped by the test carry them on, and the job's callback receives true when all of them ended
 * or false after a cancel or a throw. The fixture collects these results in `reports`, so a second
 * report would show as well as a wrong one. Once a job is over, the executor's counts of held jobs
 * and running routines must be back at zero.
 */
#include "foundation/base/AsyncJobExecutorBehaviour.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::Routine;
using Orvix::Kit::BaseKit::Async::AsyncJob;
using Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour;

// With n = 0 the routine ends in its first step without waiting. `ended` grows only when the last
// line is reached, so a cancelled routine is not counted; the pointer must outlive the routine.
Routine WaitFrames(int n, int* ended = nullptr) {
    for (int i = 0; i < n; ++i) co_await engine::WaitForNextFrame{};
    if (ended) ++*ended;
}

Routine Throws(int afterFrames) {
    for (int i = 0; i < afterFrames; ++i) co_await engine::WaitForNextFrame{};
    throw std::runtime_error("download exploded");
}

class AsyncJobExecutorTest : public engine::testing::EngineTest {
protected:
    // Owned by its game object, so the pointer dangles once that object is destroyed.
    AsyncJobExecutorBehaviour* executor = nullptr;
    std::vector<bool> reports;

    void SetUp() override {
        executor = engine::GameObject::Create("executor")->AddComponent<AsyncJobExecutorBehaviour>();
    }
    std::shared_ptr<AsyncJob> Job(std::vector<Routine> tasks) {
        return std::make_shared<AsyncJob>(std::move(tasks), [this](bool ok) { reports.push_back(ok); });
    }
    template <class... R>
    static std::vector<Routine> Tasks(R&&... r) {
        // Pushed one by one because a braced vector initializer would copy the routines out of its
        // list; this way they are moved, in argument order.
        std::vector<Routine> v;
        (v.push_back(std::forward<R>(r)), ...);
        return v;
    }
};

TEST_F(AsyncJobExecutorTest, CompletionAndCancellationCases) {
    struct Case {
        const char* name;
        std::function<std::vector<Routine>(int*)> tasks;
        // The cancel comes before the frame with this index: 0 cancels straight after Execute, 3
        // after three frames.
        int framesBeforeCancel;  // -1: no cancel
        std::vector<bool> expected;
        int endedRoutines;
    };
    // In the throwing case the job reports false, yet its other routine still runs through its
    // three frames, hence one ended routine.
    const Case cases[] = {
        {"both routines end: true once, after the second",
         [](int* e) { return Tasks(WaitFrames(1, e), WaitFrames(3, e)); },
         -1,
         {true},
         2},
        {"two end, the third is cancelled: false once",
         [](int* e) { return Tasks(WaitFrames(1, e), WaitFrames(1, e), WaitFrames(10, e)); },
         3,
         {false},
         2},
        {"cancelled at once: false once, nothing ends",
         [](int* e) { return Tasks(WaitFrames(5, e), WaitFrames(5, e)); },
         0,
         {false},
         0},
        {"a routine that ends in its first step",
         [](int* e) { return Tasks(WaitFrames(0, e)); },
         -1,
         {true},
         1},
        {"a throwing routine reports false, the others go on",
         [](int* e) { return Tasks(Throws(1), WaitFrames(3, e)); },
         -1,
         {false},
         1},
        {"cancel after completion does nothing",
         [](int* e) { return Tasks(WaitFrames(1, e)); },
         5,
         {true},
         1},
    };
    for (const auto& c : cases) {
        reports.clear();
        int ended = 0;
        auto job = Job(c.tasks(&ended));
        executor->Execute(job);
        // Twelve frames outlast the longest wait of ten, so a cancelled routine that wrongly went
        // on would reach its end here and raise `ended` above the expected count.
        for (int f = 0; f < 12; ++f) {
            if (f == c.framesBeforeCancel) executor->Cancel(job);
            Frame();
        }
        EXPECT_EQ(reports, c.expected) << c.name;
        EXPECT_EQ(ended, c.endedRoutines) << c.name;
        EXPECT_EQ(executor->HeldJobCount(), 0u) << c.name;
        EXPECT_EQ(executor->RunningRoutineRecordCount(), 0u) << c.name;
    }
    EXPECT_TRUE(log.ContainsError("download exploded"));
}

TEST_F(AsyncJobExecutorTest, ExecuteTwiceStartsOnceAndUnknownCancelIsIgnored) {
    int starts = 0;
    // The closure is kept in a named variable because a coroutine lambda reads its captures from
    // the closure object, which must live as long as the routine runs.
    auto counting = [&]() -> Routine {
        ++starts;
        co_await engine::WaitForNextFrame{};
    };
    auto job = Job(Tasks(counting()));
    executor->Execute(job);
    executor->Execute(job);
    // Checked before any frame has passed: the first step runs inside Execute, and the second
    // Execute adds none.
    EXPECT_EQ(starts, 1);
    Frames(2);
    executor->Execute(job);  // after completion too
    Frames(2);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(reports, (std::vector<bool>{true}));

    auto never = Job(Tasks(WaitFrames(1)));
    // A job that was never executed gets no report at all, not even false, so the count stays at
    // one.
    executor->Cancel(never);
    EXPECT_TRUE(reports.size() == 1);
}

TEST_F(AsyncJobExecutorTest, CancelledRoutinesNeverContinue) {
    bool resumed = false;
    auto slow = [&]() -> Routine {
        // A wait in seconds, so the cancel has to stop a timed wait as well as a frame wait.
        co_await engine::WaitForSeconds{0.5};
        resumed = true;
    };
    auto job = Job(Tasks(slow()));
    executor->Execute(job);
    Frame();
    executor->Cancel(job);
    EXPECT_EQ(reports, (std::vector<bool>{false})) << "reported during the Cancel call";
    Frames(60);
    EXPECT_FALSE(resumed);
}

TEST_F(AsyncJobExecutorTest, ARoutineThatCancelsItsOwnJobAndEndsInTheSameStepReportsOnce) {
    // The job's only owner lets it go when it cancels it, as a preview that is stopped from its
    // own playing step does.
    std::shared_ptr<AsyncJob> job;
    auto selfCancelling = [&]() -> Routine {
        co_await engine::WaitForNextFrame{};
        // The report is made while this routine is still on its own step. Its normal end a moment
        // later must not add a true, and its frame must stay valid until the step returns.
        executor->Cancel(job);
        job.reset();
    };
    job = Job(Tasks(selfCancelling()));
    executor->Execute(job);
    Frames(3);
    EXPECT_EQ(reports, (std::vector<bool>{false}));
    EXPECT_EQ(executor->HeldJobCount(), 0u);
    EXPECT_EQ(executor->RunningRoutineRecordCount(), 0u);
}

TEST_F(AsyncJobExecutorTest, ACancelFromTheFirstStepStopsTheRoutineThere) {
    std::shared_ptr<AsyncJob> job;
    int stepsAfterCancel = 0;
    auto cancelsAtOnce = [&]() -> Routine {
        executor->Cancel(job);
        for (int i = 0; i < 5; ++i) {
            co_await engine::WaitForNextFrame{};
            ++stepsAfterCancel;
        }
    };
    // Assigned before Execute, since the routine reads `job` by reference in its first step.
    job = Job(Tasks(cancelsAtOnce()));
    executor->Execute(job);
    Frames(8);
    // The cancel happens inside Execute. The routine runs on to its first co_await and is not
    // resumed from there, although eight frames would be enough for all five rounds.
    EXPECT_EQ(stepsAfterCancel, 0);
    EXPECT_EQ(reports, (std::vector<bool>{false}));
    EXPECT_EQ(executor->RunningRoutineRecordCount(), 0u);
}

// The local `job` goes out of scope in each round, so after the loop the executor alone keeps the
// jobs alive, and the weak pointer shows when it lets the first one go. The two routines of a job
// end on different frames; it must be held until the later one.
TEST_F(AsyncJobExecutorTest, FinishedJobsAreLetGo) {
    std::weak_ptr<AsyncJob> first;
    for (int i = 0; i < 1000; ++i) {
        auto job = Job(Tasks(WaitFrames(1), WaitFrames(2)));
        if (i == 0) first = job;
        executor->Execute(job);
    }
    EXPECT_EQ(executor->HeldJobCount(), 1000u);
    Frames(3);
    EXPECT_EQ(reports.size(), 1000u);
    EXPECT_EQ(executor->HeldJobCount(), 0u);
    EXPECT_EQ(executor->RunningRoutineRecordCount(), 0u);
    EXPECT_TRUE(first.expired()) << "no record keeps a finished job alive";
}

TEST_F(AsyncJobExecutorTest, ConstructorChecks) {
    EXPECT_THROW(AsyncJob(std::vector<Routine>{}, [](bool) {}), engine::ArgumentException);
    // Uses the constructor for a single routine: a job without a callback is refused too.
    EXPECT_THROW(AsyncJob(WaitFrames(1), nullptr), engine::Exception);
    try {
        AsyncJob(std::vector<Routine>{}, [](bool) {});
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "AsyncJob : Must be at least one Task");
    }
}

// Unlike a cancel, destroying the executor's object makes no report: the callback is not called,
// not even with false.
TEST_F(AsyncJobExecutorTest, DestroyingTheExecutorStopsItsRoutines) {
    bool resumed = false;
    auto slow = [&]() -> Routine {
        // Two waits, so the single frame before the destruction leaves the routine suspended at
        // the second one, already started but not finished.
        co_await engine::WaitForNextFrame{};
        co_await engine::WaitForNextFrame{};
        resumed = true;
    };
    executor->Execute(Job(Tasks(slow())));
    Frame();
    engine::GameObject::Destroy(&executor->gameObject());
    Frames(3);
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
