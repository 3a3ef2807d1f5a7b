#pragma once
// The kit's main-thread executor: actions posted from any thread run once each, in order, at
// the next drain: the executor's update, or the end of the frame's late phase for what came
// after that (an SDK answering a call made by a routine is acted on in the frame it answered).
// An idle frame reads one atomic flag per drain and takes no lock; actions run outside the
// lock, and one that an action posts runs on the following frame. The executor's component
// also hosts the kit's routines (the tracking posts).
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace OrvixKits {

class EventExecutorBehaviour;

class EventExecutor {
public:
    using Action = std::function<void()>;

    // Creates the hidden, persistent "AdsKitMainThreadExecutor" object once.
    static void Initialize();
    static bool IsActive();
    static void ExecuteInUpdate(Action action);
    // Runs the actions queued so far (the component's per-frame step), those queued by the last
    // frame's actions first.
    static void Drain();
    // Runs what other threads queued since the last drain (an engine hook after the late
    // updates); what these actions queue waits for the next frame.
    static void DrainFrameEnd();
    // Drops every queued action (tests).
    static void Clear();
    // Invalid handle when no executor is active.
    static engine::RoutineHandle StartRoutine(engine::Routine routine);
    static void StopRoutine(engine::RoutineHandle& handle);

private:
    friend class EventExecutorBehaviour;
    static EventExecutorBehaviour* instance;
};

class EventExecutorBehaviour final : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int frameEndHook_ = 0;
};

}  // namespace OrvixKits
