/*
 * Presses the event demo's real buttons and reads the events through the sender's onEventBuilt
 * hook, so the whole path from control to interceptors to JSON is covered without a network. The
 * one test goes in steps on a single scene: a fixed event, a custom event after adding an
 * interceptor, then the consent request.
 */
#include "foundation/demo/EventKitDemo.h"

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "platform/http/NetworkReachability.h"
#include "platform/sdk/Sdks.h"

namespace Orvix::Kit::EventKit::Demo {
namespace {

// Offline: the events are built with every interceptor and kept for later.
class EventKitDemoTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability offline{false};
    // The SDK state outlives a scene, so it is cleared after each test.
    void TearDown() override { platform::sdk::ResetAll(); }
};

TEST_F(EventKitDemoTest, EventsCarryTheDemoConfigsAndTheInterceptorsTypedIn) {
    EventGraph* graph = BuildEventKitDemoScene();
    EXPECT_TRUE(log.ContainsError(EventGraph::ScriptingSymbolError));
    auto* screen = graph->gameObject().GetComponent<EventDemoScreen>();
    ASSERT_NE(screen->eventSender, nullptr);
    std::vector<std::string> built;
    graph->eventSender()->onEventBuilt = [&](const Event& e) { built.push_back(e.ToJsonObject()); };

    screen->controls().sendTestEventButton->Press();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_NE(built[0].find("demo_test_event"), std::string::npos) << built[0];
    // Only the bare key is searched for: "configs" is JSON held as text, so its quotes are escaped
    // in the event's own JSON.
    EXPECT_NE(built[0].find("demoKey1"), std::string::npos) << built[0];
    EXPECT_NE(built[0].find("store_distribution"), std::string::npos) << built[0];

    // The handlers read the fields at the press, so the texts have to be set before it.
    screen->controls().interceptorKeyInput->SetText("tester");
    screen->controls().interceptorValueInput->SetText("ada");
    screen->controls().addInterceptorButton->Press();
    screen->controls().eventTypeInput->SetText("custom_type");
    screen->controls().eventValueInput->SetText("custom_value");
    screen->controls().sendCustomEventButton->Press();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_NE(built[1].find("custom_type"), std::string::npos) << built[1];
    EXPECT_NE(built[1].find("\"tester\":\"ada\""), std::string::npos) << built[1];

    screen->controls().trackingConsentButton->Press();
    // The consent answer may take some frames; its "Status : " prefix tells it from the "Waiting
    // User consent" shown at the press.
    Frames(3);
    EXPECT_NE(screen->controls().statusText->text().find("Status : "), std::string::npos)
        << screen->controls().statusText->text();
}

}  // namespace
}  // namespace Orvix::Kit::EventKit::Demo
