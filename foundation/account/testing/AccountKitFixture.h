#pragma once
// Test fixture (GoogleTest, header only): the account kit against the in-process back end, with
// a key store in memory. Every line logged during a test is checked at its end against the
// secrets the test registered (tokens, passwords, push ids) and those the kit came to hold.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/account/OrvixAccountManager.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/http/NetworkReachability.h"
#include "platform/sdk/Sdks.h"

namespace Orvix::Kit::AccountKit::testing {

class AccountKitFixture : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};
    std::unique_ptr<backend::Backend> server;
    BaseKit::Devices::testing::FakeDeviceManager device;
    BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    platform::os::MemoryKeyStore keys;
    std::unique_ptr<OrvixAccountManager> kit;
    std::set<std::string> secrets;

    void SetUp() override {
        platform::sdk::ResetAll();
        backend::BackendOptions options;
        options.dataDir = folders.root().string() + "/backend";
        options.recordRequests = true;
        server = std::make_unique<backend::Backend>(options);
        server->accounts().UseFastPasswordHashes(true);
        executor =
            engine::GameObject::Create("jobs")->AddComponent<BaseKit::Async::AsyncJobExecutorBehaviour>();
    }

    void TearDown() override {
        Remember();
        for (const auto& entry : log.Entries())
            for (const auto& secret : secrets)
                EXPECT_EQ(entry.message.find(secret), std::string::npos)
                    << "a secret in the log: " << entry.message;
        kit.reset();
        platform::sdk::ResetAll();
    }

    // Adds the tokens and password of the kit's current user to the secrets.
    void Remember() {
        if (!kit || !kit->User()) return;
        const OrvixUser& user = *kit->User();
        secrets.insert(user.token.AccessToken);
        secrets.insert(user.token.RefreshToken);
        if (auto* anonymous = dynamic_cast<const AnonymousUser*>(&user))
            secrets.insert(anonymous->anonymousPassword);
        secrets.erase("");
    }

    // A kit as the app builds it, against `base` (the back end's by default).
    void StartKit(std::string base = {}) {
        Remember();
        kit.reset();
        if (base.empty()) base = server->BaseUrl();
        kit = AccountKitModule::GetOrvixAccountManager(
            executor, &device, "android", "iid-1", "stompwell", "", false, BaseKit::LogLevel::Debug,
            AccountUrls{base + "/auth", base + "/api", "", ""}, &keys);
    }

    bool Ready() {
        return PumpUntil([&] { return kit->IsReady(); });
    }
};

}  // namespace Orvix::Kit::AccountKit::testing
