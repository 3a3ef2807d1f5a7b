/*
 * Turns each request into a single-routine job that sends it, waits for the answer and passes it
 * to OnRequestFinished, which a subclass supplies. The RequestJob overloads differ only in which
 * success slot they fill; from Execute on they share one path. DeliverSuccess and
 * HandleRequestError are the two endings offered to the subclass, and DisposeRequest is there for
 * it to call afterwards.
 */
#include "foundation/base/AbstractRequestSender.h"

#include <memory>

#include "engine/core/Log.h"
#include "foundation/base/AsyncJob.h"
#include "foundation/base/NetworkUtils.h"
#include "foundation/base/Precondition.h"

namespace Orvix::Kit::BaseKit::Network {

AbstractRequestSender::AbstractRequestSender(Async::AsyncJobExecutor* asyncJobExecutor, LogLevel logLevel,
                                             std::string logHeader)
    : _asyncJobExecutor(asyncJobExecutor), _logLevel(logLevel), _logHeader("[" + logHeader + "]") {
    Utils::Precondition::CheckNotNull(_asyncJobExecutor, "AbstractRequestSender : executor is null");
}

void AbstractRequestSender::RequestJob(WrapperPtr requestWrapper, OnText onSuccess, OnFail onFail,
                                       bool disposeAfterCallback) {
    Execute(Job{std::move(requestWrapper), SuccessHandler{{}, std::move(onSuccess), {}}, std::move(onFail),
                disposeAfterCallback});
}

void AbstractRequestSender::RequestJob(WrapperPtr requestWrapper, OnDone onSuccess, OnFail onFail,
                                       bool disposeAfterCallback) {
    Execute(Job{std::move(requestWrapper), SuccessHandler{std::move(onSuccess), {}, {}}, std::move(onFail),
                disposeAfterCallback});
}

void AbstractRequestSender::RequestJobTyped(WrapperPtr requestWrapper, TypedParse parse, OnFail onFail,
                                            bool disposeAfterCallback) {
    Execute(Job{std::move(requestWrapper), SuccessHandler{{}, {}, std::move(parse)}, std::move(onFail),
                disposeAfterCallback});
}

void AbstractRequestSender::Execute(Job job) {
    // Must come before the job is moved away below. The success callback is not checked: if it is
    // empty, DeliverSuccess calls nothing.
    Utils::Precondition::CheckNotNull("AbstractRequestSender.RequestJob", job.requestWrapper, job.onFail);
    // The job's own completion callback does nothing, because results reach the caller through the
    // callbacks inside the request job.
    auto asyncJob = std::make_shared<Async::AsyncJob>(InternalRequestRoutine(std::move(job)), [](bool) {});
    _asyncJobExecutor->Execute(asyncJob);
}

// The job is taken by value so that the coroutine owns the wrapper and callbacks while it is
// suspended; a reference would dangle once Execute returns.
engine::Routine AbstractRequestSender::InternalRequestRoutine(Job job) {
    LogSendRequest(*job.requestWrapper);
    co_await job.requestWrapper->SendWebRequest();
    // Judging the result and honouring disposeAfterCallback are both left to this call.
    OnRequestFinished(job);
}

void AbstractRequestSender::HandleRequestError(const Job& job) {
    RequestError error = NetworkUtils::GetErrorFromFailedRequest(*job.requestWrapper);
    LogFailRequest(*job.requestWrapper, error);
    job.onFail(error);
}

void AbstractRequestSender::DeliverSuccess(const Job& job) {
    const SuccessHandler& s = job.onSuccess;
    if (s.typed) {
        std::function<void()> deliver;
        std::optional<RequestError> error;
        // Parsing and hand-over are separate steps, so the success trace is written before the
        // caller's code runs.
        if (TryGetData(job, deliver, error)) {
            deliver();
        } else {
            job.onFail(*error);
        }
    } else if (s.text) {
        // An answer without a body arrives as an empty string, so a text callback cannot tell the
        // two apart.
        auto body = job.requestWrapper->Request()->text();
        s.text(body ? std::string(*body) : std::string());
    } else if (s.done) {
        s.done();
    }
}

void AbstractRequestSender::DisposeRequest(const Job& job) {
    if (auto* request = job.requestWrapper->Request()) request->Dispose();
}

bool AbstractRequestSender::TryGetData(const Job& job, std::function<void()>& deliver,
                                       std::optional<RequestError>& error) {
    const platform::http::WebRequest* request = job.requestWrapper->Request();
    const auto body = request->text();
    std::string parseError;
    // The parser returns a function that already holds the data; an empty function means failure,
    // with the reason in parseError.
    deliver = job.onSuccess.typed(body, parseError);
    if (deliver) {
        LogSuccessRequest(*job.requestWrapper);
        return true;
    }
    // The transfer itself worked, so the status is None and the real response code is kept. A 200
    // answer with a malformed body therefore reaches onFail with code 200 and the parser's
    // message.
    error.emplace(RequestErrorStatus::None, request->responseCode(), "data parsing error : " + parseError,
                  body ? std::optional<std::string>(std::string(*body)) : std::nullopt);
    return false;
}

void AbstractRequestSender::LogSendRequest(const IWebRequestRetryWrapper& requestWrapper) const {
    if (_logLevel != LogLevel::Debug) return;
    engine::Log::Info(_logHeader +
                      " Send request : " + NetworkUtils::UrlForLog(requestWrapper.Request()->url()));
}

void AbstractRequestSender::LogFailRequest(const IWebRequestRetryWrapper& requestWrapper,
                                           const RequestError& error) const {
    if (_logLevel != LogLevel::Debug) return;
    // Works on a copy, so the caller's error keeps the server detail that the trace hides.
    RequestError logged = error;
    if (logged.serverDetail) logged.serverDetail = "(not logged)";
    engine::Log::Info(_logHeader +
                      " Fail request : " + NetworkUtils::UrlForLog(requestWrapper.Request()->url()) +
                      "  Error :\n" + logged.ToString());
}

void AbstractRequestSender::LogSuccessRequest(const IWebRequestRetryWrapper& requestWrapper) const {
    if (_logLevel != LogLevel::Debug) return;
    engine::Log::Info(_logHeader +
                      " request succeed :  " + NetworkUtils::UrlForLog(requestWrapper.Request()->url()));
}

}  // namespace Orvix::Kit::BaseKit::Network
