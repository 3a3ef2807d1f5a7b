#pragma once
// The push-messaging SDK stand-in: this installation's push token and the messages sent to it.
//
// Messages come from the local back end, which queues what is posted for a token
// ("POST <messaging url>/send"); once connected, the stand-in fetches its queue
// ("POST <messaging url>/receive") every poll interval from a thread of its own. Like the real
// SDK, it calls the token and message handlers from its own thread: receivers that touch
// main-thread services post to the main thread first. The token is never recorded or logged.
// As the real SDK, it keeps one token per installation: made at the first use and kept in the
// persistent data folder ("messaging-token"), so every launch hears the same one.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/SdkStandIn.h"
#include "platform/sdk/SdkUpload.h"

namespace platform::sdk {

using MessageData = std::map<std::string, std::string>;

class Messaging final : public SdkStandIn {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const MessageData& data)>;

    static Messaging& Shared();
    Messaging();
    ~Messaging() override;

    // A new token handler hears the current token soon after subscribing.
    int SubscribeTokenReceived(TokenHandler handler);
    void UnsubscribeTokenReceived(int id);
    int SubscribeMessageReceived(MessageHandler handler);
    void UnsubscribeMessageReceived(int id);

    // Starts fetching the messages queued for the token at "<messagingUrl>/receive"; an empty
    // URL stops. A fetch that fails is logged once and tried again at the next interval.
    void Connect(const std::string& messagingUrl, double pollSeconds = 1.0);
    std::string Token();

    // Test and tool side: a new token delivered to every token handler, a message delivered to
    // every message handler.
    void InjectToken(std::string token);
    void InjectMessage(MessageData data);

    // Stops fetching and forgets the handlers and the token in memory: the next use reads the
    // token of the data folder of the moment.
    void Reset() override;

private:
    std::string InstallationToken();
    void DeliverToken();
    void Deliver(MessageData data);
    void StopPolling();
    void Poll(std::string url, double pollSeconds);
    bool FetchOnce(const std::string& url);

    mutable std::mutex handlersMutex_;
    int lastId_ = 0;
    std::mutex tokenMutex_;  // the token and its file
    std::string token_;
    std::vector<std::pair<int, TokenHandler>> tokenHandlers_;
    std::vector<std::pair<int, MessageHandler>> messageHandlers_;

    std::mutex pollMutex_;
    std::condition_variable pollWake_;
    bool stopPolling_ = false;
    // Cuts the fetch in flight short: a peer that answers slowly never holds the poller (and
    // the process quitting) back.
    FetchStop stopFetch_;
    std::thread poller_;
};

}  // namespace platform::sdk
