#pragma once
#include "engine/core/Routine.h"
#include "foundation/base/RequestErrorStatus.h"
#include "platform/http/WebRequest.h"

namespace Orvix::Kit::BaseKit::Network {

// One logical request: sent, watched against its time-outs, possibly retried. Callers read
// requestStatus() and Request() once the routine of SendWebRequest() has ended.
class IWebRequestRetryWrapper {
public:
    virtual ~IWebRequestRetryWrapper() = default;

    // Tries sent by this wrapper over all its sends.
    virtual int currentNumberOfTry() const = 0;
    virtual bool TimedOut() const = 0;
    virtual RequestErrorStatus requestStatus() const = 0;
    // The current request; never null.
    virtual platform::http::WebRequest* Request() const = 0;
    virtual bool IsConnectedToInternet() const = 0;
    // Disposes the current request and builds a fresh one.
    virtual void Retry() = 0;
    virtual engine::Routine SendWebRequest() = 0;
    virtual void Abort() = 0;
};

}  // namespace Orvix::Kit::BaseKit::Network
