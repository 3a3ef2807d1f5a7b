#pragma once
// The kit's main-thread executor: actions posted from any thread run once each, in order, in
// the next frame's drain. An idle frame reads one atomic flag and takes no lock; actions run
// outside the lock, so one that posts again runs on the following frame. The executor's
// component also hosts the kit's routines (the tracking posts).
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
    // Runs the actions queued so far (the component's per-frame step).
    static void Drain();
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
};

}  // namespace OrvixKits
