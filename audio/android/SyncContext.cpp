/*
 * Carries actions from other threads to the main thread through a locked queue that is drained by
 * swapping it out whole. The queue is shared between the scene component and the caller of Create,
 * so either may go first; Close then turns later posts into no-ops.
 */
#include "audio/android/SyncContext.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Orvix::Audio::Internal::Android {

void SyncContext::Queue::RunOnMainThread(Action action) {
    if (!action) return;
    if (IsOnMainThread()) {
        {
            std::lock_guard lock(_mutex);
            if (_closed) return;
        }
        // Called with the mutex released, so the action may itself post or close the queue. It can
        // overtake actions still waiting for the next drain.
        action();
        return;
    }
    std::lock_guard lock(_mutex);
    if (!_closed) _pendingActions.push_back(std::move(action));
}

void SyncContext::Queue::Drain() {
    std::vector<Action> batch;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_pendingActions);
    }
    for (auto& action : batch) {
        {
            // An action may have torn the adapter down: what follows it is dropped.
            std::lock_guard lock(_mutex);
            if (_closed) return;
        }
        if (!action) continue;
        try {
            action();
        } catch (...) {
            engine::Log::Exception(std::current_exception(), "SyncContext");
        }
    }
}

void SyncContext::Queue::Close() {
    // Declared before the lock, so the dropped actions and what they captured are destroyed after
    // the mutex is released.
    std::vector<Action> dropped;
    std::lock_guard lock(_mutex);
    _closed = true;
    dropped.swap(_pendingActions);
}

std::shared_ptr<SyncContext::Queue> SyncContext::Create(const std::string& objectName,
                                                        engine::GameObject& parent,
                                                        engine::WeakRef<engine::GameObject>& object) {
    auto queue = std::make_shared<Queue>();
    engine::GameObject* go = engine::GameObject::Create(objectName, &parent);
    go->AddComponent<SyncContext>(queue);
    object = go;
    return queue;
}

void DestroyIfAlive(engine::WeakRef<engine::GameObject>& object) {
    if (engine::GameObject* go = object.Get()) engine::GameObject::Destroy(go);
    object.Reset();
}

}  // namespace Orvix::Audio::Internal::Android
