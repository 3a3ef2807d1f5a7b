#pragma once
// Test fixture (GoogleTest, header only): an engine on the manual clock beside a loopback
// server, with a bounded pump for real I/O.
#include <chrono>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/HttpTestServer.h"

namespace platform::http::testing {

class HttpEngineTest : public engine::testing::EngineTest {
protected:
    struct Host : engine::Behaviour {};

    HttpTestServer server{{.recordRequests = true}};

    // Runs frames, waiting on the sockets between them, until the condition holds or about
    // ten seconds have gone by.
    bool PumpUntil(const std::function<bool()>& condition, double secondsPerFrame = 1.0 / 60.0) {
        for (int i = 0; i < 2000 && !condition(); ++i) {
            HttpClient::Instance().WaitForActivity(std::chrono::milliseconds(5));
            Frame(secondsPerFrame);
        }
        return condition();
    }

    Host& MakeHost() { return *engine::GameObject::Create("host")->AddComponent<Host>(); }
};

}  // namespace platform::http::testing
