#pragma once
// Sends requests built by a creator, watching a per-try and a total time-out on the engine's
// frame clock, and retries by a rule. Failures are never thrown: requestStatus() tells how the
// last send ended.
//
// Decided beyond the plain order of checks: a try whose request completed without a usable
// answer (the client refused the body) ends as NetworkError, never as success.
#include <functional>
#include <memory>

#include "foundation/base/IWebRequestRetryWrapper.h"

namespace Orvix::Kit::BaseKit::Network {

class WebRequestRetryWrapper : public IWebRequestRetryWrapper {
public:
    // Returns a new, unsent request; called once at construction and once per retry, so it
    // must read anything that may change (a token) each time it runs.
    using RequestCreator = std::function<std::unique_ptr<platform::http::WebRequest>()>;
    using RequestShouldRetry = std::function<bool(WebRequestRetryWrapper&)>;

    static constexpr int CrucialRequestTimeout = 60;
    static constexpr int StandardRequestTimeout = 30;
    static constexpr int UnimportantRequestTimeout = 15;
    static constexpr int MinimalWaitTimeBetweenRetries = 1;

    // A null retry rule means DefaultShouldRetryFunction. Throws engine::Exception when the
    // creator is null or returns no request.
    WebRequestRetryWrapper(RequestCreator creator, RequestShouldRetry ShoulRetryFunction, int timeOutByTry,
                           int totalRequestTimeout, int maxAutoRetry);
    ~WebRequestRetryWrapper() override;

    int currentNumberOfTry() const override { return _currentNumberOfTry; }
    bool TimedOut() const override { return _timedOut; }
    RequestErrorStatus requestStatus() const override { return _requestStatus; }
    platform::http::WebRequest* Request() const override { return _request.get(); }
    bool IsConnectedToInternet() const override;
    void Retry() override;
    // The wrapper must outlive the routine.
    engine::Routine SendWebRequest() override;
    void Abort() override;

    // Retries a server error (500 or more) and a try that timed out after its request stopped,
    // while fewer than MaxAutoRetry tries were made.
    static bool DefaultShouldRetryFunction(WebRequestRetryWrapper& wrapper);

    RequestShouldRetry ShouldRetryFunction;
    int TotalRetriesTimeout;
    int TimeOutByTry;
    int MaxAutoRetry;

private:
    static float Now();
    std::unique_ptr<platform::http::WebRequest> Create();

    RequestCreator _requestCreator;
    float _firstRequestStartTime = 0.0f;
    float _requestTryStartTime = 0.0f;
    bool _explicitStop = false;
    int _currentNumberOfTry = 0;
    bool _timedOut = false;
    RequestErrorStatus _requestStatus = RequestErrorStatus::None;
    std::unique_ptr<platform::http::WebRequest> _request;
};

}  // namespace Orvix::Kit::BaseKit::Network
