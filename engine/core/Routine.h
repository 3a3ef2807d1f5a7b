#pragma once
// Frame-resumed routines as C++20 coroutines.
//
//   Routine Blink(Image& img) {
//       while (true) {
//           co_await WaitForSeconds{0.5f};
//           img.Toggle();
//       }
//   }
//   RoutineHandle h = behaviour.StartRoutine(Blink(img));
//
// A routine runs its first step at once when started, then is resumed by the engine once per
// frame at the wait it stopped on. `co_await` of another Routine runs it nested to its end; an
// exception thrown by the nested routine comes out of that `co_await`. An exception that leaves
// the outermost routine is logged as an error and ends only that routine.
//
// GCC 12 destroys a lambda temporary written inside a co_await expression twice. A predicate
// that captures anything with a destructor (a shared_ptr, a string) is named first:
//   auto ready = [state] { return state->done; };
//   co_await WaitUntil(ready);
// Lambdas capturing only references, `this` or plain values are safe inline.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;
class RoutineScheduler;
struct RoutineRecord;

enum class WaitKind : std::uint8_t {
    None,
    NextFrame,
    ScaledSeconds,
    RealSeconds,
    Until,
    While,
    EndOfFrame,
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        // Frames come from a per-thread pool of fixed size classes: routines are started and
        // ended all the time, and frames of one size sit together in memory.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;

        RoutineRecord* record = nullptr;
        Handle continuation;
        std::exception_ptr exception;
        // The wait this coroutine stopped on. Kept in the frame, which a wait's suspension and
        // the frame's resume touch anyway, so a wait on the next frame writes nothing else.
        WaitKind wait = WaitKind::None;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const {
            if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    // Runs this routine nested inside the awaiting one. The routine object must be an rvalue:
    // co_await std::move(r) or co_await MakeRoutine().
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// What a frame's pass seldom reads of a started routine; the scheduler keeps the rest beside
// its other routines'. Owned by the scheduler; handles and hosts refer to it.
struct RoutineRecord {
    RoutineScheduler* scheduler = nullptr;
    double until = 0.0;  // for the timed waits
    Routine root;
    Behaviour* host = nullptr;
    std::size_t hostIndex = 0;  // position in the host's routine list
    std::size_t slot = 0;       // position in the scheduler's lists
    std::function<bool()> predicate;
    bool stopped = false;
    bool finished = false;
};

// Stops or queries one started routine; empty when the routine was never started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineRecord> record) : record_(std::move(record)) {}
    bool IsRunning() const;
    // Stops the routine at its current wait; it never resumes. Safe on a finished routine.
    void Stop();
    bool operator==(const RoutineHandle& other) const {
        return !record_.owner_before(other.record_) && !other.record_.owner_before(record_);
    }

private:
    std::weak_ptr<RoutineRecord> record_;
};

// ---- waits ---------------------------------------------------------------------------------

namespace detail {
template <class Derived>
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the routine phase of the next frame.
struct WaitForNextFrame : detail::WaitBase<WaitForNextFrame> {
    // The hot path of every routine that ticks once a frame: one store into its own frame.
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
};

// Resumes once the scaled frame clock has moved on by the given seconds (at least one frame).
struct WaitForSeconds : detail::WaitBase<WaitForSeconds> {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const noexcept;
};

// The same on the real clock, unaffected by the time scale.
struct WaitForSecondsRealtime : detail::WaitBase<WaitForSecondsRealtime> {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const noexcept;
};

// Goes on at once when the predicate already holds, else checks it once per frame.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Waits as long as the predicate holds.
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes after the frame's late updates, before rendering.
struct WaitForEndOfFrame : detail::WaitBase<WaitForEndOfFrame> {
    void await_suspend(Routine::Handle h) const noexcept;
};

// The engine's scheduler of started routines; owned by the Engine.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, Behaviour* host);
    void Stop(RoutineRecord& record);
    void StopAll(Behaviour& host);

    // Resumes every routine whose wait of the given kind class is over.
    void ResumeFrameWaits(std::uint64_t frame, double time, double realTime);
    void ResumeEndOfFrame(std::uint64_t frame);
    void StopEverything();
    void WaitForEndOfFrame(RoutineRecord& record) { endOfFrame_.push_back(records_[record.slot]); }
    // A nested routine was entered or has ended: the coroutine resumed next changes.
    void SetLeaf(const RoutineRecord& record, Routine::Handle leaf) noexcept {
        slots_[record.slot].leaf = leaf;
    }
    // The outermost coroutine has ended in its running step.
    void Finished(RoutineRecord& record) noexcept;

    // Whether a routine waiting on a predicate would go on at the next frame's pass: asked between
    // frames by a host that wakes for work. A predicate that throws counts as met, so that the
    // pass that stops its routine comes.
    bool AnyPredicateMet() const;

    std::size_t Count() const { return live_; }
    // Where the engine stands, one number for a frame and its phase: a wait notes it when it
    // begins, so that it is not over in the frame and phase it began in.
    static constexpr std::uint64_t Moment(std::uint64_t frame, std::uint8_t phase) {
        return frame << 8 | phase;
    }
    std::uint64_t now = 0;

private:
    // What a frame's pass reads of every routine, side by side in start order; slots_[i] belongs
    // to records_[i]. A pass reads a routine's slot, then the frame it resumes.
    struct Slot {
        Routine::Handle leaf;  // the innermost suspended coroutine, resumed next; empty once released
        std::uint64_t began = kRunning;  // `now` when the wait began, or one of the two below
    };
    // `began` while the routine runs, and once it is released.
    static constexpr std::uint64_t kRunning = ~std::uint64_t{0};
    // `began` once its running step has finished or stopped it: released when the step returns.
    static constexpr std::uint64_t kEnding = kRunning - 1;
    // Both come after every frame's moment, so the one comparison that skips the waits begun in
    // this frame also skips them.

    // Runs the routine's next step. `kind` is its wait: a predicate wait drops its predicate first.
    void Resume(std::size_t slot, WaitKind kind);
    void Step(std::size_t slot);
    // Whether a routine waiting on a predicate may go on; one whose predicate throws is stopped.
    enum class Answer : std::uint8_t { NotYet, Ready, Stopped };
    Answer AskPredicate(RoutineRecord& record, WaitKind kind);
    void AskUnmetAgain(std::uint64_t frame, std::size_t resumes);
    void AfterLastStep(std::size_t slot);
    void Release(RoutineRecord& record);
    void Compact();

    std::vector<std::shared_ptr<RoutineRecord>> records_;
    std::vector<Slot> slots_;
    std::vector<std::weak_ptr<RoutineRecord>> endOfFrame_;
    // Predicate waits found unmet in this frame's pass, with the number of resumes before the
    // check: one resumed later may have changed the answer.
    struct Unmet {
        std::size_t slot;
        std::size_t resumesBefore;
    };
    std::vector<Unmet> unmet_;
    std::size_t live_ = 0;
    bool holes_ = false;
    // Passes and steps under way: slots move only when none is, so a step's index holds.
    int iterating_ = 0;
};

}  // namespace engine
