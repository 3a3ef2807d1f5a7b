/*
 * Turns a finished request wrapper into the error record its callers receive, builds JSON POST
 * requests, and masks URLs before they are logged. The three helpers keep no state and do not call
 * one another. The first two work on the platform's web request, one reading it after the fact and
 * the other creating it, while the third is pure text handling.
 */
#include "foundation/base/NetworkUtils.h"

namespace Orvix::Kit::BaseKit::Network {

RequestError NetworkUtils::GetErrorFromFailedRequest(const IWebRequestRetryWrapper& requestWrapper) {
    const platform::http::WebRequest* request = requestWrapper.Request();
    // A wrapper without a current request yields code 0, the same as a request that got no
    // response code.
    const std::int64_t code = request ? request->responseCode() : 0;
    const RequestErrorStatus status = requestWrapper.requestStatus();
    switch (status) {
        case RequestErrorStatus::TimeOut:
            return RequestError(status, code, "the request has timed out", std::string());
        case RequestErrorStatus::Canceled:
            return RequestError(status, code, "request has been cancel", std::string());
        case RequestErrorStatus::NoInternetConnection:
            // The code is fixed at 0 here, whatever the request object still reports.
            return RequestError(status, 0, "not internet connection", std::string());
        default:
            break;
    }
    // Left empty when there is no request or it has no text, which keeps "no body" distinct from a
    // body of zero length.
    std::optional<std::string> body;
    if (request)
        if (auto text = request->text()) body = std::string(*text);
    return RequestError(status, code, request ? request->error() : std::string(), std::move(body));
}

std::unique_ptr<platform::http::WebRequest> NetworkUtils::CreateJsonPostRequest(std::string url,
                                                                                std::string jsonBody) {
    auto request = std::make_unique<platform::http::WebRequest>(std::move(url), "POST");
    // The text is sent as given: nothing here checks that it is valid JSON.
    request->SetRawBody(std::move(jsonBody));
    request->SetRequestHeader("Content-Type", "application/json");
    return request;
}

std::string NetworkUtils::UrlForLog(std::string_view url) {
    constexpr std::string_view hidden = "***";
    std::string out;
    std::size_t pos = 0;
    if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
        pos = scheme + 3;
        out.append(url.substr(0, pos));
        // Searching from pos skips the slashes of "://"; the min turns npos into the end of the
        // text for a URL that is only a host.
        const std::size_t authorityEnd = std::min(url.find_first_of("/?#", pos), url.size());
        std::string_view authority = url.substr(pos, authorityEnd - pos);
        // The last '@' is the separator, so user info that itself contains one is hidden whole:
        // "a@b@h" gives "***@h".
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            out.append(hidden).append(authority.substr(at));
        } else {
            out.append(authority);
        }
        pos = authorityEnd;
    }
    const std::size_t queryStart = std::min(url.find_first_of("?#", pos), url.size());
    out.append(url.substr(pos, queryStart - pos));
    if (queryStart == url.size()) return out;
    // When queryStart is itself the '#', fragment equals it and the query block below is skipped.
    const std::size_t fragment = std::min(url.find('#', queryStart), url.size());
    if (url[queryStart] == '?') {
        out.push_back('?');
        std::string_view query = url.substr(queryStart + 1, fragment - queryStart - 1);
        bool first = true;
        while (true) {
            const std::size_t amp = std::min(query.find('&'), query.size());
            std::string_view pair = query.substr(0, amp);
            if (!first) out.push_back('&');
            first = false;
            const std::size_t eq = pair.find('=');
            // A name is kept only when an '=' follows it; a bare item may itself be a token and is
            // hidden whole. Empty items stay empty, so "a=1&&b" gives "a=***&&***".
            if (eq != std::string_view::npos)
                out.append(pair.substr(0, eq + 1)).append(hidden);
            else if (!pair.empty())
                out.append(hidden);
            // Must come before remove_prefix, which would otherwise be asked to drop one character
            // more than is left.
            if (amp == query.size()) break;
            query.remove_prefix(amp + 1);
        }
    }
    if (fragment < url.size()) out.append("#").append(hidden);
    return out;
}

}  // namespace Orvix::Kit::BaseKit::Network
