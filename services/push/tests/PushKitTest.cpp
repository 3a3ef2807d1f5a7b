/*
 * Drives the push kit from two sides and compares what its subscribers hear, recorded as text
 * lines in one vector. The first test hands payloads straight to HandlePush, so parsing and event
 * order show without any frames. The second goes through the SDK's messaging object, where tokens
 * and messages reach subscribers only once the test pumps frames, and checks the thread, bad input
 * and Dispose. The last covers missing subscribers and the editor's kit.
 */
#include "services/push/PushKit.h"

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"

namespace {

using namespace Orvix::Kit::PushKit;
using platform::sdk::MessageData;

class PushKitTest : public engine::testing::EngineTest {
protected:
    platform::sdk::Messaging messaging;
    // Declared after messaging because its initializer uses it: members are built in declaration
    // order and destroyed in reverse, so messaging outlives the kit. A pointer lets a test destroy
    // the kit halfway through.
    std::unique_ptr<PushKitManagerDevice> kit = std::make_unique<PushKitManagerDevice>(messaging);
    std::vector<std::string> raised;  // "event <type> <value>", "app <name>", "dynamic <name>", "token <t>"

    // Takes the interface so that the device kit and the editor kit feed the same recorder. All
    // four events go into one vector, which makes their order relative to each other part of what
    // is compared.
    void Subscribe(IPushKit& k) {
        k.SendEvent.Subscribe([this](const PushEvent& e) {
            raised.push_back("event " + e.EventType + " " + e.Value.ToJson());
        });
        k.PushOpenAppScreen.Subscribe([this](const std::string& n) { raised.push_back("app " + n); });
        k.PushOpenDynamicScreen.Subscribe([this](const std::string& n) { raised.push_back("dynamic " + n); });
        k.OnTokenReceived.Subscribe([this](const std::string& t) { raised.push_back("token " + t); });
    }
};

// Left without its closing brace on purpose: Content() appends the optional screen fields and then
// closes the object. The fields passed in must therefore start with a comma, and Content("") gives
// a complete payload with no screen.
const char* kComplete =
    R"({"push_campaign_id":"c1","push_postback_id":"p1","push_type":"promo","push_reason":"r")";

std::string Content(const std::string& screens) {
    return std::string(kComplete) + screens + "}";
}

TEST_F(PushKitTest, PayloadsGiveTheirEventAndScreen) {
    Subscribe(*kit);
    // The event's JSON is compared as text, so the order of its fields matters, and a field
    // without a value must appear as null rather than be left out.
    const std::string open =
        R"(event notification_push_open {"push_campaign_id":"c1","push_postback_id":"p1","push_type":"promo","push_reason":"r","error_message":null})";
    // An error event carries null for all four push fields, even when the payload had some of
    // them. In the case with campaign and type missing, the postback id "p1" was sent and is still
    // reported as null.
    const std::string errorPrefix =
        R"(event notification_push_open_error {"push_campaign_id":null,"push_postback_id":null,"push_type":null,"push_reason":null,"error_message":)";
    struct Case {
        const char* name;
        MessageData message;
        std::vector<std::string> expected;
    };
    // Complete content does not help when the version is absent or "1.5": the error names the
    // version alone. Absent and null fields get the same wording, in the order reason, campaign,
    // type. A silent ping raises nothing, although it names a screen. With both screens the app
    // screen wins, and an empty screen name leaves just the open event.
    const Case cases[] = {
        {"no version, a screen named",
         {{"orvix_push_content",
           Content(R"(,"notification_open_dynamic_screen_content":{"dynamic_screen_name":"Offer"})")}},
         {errorPrefix + R"("Could not find or parse 'orvix_push_version'.\n"})"}},
        {"version not an integer",
         {{"orvix_push_version", "1.5"}, {"orvix_push_content", Content("")}},
         {errorPrefix + R"("Could not find or parse 'orvix_push_version'.\n"})"}},
        {"no content",
         {{"orvix_push_version", "1"}},
         {errorPrefix + R"("Could not find 'orvix_push_content'. "})"}},
        {"campaign and type missing, reason null",
         {{"orvix_push_version", "1"},
          {"orvix_push_content", R"({"push_postback_id":"p1","push_reason":null})"}},
         {errorPrefix +
          R"("push_reason was null or empty. push_campagn_id was null or empty. push_type was null or empty. "})"}},
        {"silent ping",
         {{"orvix_push_version", "1"},
          {"orvix_push_content",
           R"({"push_campaign_id":"c","push_postback_id":"p","push_type":"silent_ping","push_reason":"r",)"
           R"("notification_open_app_screen_content":{"app_screen_name":"Settings"}})"}},
         {}},
        {"both screens: only the app screen",
         {{"orvix_push_version", "2"},
          {"orvix_push_content",
           Content(R"(,"notification_open_app_screen_content":{"app_screen_name":"Settings"},)"
                   R"("notification_open_dynamic_screen_content":{"dynamic_screen_name":"Offer"})")}},
         {open, "app Settings"}},
        {"dynamic screen",
         {{"orvix_push_version", "1"},
          {"orvix_push_content",
           Content(R"(,"notification_open_dynamic_screen_content":{"dynamic_screen_name":"Offer"})")}},
         {open, "dynamic Offer"}},
        {"empty screen names count as none",
         {{"orvix_push_version", "1"},
          {"orvix_push_content",
           Content(R"(,"notification_open_app_screen_content":{"app_screen_name":""})")}},
         {open}},
        {"no screen", {{"orvix_push_version", "1"}, {"orvix_push_content", Content("")}}, {open}},
    };
    for (const auto& c : cases) {
        // The whole vector is compared, so leftovers from the previous case would fail this one.
        // No frame is pumped before the comparison: HandlePush has to raise its events before it
        // returns.
        raised.clear();
        kit->HandlePush(PushKitManagerDevice::DeserializePushMessage(c.message));
        EXPECT_EQ(raised, c.expected) << c.name;
    }
    // The log is not cleared between cases, so these checks cover the whole table. The last one
    // shows that naming both screens is logged as an error although the push is still handled.
    EXPECT_TRUE(log.ContainsError("Could not find 'orvix_push_version' in message."));
    EXPECT_TRUE(log.ContainsError("'orvix_push_version' is not an integer : 1.5"));
    EXPECT_TRUE(log.ContainsError("Could not find 'orvix_push_content' in message."));
    EXPECT_TRUE(log.ContainsError("Push received contains both OpenAppScreen and OpenDynamicScreen."));
}

TEST_F(PushKitTest, TheSdkThreadsTokenAndMessagesAreRaisedOnTheMainThread) {
    Subscribe(*kit);
    kit->Initialize();
    const auto mainThread = std::this_thread::get_id();
    std::thread::id raisedOn;
    kit->PushOpenDynamicScreen.Subscribe([&](const std::string&) { raisedOn = std::this_thread::get_id(); });
    // The token arrives by itself after Initialize, but not within that call, so frames are pumped
    // until it is recorded. It takes index 0, which the later counts build on.
    ASSERT_TRUE(PumpUntil([&] { return !raised.empty(); }));
    EXPECT_EQ(raised[0], "token " + messaging.Token());

    // One body that is not JSON and one whose push_type is a number go ahead of a good message.
    // Both must be dropped with one logged error each, without stopping the message behind them.
    messaging.InjectMessage({{"orvix_push_version", "1"}, {"orvix_push_content", "{not json"}});
    messaging.InjectMessage({{"orvix_push_version", "1"}, {"orvix_push_content", R"({"push_type":7})"}});
    messaging.InjectMessage(
        {{"orvix_push_version", "1"},
         {"orvix_push_content",
          Content(R"(,"notification_open_dynamic_screen_content":{"dynamic_screen_name":"Offer"})")}});
    // Three entries are the token, the open event and the dynamic screen. Had a bad message raised
    // an error event, index 2 would hold something else.
    ASSERT_TRUE(PumpUntil([&] { return raised.size() == 3; }));
    EXPECT_EQ(raised[2], "dynamic Offer") << "the two bad messages raised nothing";
    EXPECT_EQ(raisedOn, mainThread);
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(log.ContainsError("push message dropped"));

    // The message comes after Dispose but while the kit still exists, and frames run both before
    // and after its destruction, so a late delivery in either stage would raise the count above 3.
    kit->Dispose();
    messaging.InjectMessage({{"orvix_push_version", "1"}, {"orvix_push_content", Content("")}});
    Frames(20);
    kit.reset();
    Frames(5);
    EXPECT_EQ(raised.size(), 3u) << "nothing after Dispose";
}

TEST_F(PushKitTest, InitializeNamesEachEventWithoutSubscriberInOrderAndTheEditorKitRaisesNothing) {
    // Only SendEvent gets a handler, so exactly the other three events are named. The handler
    // records nothing, which keeps raised free for the editor kit below.
    kit->SendEvent.Subscribe([](const PushEvent&) {});
    kit->Initialize();
    EXPECT_EQ(
        log.Errors(),
        (std::vector<std::string>{
            "PushKitManager - OnTokenReceived has not been subscribed to. This should be done before calling "
            "Initialize().",
            "PushKitManager - PushOpenAppScreen has not been subscribed to. This should be done before "
            "calling "
            "Initialize().",
            "PushKitManager - PushOpenDynamicScreen has not been subscribed to. This should be done before "
            "calling Initialize()."}));

    // The module is a temporary that is gone after this statement, so the manager it returns has
    // to be usable without it.
    auto editor = PushKitModule(true).GetPushKitManager();
    Subscribe(*editor);
    editor->Initialize();
    messaging.InjectToken("t2");
    Frames(20);
    EXPECT_TRUE(raised.empty());
}

}  // namespace
