/*
 * Brings actions from any thread onto the main thread through one process-wide queue of two lists:
 * a locked one for posts from outside a drain, and nextFrame for posts made by running actions.
 * Update drains both, while the frame-end hook drains just the locked one. The behaviour adds that
 * hook when it awakes and gives up the shared instance when disabled, after which Initialize can
 * create another.
 */
#include "foundation/ads/EventExecutor.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace OrvixKits {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<EventExecutor::Action> actions;
    std::atomic<bool> empty{true};
    // What running actions queued: main thread only, held for the next frame's drain.
    std::vector<EventExecutor::Action> nextFrame;
};

// Built on first use, so actions posted before Initialize are kept until the first drain.
Queue& Q() {
    static Queue queue;
    return queue;
}

// True on the main thread while a drain runs its actions.
thread_local bool t_draining = false;

std::vector<EventExecutor::Action> TakeQueued(Queue& q) {
    std::vector<EventExecutor::Action> batch;
    std::lock_guard lock(q.mutex);
    batch.swap(q.actions);
    // Changed under the same lock as the list; otherwise a post between the two steps could be
    // marked as absent and left waiting.
    q.empty = true;
    return batch;
}

void Run(std::vector<EventExecutor::Action>& batch) {
    t_draining = true;
    for (auto& action : batch) engine::CallSafely(action, "ads kit action");
    t_draining = false;
}

}  // namespace

EventExecutorBehaviour* EventExecutor::instance = nullptr;

void EventExecutor::Initialize() {
    if (IsActive()) return;
    engine::GameObject* object = engine::GameObject::Create("AdsKitMainThreadExecutor");
    instance = object->AddComponent<EventExecutorBehaviour>();
}

bool EventExecutor::IsActive() {
    return instance != nullptr;
}

void EventExecutor::ExecuteInUpdate(Action action) {
    if (!action) return;
    Queue& q = Q();
    // The flag is per thread: a post from another thread during a drain still goes to the locked
    // list, and this branch needs no lock.
    if (t_draining) {
        q.nextFrame.push_back(std::move(action));
        return;
    }
    std::lock_guard lock(q.mutex);
    q.actions.push_back(std::move(action));
    q.empty = false;
}

void EventExecutor::Drain() {
    Queue& q = Q();
    if (q.empty && q.nextFrame.empty()) return;
    std::vector<Action> batch;
    // Emptied before the batch runs, so if A posts B while running, B lands in the fresh list and
    // waits for the next frame.
    batch.swap(q.nextFrame);
    if (!q.empty)
        for (auto& action : TakeQueued(q)) batch.push_back(std::move(action));
    Run(batch);
}

void EventExecutor::DrainFrameEnd() {
    Queue& q = Q();
    if (q.empty) return;
    std::vector<Action> batch = TakeQueued(q);
    Run(batch);
}

void EventExecutor::Clear() {
    Queue& q = Q();
    q.nextFrame.clear();
    std::lock_guard lock(q.mutex);
    q.actions.clear();
    q.empty = true;
}

engine::RoutineHandle EventExecutor::StartRoutine(engine::Routine routine) {
    if (!instance) return {};
    return instance->StartRoutine(std::move(routine));
}

void EventExecutor::StopRoutine(engine::RoutineHandle& handle) {
    handle.Stop();
}

void EventExecutorBehaviour::Awake() {
    if (!engine::Engine::HasCurrent()) return;
    engine::Engine& engine = engine::Engine::Current();
    engine.scenes().DontDestroyOnLoad(gameObject());
    frameEndHook_ = engine.AddHook(engine::FrameHook::PostUpdate, [] { EventExecutor::DrainFrameEnd(); });
}

void EventExecutorBehaviour::Update() {
    EventExecutor::Drain();
}

void EventExecutorBehaviour::OnDisable() {
    // Compared first, so an old behaviour going away does not clear a newer one.
    if (EventExecutor::instance == this) EventExecutor::instance = nullptr;
    if (frameEndHook_ && engine::Engine::HasCurrent()) engine::Engine::Current().RemoveHook(frameEndHook_);
    // OnDestroy calls this again; with the id at 0 the hook is not removed twice.
    frameEndHook_ = 0;
}

void EventExecutorBehaviour::OnDestroy() {
    OnDisable();
}

}  // namespace OrvixKits
