/*
 * Posts one JSON body with the app's headers through a retry wrapper and sorts the outcome into a
 * QueryResult for the callback. The failure kind chosen here decides the fate of a batch in
 * EventSender: NoAnswer and ServerError keep it, the others drop it.
 */
#include "foundation/eventkit/Query.h"

#include "engine/core/Application.h"
#include "foundation/base/WebRequestRetryWrapper.h"
#include "platform/http/WebRequest.h"

namespace Orvix::Kit::EventKit {

using Orvix::Kit::BaseKit::Network::RequestErrorStatus;
using Orvix::Kit::BaseKit::Network::WebRequestRetryWrapper;
using platform::http::WebRequest;
using platform::http::WebRequestResult;

void Query::AddCustomHeaders(WebRequest& request, const std::string& xAppKey) {
    const std::string& id = engine::Application::identifier();
    const std::string& version = engine::Application::version();
    request.SetRequestHeader("Content-Type", "application/json");
    request.SetRequestHeader("X-APP-ID", id);
    request.SetRequestHeader("X-Device-Type", GetDeviceType());
    request.SetRequestHeader("X-App-Version", version);
    request.SetRequestHeader("X-App-Key", xAppKey);
    request.SetRequestHeader("User-Agent", id + "-" + GetDeviceType() + "-" + version);
}

engine::Routine Query::POST(std::string uri, std::string parameters, std::string xAppKey,
                            std::function<void(const QueryResult&)> callback) {
    // The lambda builds a fresh request whenever the wrapper calls it and captures by reference.
    // That works because the parameters are taken by value and live in the routine's frame for as
    // long as the wrapper does.
    WebRequestRetryWrapper wrapper(
        [&] {
            auto request = std::make_unique<WebRequest>(uri, "POST");
            request->SetRawBody(parameters);
            request->AttachResponseBuffer();
            request->SetTimeout(TotalTimeout);
            AddCustomHeaders(*request, xAppKey);
            return request;
        },
        nullptr, TimeoutByTry, TotalTimeout, 0);
    co_await wrapper.SendWebRequest();
    // Without a callback the request is still sent, and its outcome is ignored.
    if (!callback) co_return;
    const WebRequest& request = *wrapper.Request();
    const RequestErrorStatus status = wrapper.requestStatus();
    if (status == RequestErrorStatus::None) {
        auto text = request.text();
        QueryResult result(true, text ? std::string(*text) : std::string());
        result.StatusCode = request.responseCode();
        callback(result);
        co_return;
    }
    QueryResult result(
        false, request.error().empty() ? std::string(BaseKit::Network::ToString(status)) : request.error());
    result.StatusCode = request.responseCode();
    // An HTTP error is split at 500: 503 becomes ServerError and 404 ClientError. What is neither
    // an HTTP error nor an answer that couldn't be processed counts as NoAnswer.
    if (status == RequestErrorStatus::HttpError) {
        result.failure = request.responseCode() >= 500 ? QueryResult::Failure::ServerError
                                                       : QueryResult::Failure::ClientError;
    } else if (request.result() == WebRequestResult::DataProcessingError) {
        result.failure = QueryResult::Failure::BadAnswer;
    } else {
        result.failure = QueryResult::Failure::NoAnswer;
    }
    callback(result);
}

}  // namespace Orvix::Kit::EventKit
