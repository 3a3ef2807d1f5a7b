/*
 * Runs the network resolver against a loopback back end, with a clock that the tests set and
 * advance. Each test resolves one key, perhaps several times, then checks what the store holds and
 * how many requests reached the server. The request count is what tells a value served from the
 * store from one fetched again. The clock is global state, so TearDown has to release it.
 */
#include <gtest/gtest.h>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"
#include "engine/core/WallClock.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "foundation/remoteconfig/RemoteConfigResolver.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpTestServer.h"

namespace {

using engine::WallClock;
using engine::io::File;
using namespace Orvix::Kit::RemoteConfigKit;
using namespace std::chrono_literals;

// Adds nothing of its own; the tests just need a behaviour on which to start the routine.
struct Host : engine::Behaviour {};

class RemoteConfigResolverTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};  // loopback only: the host network does not matter
    std::string data = folders.root().string() + "/backend";
    std::unique_ptr<backend::Backend> server;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    std::unique_ptr<RemoteConfigStorageFile> storage;
    std::unique_ptr<RemoteConfigResolverNetwork> resolver;
    Host* host = nullptr;

    void SetUp() override {
        // A fixed start makes the ages exact: they grow by what a test advances and not by its
        // running time.
        WallClock::Set(WallClock::TimePoint(std::chrono::seconds(1'800'000'000)));
        File::WriteAtomic(data + "/remote-config.json", std::string_view(R"({"catalog_file_id": "cat-2"})"));
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {}, true});
        storage = std::make_unique<RemoteConfigStorageFile>("v1");
        // The last two arguments are the timeout, 15, and the cache duration, 6 hours, which the
        // ages of 5 and 7 hours in the tests fall on either side of.
        resolver = std::make_unique<RemoteConfigResolverNetwork>(
            &device, storage.get(), server->BaseUrl() + "/remote-config", "token", "iid", 15, 6);
        host = engine::GameObject::Create("host")->AddComponent<Host>();
    }
    void TearDown() override { WallClock::Set(std::nullopt); }

    // Runs one resolution to its end, with "fallback" as the default. The routine returns no
    // value, so callers read the store afterwards.
    void Resolve(ConfigValidator validator = nullptr) {
        auto handle =
            host->StartRoutine(resolver->ResolveConfig("catalog_file_id", "fallback", std::move(validator)));
        ASSERT_TRUE(PumpUntil([&] { return !handle.IsRunning(); }));
    }
    std::size_t Asked() { return server->server().RequestCount("/remote-config"); }
};

TEST_F(RemoteConfigResolverTest, ServesFromTheStoreWhileFresh) {
    Resolve();
    auto v = resolver->GetResolvedValue("catalog_file_id");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value, "cat-2");
    EXPECT_FALSE(v->local);
    EXPECT_EQ(server->server().Requests()[0].body,
              R"({"installation_id":"iid","remote_key":"catalog_file_id"})");

    WallClock::Advance(5h);
    Resolve();
    EXPECT_EQ(Asked(), 1u) << "5 hours old: served from the store";
    // The resolve at 5 hours sent nothing and left the update date alone, so these 2 hours bring
    // the age to 7, past the limit of 6.
    WallClock::Advance(2h);
    Resolve();
    EXPECT_EQ(Asked(), 2u) << "7 hours old: asked again";
}

TEST_F(RemoteConfigResolverTest, DefaultsAndUnreadableDatesAreAskedAgain) {
    // The back end answers "cat-2", which this validator refuses, so the default is stored and
    // marked local.
    Resolve([](const std::string& value) { return value == "something else"; });
    auto refused = resolver->GetResolvedValue("catalog_file_id");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value, "fallback");
    EXPECT_TRUE(refused->local);
    EXPECT_EQ(refused->updateDate, WallClock::ToLocalIso8601(WallClock::Now()));
    // No time has passed since the last resolve, so the local mark alone causes the second
    // request.
    Resolve();
    EXPECT_EQ(Asked(), 2u) << "a local default is always asked again";

    // Placed in the store directly with local false, which leaves the unreadable date as the one
    // reason to ask again.
    storage->SaveValue({"catalog_file_id", "cat-2", "25/12/2026 10:00", false});
    Resolve();
    EXPECT_EQ(Asked(), 3u) << "a date that does not read back counts as expired";

    platform::http::testing::RouteFaultSwitch faults(server->server());
    faults.SetFaults("POST", "/remote-config", {.status = 503});
    // The resolve before this stored a fresh "cat-2"; without the 7 hours it would be served and
    // the 503 never met.
    WallClock::Advance(7h);
    Resolve();
    // The failed request replaces the expired "cat-2" with the default instead of keeping the old
    // value.
    EXPECT_EQ(resolver->GetResolvedValue("catalog_file_id")->value, "fallback");
    EXPECT_TRUE(resolver->GetResolvedValue("catalog_file_id")->local);
}

}  // namespace
