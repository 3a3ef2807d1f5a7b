// A push message goes from the messaging SDK to the push kit on the main thread, whatever it
// holds: a content that is not the payload's JSON is dropped with nothing raised; one that lacks
// the version or a field raises the open error alone; a complete one raises the open event with
// the payload's own fields and at most one screen; a silent ping raises nothing. Nothing throws
// past the kit.
//
// The input is one flag byte (1: the version is there, 2: the content is there), then the
// version's text up to a line feed, then the content's text.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "engine/testing/fuzz/FuzzScratch.h"
#include "platform/sdk/Messaging.h"
#include "services/push/PushKit.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace Orvix::Kit::PushKit;

struct Raised {
    std::vector<PushEvent> events;
    std::vector<std::string> screens;
};

// One engine, messaging stand-in and kit for the whole run; the engine's folders in a scratch
// folder removed at exit.
struct Host {
    fs::path work;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<platform::sdk::Messaging> messaging;
    std::unique_ptr<PushKitManagerDevice> kit;
    Raised raised;

    Host() {
        engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb);
        // A main-thread action that throws is only logged: here it is a fault.
        engine::Log::AddSink([](const engine::LogEntry& entry) {
            ORVIX_FUZZ_CHECK(!entry.message.starts_with("main-thread action:"),
                             "the push kit threw past its main-thread action");
        });
        work = engine::testing::FuzzScratch("push");
        engine::io::Paths::Override({work / "data", work / "cache", work / "config", {}});
        engine = std::make_unique<engine::Engine>();
        messaging = std::make_unique<platform::sdk::Messaging>();
        kit = std::make_unique<PushKitManagerDevice>(*messaging);
        kit->SendEvent.Subscribe([this](const PushEvent& e) { raised.events.push_back(e); });
        kit->PushOpenAppScreen.Subscribe(
            [this](const std::string& n) { raised.screens.push_back("app " + n); });
        kit->PushOpenDynamicScreen.Subscribe(
            [this](const std::string& n) { raised.screens.push_back("dynamic " + n); });
        bool tokenHeard = false;
        kit->OnTokenReceived.Subscribe([&tokenHeard](const std::string&) { tokenHeard = true; });
        kit->Initialize();
        // The token comes through the main thread too: once it is in, whatever the main thread
        // runs next is a message.
        while (!tokenHeard) {
            engine->mainThread().Drain();
            std::this_thread::yield();
        }
        kit->OnTokenReceived.Clear();
    }
    ~Host() {
        kit.reset();
        messaging.reset();
        engine.reset();
    }

    // Hands the message to the SDK and runs the main thread until the kit has taken it.
    Raised Deliver(const platform::sdk::MessageData& message) {
        raised = {};
        messaging->InjectMessage(message);
        while (engine->mainThread().Drain() == 0) std::this_thread::yield();
        return raised;
    }
};

Host& TheHost() {
    static Host* host = [] {
        auto* h = new Host();
        std::atexit([] { delete &TheHost(); });
        return h;
    }();
    return *host;
}

std::optional<std::string> Member(const json& content, const char* name) {
    auto it = content.find(name);
    if (it == content.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// False when a member that may be there is neither null nor text.
bool Typed(const json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() || it->is_null() || it->is_string();
}

bool Readable(const json& content) {
    if (!content.is_object()) return false;
    for (const char* name : {"push_campaign_id", "push_postback_id", "push_type", "push_reason"})
        if (!Typed(content, name)) return false;
    for (auto [screen, name] :
         {std::pair{"notification_open_app_screen_content", "app_screen_name"},
          std::pair{"notification_open_dynamic_screen_content", "dynamic_screen_name"}}) {
        auto it = content.find(screen);
        if (it != content.end() && it->is_object() && !Typed(*it, name)) return false;
    }
    return true;
}

void CheckValueText(const PushEventValue& value) {
    const auto doc = nlohmann::ordered_json::parse(value.ToJson(), nullptr, false);
    ORVIX_FUZZ_CHECK(doc.is_object() && doc.size() == 5, "an event value is not the five keys");
    ORVIX_FUZZ_CHECK(doc.begin().key() == "push_campaign_id", "an event value's keys are out of order");
}

void CheckAnswer(const platform::sdk::MessageData& message, const Raised& raised) {
    for (const PushEvent& e : raised.events) CheckValueText(e.Value);
    const auto version = message.find("orvix_push_version");
    const auto contentText = message.find("orvix_push_content");
    json content;
    if (contentText != message.end()) {
        content = json::parse(contentText->second, nullptr, false);
        if (!Readable(content)) {
            ORVIX_FUZZ_CHECK(raised.events.empty() && raised.screens.empty(),
                             "a content that is not the payload raised something");  // dropped
            return;
        }
    }
    int number = 0;
    bool versioned = version != message.end() && !version->second.empty();
    if (versioned) {
        const char* end = version->second.data() + version->second.size();
        const auto [stop, ec] = std::from_chars(version->second.data(), end, number);
        versioned = ec == std::errc() && stop == end;  // a number beyond an int is no version
    }
    bool complete = versioned && contentText != message.end();
    for (const char* name : {"push_campaign_id", "push_postback_id", "push_type", "push_reason"})
        complete = complete && Member(content, name).value_or("") != "";
    if (!complete) {
        ORVIX_FUZZ_CHECK(raised.events.size() == 1 && raised.screens.empty(),
                         "an incomplete push raised other than one open error");
        ORVIX_FUZZ_CHECK(raised.events[0].EventType == PushEvent::OpenError,
                         "an incomplete push raised the wrong event");
        ORVIX_FUZZ_CHECK(!raised.events[0].Value.error_message.value_or("").empty(),
                         "an open error without its message");
        return;
    }
    if (*Member(content, "push_type") == "silent_ping") {
        ORVIX_FUZZ_CHECK(raised.events.empty() && raised.screens.empty(), "a silent ping raised something");
        return;
    }
    ORVIX_FUZZ_CHECK(raised.events.size() == 1 && raised.events[0].EventType == PushEvent::Open,
                     "a complete push raised other than one open event");
    const PushEventValue& value = raised.events[0].Value;
    ORVIX_FUZZ_CHECK(value.push_campaign_id == Member(content, "push_campaign_id") &&
                         value.push_postback_id == Member(content, "push_postback_id") &&
                         value.push_type == Member(content, "push_type") &&
                         value.push_reason == Member(content, "push_reason") && !value.error_message,
                     "the open event does not carry the payload's fields");
    ORVIX_FUZZ_CHECK(raised.screens.size() <= 1, "a push opened more than one screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t line = rest.find('\n');
    platform::sdk::MessageData message;
    if (data[0] & 1) message["orvix_push_version"] = rest.substr(0, line);
    if (data[0] & 2) message["orvix_push_content"] = line == std::string::npos ? "" : rest.substr(line + 1);
    CheckAnswer(message, TheHost().Deliver(message));
    return 0;
}
