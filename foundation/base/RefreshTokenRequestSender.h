#pragma once
// A sender that, when a request fails and the token-error test says its token expired, sends
// the refresh request, hands its answer to the owner, rebuilds the failed request and sends it
// again with the same callbacks.
//
// Bounded: a request is replayed after at most one refresh, and the refresh request itself
// never starts a refresh; a replay that fails again, or a failed refresh, reaches onFail with
// its own error.
#include "foundation/base/AbstractRequestSender.h"
#include "foundation/base/IRefreshTokenRequestSender.h"

namespace Orvix::Kit::BaseKit::Network {

class RefreshTokenRequestSender : public AbstractRequestSender, public IRefreshTokenRequestSender {
public:
    using AbstractRequestSender::RequestJob;

    // The three callbacks are left for the owner to set.
    RefreshTokenRequestSender(Async::AsyncJobExecutor* asyncJobExecutor, LogLevel logLevel,
                              std::string logHeader);
    RefreshTokenRequestSender(Async::AsyncJobExecutor* asyncJobExecutor, LogLevel logLevel,
                              WebRequestRetryWrapper::RequestCreator refreshTokenCreator,
                              RequestCheck isTokenError, RawBodyResponse onTokenRequestSucceed,
                              std::string logHeader);

    void SetRefreshTokenCreatorFunction(WebRequestRetryWrapper::RequestCreator refreshTokenCreator) override;
    void SetIsTokenErrorFunction(RequestCheck isTokenError) override;
    void SetOnTokenRequestSuccess(RawBodyResponse onTokenRequestSucceed) override;

protected:
    void OnRequestFinished(const Job& job) override;
    void RequestJobTyped(WrapperPtr requestWrapper, TypedParse parse, OnFail onFail,
                         bool disposeAfterCallback) override {
        AbstractRequestSender::RequestJobTyped(std::move(requestWrapper), std::move(parse), std::move(onFail),
                                               disposeAfterCallback);
    }

private:
    void RefreshToken(const Job& job);

    RawBodyResponse _onTokenRequestSucceed;
    WebRequestRetryWrapper::RequestCreator _refreshTokenRequestCreator;
    RequestCheck _isTokenError;
};

}  // namespace Orvix::Kit::BaseKit::Network
