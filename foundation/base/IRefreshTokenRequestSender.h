#pragma once
#include <functional>
#include <string>

#include "foundation/base/RequestSender.h"
#include "foundation/base/WebRequestRetryWrapper.h"

namespace Orvix::Kit::BaseKit::Network {

// Whether a finished request failed because its token expired.
using RequestCheck = std::function<bool(IWebRequestRetryWrapper&)>;
// Receives the refresh answer's body, from which the owner stores the new tokens.
using RawBodyResponse = std::function<void(const std::string& rawBodyJson)>;

// A sender that, when a request fails with an expired token, refreshes the token once and
// sends the request again.
class IRefreshTokenRequestSender : public virtual RequestSender {
public:
    using RequestSender::RequestJob;
    virtual void SetRefreshTokenCreatorFunction(
        WebRequestRetryWrapper::RequestCreator refreshTokenCreator) = 0;
    virtual void SetIsTokenErrorFunction(RequestCheck isTokenError) = 0;
    virtual void SetOnTokenRequestSuccess(RawBodyResponse onTokenRequestSucceed) = 0;
};

}  // namespace Orvix::Kit::BaseKit::Network
