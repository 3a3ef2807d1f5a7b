/*
 * Leaves the sending to its base class, which gets all the constructor's arguments, and settles
 * only what happens once a request has finished.
 */
#pragma once
#include "foundation/base/AbstractRequestSender.h"

namespace Orvix::Kit::BaseKit::Network {

// Reports every failure as it is.
class BasicRequestSender : public AbstractRequestSender {
public:
    BasicRequestSender(Async::AsyncJobExecutor* asyncJobExecutor, LogLevel logLevel, std::string logHeader)
        : AbstractRequestSender(asyncJobExecutor, logLevel, std::move(logHeader)) {}

protected:
    void OnRequestFinished(const Job& job) override;
};

}  // namespace Orvix::Kit::BaseKit::Network
