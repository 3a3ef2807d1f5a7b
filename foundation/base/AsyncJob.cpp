/*
 * Holds a group of routines and reports one combined result after each has answered through
 * NotifyCallback.
 */
#include "foundation/base/AsyncJob.h"

#include "engine/core/Exception.h"
#include "foundation/base/Precondition.h"

namespace Orvix::Kit::BaseKit::Async {

using Utils::Precondition;

std::vector<engine::Routine> AsyncJob::One(engine::Routine task) {
    std::vector<engine::Routine> tasks;
    tasks.push_back(std::move(task));
    return tasks;
}

AsyncJob::AsyncJob(engine::Routine task, std::function<void(bool)> callback)
    : AsyncJob(One(std::move(task)), std::move(callback)) {}

// The count is taken from the member after the move, so _tasks must stay declared before
// _taskCount.
AsyncJob::AsyncJob(std::vector<engine::Routine> tasks, std::function<void(bool)> callback)
    : _tasks(std::move(tasks)), _taskCount(_tasks.size()), _callback(std::move(callback)) {
    Precondition::CheckNotNull(_callback);
    for (const auto& task : _tasks) Precondition::CheckNotNull(task);
    // With no tasks, no answer would ever arrive and the callback would never run.
    if (_tasks.empty()) throw engine::ArgumentException("AsyncJob : Must be at least one Task");
}

void AsyncJob::NotifyCallback(bool success) {
    _allSucceeded = _allSucceeded && success;
    // One failure sticks: answers true, false, true give a single callback with false, on the
    // third.
    if (++_answerReceived == _taskCount) _callback(_allSucceeded);
}

}  // namespace Orvix::Kit::BaseKit::Async
