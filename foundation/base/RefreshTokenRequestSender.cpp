/*
 * Decides, when a job ends, whether to finish it or first refresh the token and replay it.
 * OnRequestFinished is the fork: a token error goes to RefreshToken, which runs a second job whose
 * success callback rebuilds and re-executes the first one. The three owner callbacks drive this
 * path, and the refresh is skipped while the token test or the request creator is unset.
 */
#include "foundation/base/RefreshTokenRequestSender.h"

#include <memory>

#include "engine/core/Log.h"

namespace Orvix::Kit::BaseKit::Network {

RefreshTokenRequestSender::RefreshTokenRequestSender(Async::AsyncJobExecutor* asyncJobExecutor,
                                                     LogLevel logLevel, std::string logHeader)
    : AbstractRequestSender(asyncJobExecutor, logLevel, std::move(logHeader)) {}

RefreshTokenRequestSender::RefreshTokenRequestSender(
    Async::AsyncJobExecutor* asyncJobExecutor, LogLevel logLevel,
    WebRequestRetryWrapper::RequestCreator refreshTokenCreator, RequestCheck isTokenError,
    RawBodyResponse onTokenRequestSucceed, std::string logHeader)
    : AbstractRequestSender(asyncJobExecutor, logLevel, std::move(logHeader)),
      _onTokenRequestSucceed(std::move(onTokenRequestSucceed)),
      _refreshTokenRequestCreator(std::move(refreshTokenCreator)),
      _isTokenError(std::move(isTokenError)) {}

void RefreshTokenRequestSender::SetRefreshTokenCreatorFunction(
    WebRequestRetryWrapper::RequestCreator refreshTokenCreator) {
    _refreshTokenRequestCreator = std::move(refreshTokenCreator);
}

void RefreshTokenRequestSender::SetIsTokenErrorFunction(RequestCheck isTokenError) {
    _isTokenError = std::move(isTokenError);
}

void RefreshTokenRequestSender::SetOnTokenRequestSuccess(RawBodyResponse onTokenRequestSucceed) {
    _onTokenRequestSucceed = std::move(onTokenRequestSucceed);
}

void RefreshTokenRequestSender::OnRequestFinished(const Job& job) {
    const bool failed = job.requestWrapper->requestStatus() != RequestErrorStatus::None;
    // The order matters: both functions are tested for being set before the token test is called,
    // and that test sees only failed jobs which may still refresh.
    if (failed && job.mayRefreshToken && _isTokenError && _refreshTokenRequestCreator &&
        _isTokenError(*job.requestWrapper)) {
        engine::Log::Info(_logHeader + " token Error -> Ask for refresh token");
        RefreshToken(job);
        // Leaves without calling back or disposing, because the replay still needs this job's
        // wrapper and callbacks.
        return;
    }
    if (failed) {
        HandleRequestError(job);
    } else {
        DeliverSuccess(job);
    }
    if (job.disposeAfterCallback) DisposeRequest(job);
}

void RefreshTokenRequestSender::RefreshToken(const Job& job) {
    // The null retry function selects the wrapper's default one, and with a limit of 0 that never
    // asks for another try, so the refresh is sent once.
    auto refresh = std::make_shared<WebRequestRetryWrapper>(
        _refreshTokenRequestCreator, nullptr, WebRequestRetryWrapper::UnimportantRequestTimeout,
        WebRequestRetryWrapper::StandardRequestTimeout, 0);
    // The callbacks run after this method has returned, so they hold a copy of the job, which also
    // keeps its wrapper alive.
    Job base = job;
    OnText onRefreshed = [this, base](const std::string& body) {
        // Must precede Retry, which builds the new request: a creator that reads the stored token
        // then finds the new one.
        if (_onTokenRequestSucceed) _onTokenRequestSucceed(body);
        base.requestWrapper->Retry();
        Job replay = base;
        // Without this, a server that keeps rejecting the token would cause an endless cycle of
        // refresh and replay.
        replay.mayRefreshToken = false;
        Execute(std::move(replay));
    };
    OnFail onRefreshFailed = [base](const RequestError& error) {
        base.onFail(error);
        // OnRequestFinished skipped the disposal for this job, so it is made up for here.
        if (base.disposeAfterCallback) DisposeRequest(base);
    };
    Job refreshJob{std::move(refresh), SuccessHandler{{}, std::move(onRefreshed), {}},
                   std::move(onRefreshFailed), true, false};
    Execute(std::move(refreshJob));
}

}  // namespace Orvix::Kit::BaseKit::Network
