#pragma once
// A long operation of the engine (scene load and unload) that routines can wait on.
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace engine {

class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    Event<AsyncOperation&> completed;

    void SetProgress(float p) { progress_ = p; }
    void Complete() {
        if (done_) return;
        done_ = true;
        completed.Raise(*this);
    }

private:
    bool done_ = false;
    float progress_ = 0.0f;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

// co_await op; goes on once the operation is done (at once when it already is).
inline WaitUntil operator co_await(const AsyncOperationPtr& op) {
    return WaitUntil([op] { return !op || op->isDone(); });
}

}  // namespace engine
