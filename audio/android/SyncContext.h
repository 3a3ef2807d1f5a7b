#pragma once
// A per-frame hand-off to the main thread: actions posted on the main thread run at once, the
// others wait in a locked queue that the component drains every frame, after releasing the
// lock, each action its own call (one that throws is logged and the rest still run).
//
// The queue outlives the component: the adapters post into it from the SDK's threads whether or
// not the scene object still exists, and close it when they go away.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Orvix::Audio::Internal::Android {

class SyncContext final : public engine::Behaviour {
public:
    using Action = std::function<void()>;

    class Queue {
    public:
        Queue() : _mainThreadId(std::this_thread::get_id()) {}
        void RunOnMainThread(Action action);
        bool IsOnMainThread() const { return std::this_thread::get_id() == _mainThreadId; }
        // Runs what was queued before the call; nothing once closed.
        void Drain();
        // Drops what is queued; later posts are dropped too.
        void Close();

    private:
        const std::thread::id _mainThreadId;
        std::mutex _mutex;
        std::vector<Action> _pendingActions;
        bool _closed = false;
    };

    explicit SyncContext(std::shared_ptr<Queue> queue) : _queue(std::move(queue)) {}

    // A scene object of that name under `parent`, holding a SyncContext over a new queue.
    static std::shared_ptr<Queue> Create(const std::string& objectName, engine::GameObject& parent,
                                         engine::WeakRef<engine::GameObject>& object);

protected:
    void Update() override { _queue->Drain(); }

private:
    std::shared_ptr<Queue> _queue;
};

// Destroys a hand-off object when it still exists.
void DestroyIfAlive(engine::WeakRef<engine::GameObject>& object);

}  // namespace Orvix::Audio::Internal::Android
