/*
 * Sends a web request as a coroutine, polling it against two time limits and rebuilding it through
 * the creator for each further try. The constructor already builds the first request, so one
 * exists before anything is sent. SendWebRequest owns the loop and sets the final status; Retry
 * swaps in a new request, and Abort signals the loop through a shared flag. The status describes
 * the outcome once the routine has ended or Abort was called.
 */
#include "foundation/base/WebRequestRetryWrapper.h"

#include "engine/core/Exception.h"
#include "engine/core/Time.h"
#include "foundation/base/Precondition.h"
#include "platform/http/NetworkReachability.h"

namespace Orvix::Kit::BaseKit::Network {

using platform::http::WebRequestResult;

WebRequestRetryWrapper::WebRequestRetryWrapper(RequestCreator creator, RequestShouldRetry ShoulRetryFunction,
                                               int timeOutByTry, int totalRequestTimeout, int maxAutoRetry)
    : ShouldRetryFunction(ShoulRetryFunction ? std::move(ShoulRetryFunction)
                                             : RequestShouldRetry(&DefaultShouldRetryFunction)),
      TotalRetriesTimeout(totalRequestTimeout),
      TimeOutByTry(timeOutByTry),
      MaxAutoRetry(maxAutoRetry),
      _requestCreator(std::move(creator)) {
    // Has to run before Create, which calls the creator.
    Utils::Precondition::CheckNotNull(_requestCreator, "WebRequestRetryWrapper : request creator is null");
    _request = Create();
}

WebRequestRetryWrapper::~WebRequestRetryWrapper() = default;

std::unique_ptr<platform::http::WebRequest> WebRequestRetryWrapper::Create() {
    auto request = _requestCreator();
    if (!request) throw engine::Exception("WebRequestRetryWrapper : the request creator returned no request");
    return request;
}

float WebRequestRetryWrapper::Now() {
    return engine::Time::time();
}

bool WebRequestRetryWrapper::IsConnectedToInternet() const {
    return platform::http::NetworkReachability::IsReachable();
}

// Only replaces the request: sending it is left to SendWebRequest, and neither the try count nor
// the total clock is reset.
void WebRequestRetryWrapper::Retry() {
    if (_request) _request->Dispose();
    _request = Create();
    _timedOut = false;
}

void WebRequestRetryWrapper::Abort() {
    // This flag is what ends a running send loop, including one that is pausing between tries and
    // has no active request.
    _explicitStop = true;
    if (_request) _request->Abort();
    _requestStatus = RequestErrorStatus::Canceled;
}

bool WebRequestRetryWrapper::DefaultShouldRetryFunction(WebRequestRetryWrapper& wrapper) {
    const platform::http::WebRequest* request = wrapper.Request();
    // The count has already gone up for the try just made. With a limit of 3, a count of 2 allows
    // another try and a count of 3 does not.
    const bool underLimit = wrapper.currentNumberOfTry() < wrapper.MaxAutoRetry;
    if (request->isDone() && request->result() == WebRequestResult::ProtocolError &&
        request->responseCode() >= 500 && underLimit)
        return true;
    if (wrapper.TimedOut()) return request->isDone() && underLimit;
    return false;
}

engine::Routine WebRequestRetryWrapper::SendWebRequest() {
    _explicitStop = false;
    _timedOut = false;
    // Set once per send, so the total limit covers all tries and the pauses between them.
    _firstRequestStartTime = Now();
    while (true) {
        // A request that went out already (a second send without Retry, or an abort before
        // the send) cannot go out again: send a fresh one built the same way.
        if (_request->isSent() || _request->isDone() || _request->isDisposed()) Retry();
        _requestTryStartTime = Now();
        _request->Send();
        ++_currentNumberOfTry;
        // Wakes on an abort, on completion, or on whichever limit is reached first. With a total
        // limit of 15 seconds, a try begun at second 12 gets at most 3, even if the limit per try
        // is 10.
        co_await engine::WaitWhile([this] {
            const float now = Now();
            return !_explicitStop && !_request->isDone() &&
                   now - _requestTryStartTime < static_cast<float>(TimeOutByTry) &&
                   now - _firstRequestStartTime < static_cast<float>(TotalRetriesTimeout);
        });

        const float now = Now();
        // The checks from here on run in order of precedence: abort, lost connection, total limit,
        // and only then the request's own result.
        if (_explicitStop) {
            _requestStatus = RequestErrorStatus::Canceled;
            co_return;
        }
        if (!IsConnectedToInternet()) {
            _requestStatus = RequestErrorStatus::NoInternetConnection;
            co_return;
        }
        if (now - _firstRequestStartTime >= static_cast<float>(TotalRetriesTimeout)) {
            _timedOut = true;
            _requestStatus = RequestErrorStatus::TimeOut;
            co_return;
        }
        // Set before ShouldRetryFunction runs, since the default one reads it through TimedOut.
        _timedOut = now - _requestTryStartTime >= static_cast<float>(TimeOutByTry);
        const WebRequestResult result = _request->result();
        if (result == WebRequestResult::Success && !_timedOut) {
            _requestStatus = RequestErrorStatus::None;
            co_return;
        }
        if (ShouldRetryFunction(*this)) {
            co_await engine::WaitForSeconds(MinimalWaitTimeBetweenRetries);
            // An abort can arrive during the pause; without this second check a new request would
            // go out after it.
            if (_explicitStop) {
                _requestStatus = RequestErrorStatus::Canceled;
                co_return;
            }
            Retry();
            continue;
        }
        // The request's own error wins over the timeout, so a protocol error that came in late is
        // still reported as HttpError.
        if (result == WebRequestResult::ProtocolError) {
            _requestStatus = RequestErrorStatus::HttpError;
        } else if (result == WebRequestResult::ConnectionError) {
            _requestStatus = RequestErrorStatus::NetworkError;
        } else if (_timedOut) {
            _requestStatus = RequestErrorStatus::TimeOut;
        } else {
            // Completed, but the client could not use the answer.
            _requestStatus = RequestErrorStatus::NetworkError;
        }
        co_return;
    }
}

}  // namespace Orvix::Kit::BaseKit::Network
