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
};

Queue& Q() {
    static Queue queue;
    return queue;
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
    std::lock_guard lock(q.mutex);
    q.actions.push_back(std::move(action));
    q.empty = false;
}

void EventExecutor::Drain() {
    Queue& q = Q();
    if (q.empty) return;
    std::vector<Action> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.actions);
        q.empty = true;
    }
    for (auto& action : batch) engine::CallSafely(action, "ads kit action");
}

void EventExecutor::Clear() {
    Queue& q = Q();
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
    if (engine::Engine::HasCurrent()) engine::Engine::Current().scenes().DontDestroyOnLoad(gameObject());
}

void EventExecutorBehaviour::Update() {
    EventExecutor::Drain();
}

void EventExecutorBehaviour::OnDisable() {
    if (EventExecutor::instance == this) EventExecutor::instance = nullptr;
}

void EventExecutorBehaviour::OnDestroy() {
    OnDisable();
}

}  // namespace OrvixKits
