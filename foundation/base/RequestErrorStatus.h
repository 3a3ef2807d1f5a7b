/*
 * Defines the possible outcomes of a wrapped request and maps each to its enumerator's name for
 * use in messages. The returned views refer to string literals, so they stay valid for the whole
 * run.
 */
#pragma once
#include <string_view>

namespace Orvix::Kit::BaseKit::Network {

// How a wrapped request ended; None is the only success.
enum class RequestErrorStatus {
    None = 0,
    HttpError = 1,
    NetworkError = 2,
    TimeOut = 3,
    NoInternetConnection = 4,
    Canceled = 5,
};

inline std::string_view ToString(RequestErrorStatus status) {
    switch (status) {
        case RequestErrorStatus::None:
            return "None";
        case RequestErrorStatus::HttpError:
            return "HttpError";
        case RequestErrorStatus::NetworkError:
            return "NetworkError";
        case RequestErrorStatus::TimeOut:
            return "TimeOut";
        case RequestErrorStatus::NoInternetConnection:
            return "NoInternetConnection";
        case RequestErrorStatus::Canceled:
            return "Canceled";
    }
    // Reached only by a value outside the enumerators, such as 6 cast to the type.
    return "Unknown";
}

}  // namespace Orvix::Kit::BaseKit::Network
