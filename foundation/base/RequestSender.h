#pragma once
// Runs a prepared request wrapper as a job and hands its outcome to exactly one of two
// callbacks, on the main thread: onSuccess (nothing, the body text, or the body parsed from
// JSON into T) or onFail with a RequestError. A JSON body that does not parse reaches onFail
// with the status None and the detail "data parsing error : <parser message>".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/base/IWebRequestRetryWrapper.h"
#include "foundation/base/RequestError.h"

namespace Orvix::Kit::BaseKit::Network {

class RequestSender {
public:
    using WrapperPtr = std::shared_ptr<IWebRequestRetryWrapper>;
    using OnFail = std::function<void(const RequestError&)>;
    using OnText = std::function<void(const std::string&)>;
    using OnDone = std::function<void()>;
    // Parses a body into the caller's type. Returns the hand-over of the parsed value, or an
    // empty function with the parser's message in `error`.
    using TypedParse =
        std::function<std::function<void()>(std::optional<std::string_view> body, std::string& error)>;

    virtual ~RequestSender() = default;

    // Each returns at once; disposeAfterCallback disposes the wrapper's current request once
    // the callback has run.
    virtual void RequestJob(WrapperPtr requestWrapper, OnText onSuccess, OnFail onFail,
                            bool disposeAfterCallback) = 0;

    template <class T>
    void RequestJob(WrapperPtr requestWrapper, std::function<void(T)> onSuccess, OnFail onFail,
                    bool disposeAfterCallback) {
        TypedParse parse = [onSuccess = std::move(onSuccess)](std::optional<std::string_view> body,
                                                              std::string& error) -> std::function<void()> {
            auto data = std::make_shared<std::optional<T>>(ParseJson<T>(body, error));
            if (!data->has_value()) return {};
            return [onSuccess, data] { onSuccess(std::move(**data)); };
        };
        RequestJobTyped(std::move(requestWrapper), std::move(parse), std::move(onFail), disposeAfterCallback);
    }

    virtual void RequestJob(WrapperPtr requestWrapper, OnDone onSuccess, OnFail onFail,
                            bool disposeAfterCallback) = 0;

    // The reader's defaults: a body that is not JSON, or does not fit T, fails.
    template <class T>
    static std::optional<T> ParseJson(std::optional<std::string_view> body, std::string& error) {
        if (!body) {
            error = "no response body";
            return std::nullopt;
        }
        try {
            return nlohmann::json::parse(body->begin(), body->end()).get<T>();
        } catch (const nlohmann::json::exception& e) {
            error = e.what();
            return std::nullopt;
        }
    }

protected:
    virtual void RequestJobTyped(WrapperPtr requestWrapper, TypedParse parse, OnFail onFail,
                                 bool disposeAfterCallback) = 0;
};

}  // namespace Orvix::Kit::BaseKit::Network
