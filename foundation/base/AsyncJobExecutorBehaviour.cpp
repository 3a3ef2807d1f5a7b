#include "foundation/base/AsyncJobExecutorBehaviour.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Orvix::Kit::BaseKit::Async {

namespace {
const engine::Logger kLog("AsyncJobExecutor");
}

void AsyncJobExecutorBehaviour::Execute(const std::shared_ptr<AsyncJob>& asyncJob) {
    if (!asyncJob || asyncJob->_executed || _asyncJobLinker.contains(asyncJob.get())) return;
    asyncJob->_executed = true;
    // Every record is registered before any routine starts: a routine may end, or cancel its
    // job, in its first step.
    HeldJob held{asyncJob, {}};
    for (auto& task : asyncJob->GetTasks()) {
        auto record = std::make_shared<RunningJob>(RunningJob{std::move(task), asyncJob.get(), false});
        _startedRoutines[record.get()] = {};
        held.records.push_back(std::move(record));
    }
    std::vector<std::shared_ptr<RunningJob>> records = held.records;
    _asyncJobLinker.emplace(asyncJob.get(), std::move(held));
    for (auto& record : records) {
        if (!_startedRoutines.contains(record.get())) continue;  // cancelled meanwhile
        engine::RoutineHandle handle = StartRoutine(Run(record));
        if (record->cancelled) {
            // Its first step cancelled the job, which reported then: the routine goes no further.
            handle.Stop();
            continue;
        }
        auto it = _startedRoutines.find(record.get());
        if (it == _startedRoutines.end()) continue;  // ended in its first step
        if (handle.IsRunning()) {
            it->second = handle;
        } else {
            // The routine could not start (inactive executor): report it as failed.
            Forget(record.get());
            asyncJob->NotifyCallback(false);
        }
    }
}

engine::Routine AsyncJobExecutorBehaviour::Run(std::shared_ptr<RunningJob> record) {
    bool success = true;
    try {
        co_await std::move(record->task);
    } catch (const std::exception& e) {
        kLog.Error(std::string("a job routine ended by an exception: ") + e.what());
        success = false;
    } catch (...) {
        kLog.Error("a job routine ended by an exception");
        success = false;
    }
    // A routine that cancelled its own job and then ended in the same step was reported by the
    // cancel, and its job may be gone already.
    if (!_startedRoutines.contains(record.get())) co_return;
    AsyncJob* job = record->job;
    auto held = _asyncJobLinker.find(job);
    std::shared_ptr<AsyncJob> keepAlive = held != _asyncJobLinker.end() ? held->second.job : nullptr;
    Forget(record.get());
    job->NotifyCallback(success);
}

void AsyncJobExecutorBehaviour::Forget(RunningJob* record) {
    _startedRoutines.erase(record);
    auto held = _asyncJobLinker.find(record->job);
    if (held == _asyncJobLinker.end()) return;
    // The job is let go once none of its routines is left running.
    bool anyRunning = std::any_of(held->second.records.begin(), held->second.records.end(),
                                  [&](const auto& r) { return _startedRoutines.contains(r.get()); });
    if (!anyRunning) _asyncJobLinker.erase(held);
}

void AsyncJobExecutorBehaviour::Cancel(const std::shared_ptr<AsyncJob>& asyncJob) {
    if (!asyncJob) return;
    auto held = _asyncJobLinker.find(asyncJob.get());
    if (held == _asyncJobLinker.end()) return;
    std::shared_ptr<AsyncJob> job = held->second.job;
    std::vector<std::shared_ptr<RunningJob>> records = held->second.records;
    _asyncJobLinker.erase(held);
    for (auto& record : records) {
        auto it = _startedRoutines.find(record.get());
        if (it == _startedRoutines.end()) continue;
        engine::RoutineHandle handle = it->second;
        record->cancelled = true;
        _startedRoutines.erase(it);
        handle.Stop();
        job->NotifyCallback(false);
    }
}

}  // namespace Orvix::Kit::BaseKit::Async
