#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "foundation/base/RequestErrorStatus.h"

namespace Orvix::Kit::BaseKit::Network {

// A failed request as the callers see it.
struct RequestError {
    RequestError(RequestErrorStatus status, std::int64_t code, std::string what,
                 std::optional<std::string> body)
        : errorStatus(status), httpError(code), detail(std::move(what)), serverDetail(std::move(body)) {}

    RequestErrorStatus errorStatus;
    std::int64_t httpError;                   // the response code; 0 where there is none
    std::string detail;                       // what went wrong
    std::optional<std::string> serverDetail;  // the response body; nullopt when none was kept

    // "Request error :\nstatus : <name>\nhttpError : <code>\ndetail : <detail>\nserver detail : <body>"
    std::string ToString() const;
};

}  // namespace Orvix::Kit::BaseKit::Network
