#pragma once
// The event kit's POST: a raw UTF-8 body with the kit's headers, one try of at most 15 s within
// 30 s in all, no retry.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace platform::http {
class WebRequest;
}

namespace Orvix::Kit::EventKit {

struct QueryResult {
    enum class Failure { None, NoAnswer, ClientError, ServerError, BadAnswer };

    QueryResult(bool isSuccess, std::string text)
        : ResponseString(isSuccess ? std::move(text) : ""),
          ErrorString(isSuccess ? "" : std::move(text)),
          IsSuccess(isSuccess) {}

    std::string ResponseString;
    std::string ErrorString;
    bool IsSuccess;
    // Why it failed: no answer (refused, dropped, timed out), a 4xx or 5xx answer, or an answer
    // the client refused.
    Failure failure = Failure::None;
    std::int64_t StatusCode = 0;
};

class Query {
public:
    static constexpr int TimeoutByTry = 15;
    static constexpr int TotalTimeout = 30;

    static engine::Routine POST(std::string uri, std::string parameters, std::string xAppKey,
                                std::function<void(const QueryResult&)> callback);
    // Content-Type, X-APP-ID, X-Device-Type, X-App-Version, X-App-Key, User-Agent, in this order.
    static void AddCustomHeaders(platform::http::WebRequest& request, const std::string& xAppKey);
    static std::string GetDeviceType() { return "android"; }
};

}  // namespace Orvix::Kit::EventKit
