#pragma once
// A job: one or more routines and one completion callback, called once: with true when the last
// routine ends, with false when the job is cancelled while a routine still runs, or when any of
// its routines ended by an exception.
#include <functional>
#include <vector>

#include "engine/core/Routine.h"

namespace Orvix::Kit::BaseKit::Async {

class AsyncJob {
public:
    AsyncJob(engine::Routine task, std::function<void(bool)> callback);
    AsyncJob(std::vector<engine::Routine> tasks, std::function<void(bool)> callback);

    std::vector<engine::Routine>& GetTasks() { return _tasks; }
    std::size_t TaskCount() const { return _taskCount; }

    // One routine's report.
    void NotifyCallback(bool success);

private:
    friend class AsyncJobExecutorBehaviour;
    static std::vector<engine::Routine> One(engine::Routine task);

    std::vector<engine::Routine> _tasks;
    std::size_t _taskCount;
    std::function<void(bool)> _callback;
    std::size_t _answerReceived = 0;
    bool _allSucceeded = true;
    bool _executed = false;  // an executor took it; a second Execute does nothing
};

}  // namespace Orvix::Kit::BaseKit::Async
