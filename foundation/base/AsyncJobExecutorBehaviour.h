#pragma once
// The scene component that runs jobs. Each routine of a job runs nested in a runner routine
// hosted here, so every routine stops when this component's object is destroyed.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "foundation/base/AsyncJobExecutor.h"

namespace Orvix::Kit::BaseKit::Async {

class AsyncJobExecutorBehaviour : public engine::Behaviour, public AsyncJobExecutor {
public:
    struct RunningJob {
        engine::Routine task;
        AsyncJob* job;  // reports through the job's NotifyCallback
        // Set by a cancel, which may come before the routine's handle is known (from its
        // first step).
        bool cancelled = false;
    };

    void Execute(const std::shared_ptr<AsyncJob>& asyncJob) override;
    void Cancel(const std::shared_ptr<AsyncJob>& asyncJob) override;

    // Jobs with at least one routine still running (finished jobs are let go).
    std::size_t HeldJobCount() const { return _asyncJobLinker.size(); }
    std::size_t RunningRoutineRecordCount() const { return _startedRoutines.size(); }

private:
    struct HeldJob {
        std::shared_ptr<AsyncJob> job;
        std::vector<std::shared_ptr<RunningJob>> records;
    };

    engine::Routine Run(std::shared_ptr<RunningJob> record);
    void Forget(RunningJob* record);

    std::map<RunningJob*, engine::RoutineHandle> _startedRoutines;
    std::map<AsyncJob*, HeldJob> _asyncJobLinker;
};

}  // namespace Orvix::Kit::BaseKit::Async
