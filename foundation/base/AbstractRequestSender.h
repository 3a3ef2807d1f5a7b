#pragma once
// What every sender shares: one job per request on the job executor, the success hand-over,
// the failure report and the request traces.
//
// Traces are written only at LogLevel::Debug. They never carry a secret: the URL is written
// with its user info, query values and fragment hidden, bodies are never written, and failure
// lines leave the server's answer out.
#include <string>

#include "engine/core/Routine.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/LogLevel.h"
#include "foundation/base/RequestSender.h"

namespace Orvix::Kit::BaseKit::Network {

class AbstractRequestSender : public virtual RequestSender {
public:
    using RequestSender::RequestJob;

    // The executor must outlive the sender, and the sender every job it started.
    AbstractRequestSender(Async::AsyncJobExecutor* asyncJobExecutor, LogLevel logLevel,
                          std::string logHeader);

    void RequestJob(WrapperPtr requestWrapper, OnText onSuccess, OnFail onFail,
                    bool disposeAfterCallback) override;
    void RequestJob(WrapperPtr requestWrapper, OnDone onSuccess, OnFail onFail,
                    bool disposeAfterCallback) override;

protected:
    // The one success callback a job carries: exactly one member is set.
    struct SuccessHandler {
        OnDone done;
        OnText text;
        TypedParse typed;
    };

    struct Job {
        WrapperPtr requestWrapper;
        SuccessHandler onSuccess;
        OnFail onFail;
        bool disposeAfterCallback = false;
        // Cleared for a refresh request and for a request replayed after a refresh.
        bool mayRefreshToken = true;
    };

    void RequestJobTyped(WrapperPtr requestWrapper, TypedParse parse, OnFail onFail,
                         bool disposeAfterCallback) override;

    // Wraps the request routine in a one-routine job and executes it.
    void Execute(Job job);
    virtual engine::Routine InternalRequestRoutine(Job job);
    virtual void OnRequestFinished(const Job& job) = 0;
    virtual void HandleRequestError(const Job& job);

    // Hands the answer to the success callback (or a parse failure to onFail).
    void DeliverSuccess(const Job& job);
    static void DisposeRequest(const Job& job);

    // Parses the body for a typed job. False with the parse error in `error`, else the
    // hand-over of the data in `deliver`.
    bool TryGetData(const Job& job, std::function<void()>& deliver, std::optional<RequestError>& error);
    void LogSendRequest(const IWebRequestRetryWrapper& requestWrapper) const;
    void LogFailRequest(const IWebRequestRetryWrapper& requestWrapper, const RequestError& error) const;
    void LogSuccessRequest(const IWebRequestRetryWrapper& requestWrapper) const;

    Async::AsyncJobExecutor* _asyncJobExecutor;
    LogLevel _logLevel;
    std::string _logHeader;
};

}  // namespace Orvix::Kit::BaseKit::Network
