#pragma once
#include <memory>

#include "foundation/base/AsyncJob.h"

namespace Orvix::Kit::BaseKit::Async {

class AsyncJobExecutor {
public:
    virtual ~AsyncJobExecutor() = default;
    // Starts the job's routines side by side; a job already executed is ignored.
    virtual void Execute(const std::shared_ptr<AsyncJob>& asyncJob) = 0;
    // Stops the job's running routines, reports false for each and forgets the job; a job the
    // executor does not hold is ignored.
    virtual void Cancel(const std::shared_ptr<AsyncJob>& asyncJob) = 0;
};

}  // namespace Orvix::Kit::BaseKit::Async
