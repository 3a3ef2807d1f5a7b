/*
 * Keeps one push token per installation and passes tokens and messages to subscribed handlers. A
 * poller thread posts the token to the back end and turns each usable message in the reply into a
 * Deliver; the SDK thread of the base class then runs the handlers, subject to the configured
 * answer settings. Handlers, token and poller state each have a mutex, and handlers run with none
 * of them held. Connect starts the poller; Reset and the destructor stop it first, because its
 * fetches post further work to the SDK thread.
 */
#include "platform/sdk/Messaging.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"

namespace platform::sdk {

namespace {

const engine::Logger kLog("Messaging");

// Draws 40 hex digits after the prefix. A random_device value spans the whole unsigned int range,
// a multiple of 16, so the remainder favours no digit.
std::string NewToken() {
    std::random_device random;
    static const char* hex = "0123456789abcdef";
    std::string token = "push-";
    for (int i = 0; i < 40; ++i) token += hex[random() % 16];
    return token;
}

// Accepts only what NewToken can make: 5 characters of "push-" plus 40 lowercase hex digits, 45 in
// all. A truncated file, an uppercase digit or a trailing newline fails the test, and
// InstallationToken then makes a new token.
bool IsToken(const std::string& text) {
    return text.size() == 45 && text.rfind("push-", 0) == 0 &&
           text.find_first_not_of("0123456789abcdef", 5) == std::string::npos;
}

// Where the installation's token is kept, as the real SDK keeps it in the app's data.
std::string TokenPath() {
    return engine::io::Paths::persistentDataPath() + "/messaging-token";
}

}  // namespace

Messaging& Messaging::Shared() {
    static Messaging instance;
    return instance;
}

Messaging::Messaging() : SdkStandIn("Messaging") {}

// The installation's token: the stored one, else a new one stored for the next launches (kept
// in memory alone when it cannot be stored). Its own lock, so that the file's I/O never holds up
// a thread that only subscribes.
std::string Messaging::InstallationToken() {
    std::lock_guard lock(tokenMutex_);
    if (!token_.empty()) return token_;
    const std::string path = TokenPath();
    if (auto stored = engine::io::File::ReadAllText(path); stored && IsToken(*stored))
        return token_ = *stored;
    token_ = NewToken();
    if (!engine::io::File::WriteAtomic(path, token_))
        kLog.Warning("the push token cannot be kept; the next launch gets a new one");
    return token_;
}

// Both threads use this object's members, so they end before the members are destroyed. The poller
// goes first, as it may still be posting deliveries to the SDK thread.
Messaging::~Messaging() {
    StopPolling();
    StopThread();
    SdkStandIn::Reset();
}

// Ids start at 1 and come from one counter shared with the message handlers, so an id belongs to
// one list only. The delivery goes to every token handler: when a second one subscribes, the first
// hears the token again.
int Messaging::SubscribeTokenReceived(TokenHandler handler) {
    Record("SubscribeTokenReceived");
    int id = 0;
    {
        std::lock_guard lock(handlersMutex_);
        id = ++lastId_;
        tokenHandlers_.emplace_back(id, std::move(handler));
    }
    DeliverToken();
    return id;
}

void Messaging::UnsubscribeTokenReceived(int id) {
    Record("UnsubscribeTokenReceived");
    std::lock_guard lock(handlersMutex_);
    std::erase_if(tokenHandlers_, [id](const auto& h) { return h.first == id; });
}

int Messaging::SubscribeMessageReceived(MessageHandler handler) {
    Record("SubscribeMessageReceived");
    std::lock_guard lock(handlersMutex_);
    const int id = ++lastId_;
    messageHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void Messaging::UnsubscribeMessageReceived(int id) {
    Record("UnsubscribeMessageReceived");
    std::lock_guard lock(handlersMutex_);
    std::erase_if(messageHandlers_, [id](const auto& h) { return h.first == id; });
}

std::string Messaging::Token() {
    return InstallationToken();
}

// Replaces the token in memory and in the file under one lock, so InstallationToken never sees one
// without the other. The lock is released before the handlers are told.
void Messaging::InjectToken(std::string token) {
    {
        std::lock_guard lock(tokenMutex_);
        token_ = std::move(token);
        engine::io::File::WriteAtomic(TokenPath(), token_);
    }
    DeliverToken();
}

void Messaging::InjectMessage(MessageData data) {
    Deliver(std::move(data));
}

// The handler list is read when the answer runs, not when it is posted, so a handler removed in
// between is not called. Calling copies outside the lock lets a handler subscribe or unsubscribe
// without deadlock. A configured failure is silent.
void Messaging::DeliverToken() {
    Answer([this](bool failed) {
        if (failed) return;
        std::vector<TokenHandler> handlers;
        {
            std::lock_guard lock(handlersMutex_);
            for (const auto& h : tokenHandlers_) handlers.push_back(h.second);
        }
        const std::string token = InstallationToken();
        for (const auto& handler : handlers) handler(token);
    });
}

void Messaging::Deliver(MessageData data) {
    Answer([this, data = std::move(data)](bool failed) {
        if (failed) return;
        std::vector<MessageHandler> handlers;
        {
            std::lock_guard lock(handlersMutex_);
            for (const auto& h : messageHandlers_) handlers.push_back(h.second);
        }
        for (const auto& handler : handlers) handler(data);
    });
}

// The old poller must be joined first: assigning to a std::thread that is still joinable ends the
// process. Both stop flags are cleared before the new thread starts, or it would quit after its
// first pass.
void Messaging::Connect(const std::string& messagingUrl, double pollSeconds) {
    StopPolling();
    if (messagingUrl.empty()) return;
    Record("Connect");
    std::lock_guard lock(pollMutex_);
    stopPolling_ = false;
    stopFetch_.Rearm();
    poller_ = std::thread([this, messagingUrl, pollSeconds] { Poll(messagingUrl, pollSeconds); });
}

// The flag is set under the mutex so that the poller cannot miss the wake-up between testing it
// and going to sleep. The mutex is released before the join because the poller needs it to leave
// its wait. A thread cannot join itself, hence the id check.
void Messaging::StopPolling() {
    {
        std::lock_guard lock(pollMutex_);
        stopPolling_ = true;
        stopFetch_.Stop();
        pollWake_.notify_all();
    }
    if (poller_.joinable() && poller_.get_id() != std::this_thread::get_id()) poller_.join();
}

// Fetches at once, then after each interval. Only changes are logged: the results ok, fail, fail,
// ok give one warning and one "fetched again".
void Messaging::Poll(std::string url, double pollSeconds) {
    bool failing = false;
    for (;;) {
        const bool ok = FetchOnce(url);
        if (!ok && !failing) kLog.Warning("cannot fetch push messages from " + url + "; trying again");
        if (ok && failing) kLog.Info("push messages fetched again");
        failing = !ok;
        std::unique_lock lock(pollMutex_);
        if (pollWake_.wait_for(lock, std::chrono::duration<double>(pollSeconds),
                               [this] { return stopPolling_; }))
            return;
    }
}

bool Messaging::FetchOnce(const std::string& url) {
    // Asked for on each pass, so an injected token is used from the next fetch on.
    const std::string body = nlohmann::json{{"token", Token()}}.dump();
    const auto answer = FetchJson(url + "/receive", body, 2, 5, stopFetch_);
    // A fetch cut short by StopPolling counts as a success, so that stopping logs no failure.
    if (stopFetch_.stopped()) return true;
    if (answer.status != 200) return false;
    const auto doc = nlohmann::json::parse(answer.body, nullptr, false);
    if (!doc.is_object() || !doc.contains("messages") || !doc["messages"].is_array()) {
        kLog.Warning("the messaging answer is not a message list; ignored");
        return true;
    }
    // The queue is emptied by the fetch: one malformed message must not take the others with it.
    for (const auto& message : doc["messages"]) {
        if (!message.is_object() || !message.contains("data") || !message["data"].is_object()) {
            kLog.Warning("a push message without data was skipped");
            continue;
        }
        MessageData data;
        // Values that are not strings are dropped: {"a": "x", "n": 3} delivers only "a".
        for (const auto& [key, value] : message["data"].items())
            if (value.is_string()) data[key] = value.get<std::string>();
        Deliver(std::move(data));
    }
    return true;
}

// Polling ends before the base class clears the queued answers, otherwise a late fetch could queue
// a message again. The token file stays.
void Messaging::Reset() {
    StopPolling();
    SdkStandIn::Reset();
    std::lock_guard lock(handlersMutex_);
    tokenHandlers_.clear();
    messageHandlers_.clear();
    std::lock_guard tokenLock(tokenMutex_);
    token_.clear();
}

}  // namespace platform::sdk
