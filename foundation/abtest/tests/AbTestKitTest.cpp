/*
 * Runs the resolver and its file storage against a real back end on a local HTTP server. SetUp
 * writes the test table, starts the server and wires storage and resolver to it; Resolve then runs
 * one resolution to its end on a host object. The first tests check the request and the stored
 * result, on success and on failure. The last two open storages directly, on a file that is
 * damaged and on one that cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/abtest/AbTestResolver.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpTestServer.h"

namespace {

using engine::io::File;
using namespace Orvix::Kit::AbtestKit;
using platform::http::testing::Reply;

// Has no behaviour of its own; StartRoutine needs a behaviour to run the resolver's coroutine on.
struct Host : engine::Behaviour {};

class AbTestKitTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};  // loopback only: the host network does not matter
    std::string data = folders.root().string() + "/backend";
    std::unique_ptr<backend::Backend> server;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    std::unique_ptr<AbTestStorageFile> storage;
    // Declared after device and storage because it holds raw pointers to both: members are
    // destroyed in reverse order, so the resolver goes first.
    std::unique_ptr<AbTestResolverNetwork> resolver;
    Host* host = nullptr;

    void SetUp() override {
        // Gives the test NewFtue the variation B. The file is in place before the back end is
        // created on this folder.
        File::WriteAtomic(data + "/abtest.json", std::string_view(R"({"NewFtue": "B"})"));
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {"token"}, true});
        storage = std::make_unique<AbTestStorageFile>("_v2");
        // The app key "token" is the one given to the back end above, and "iid-1" is the
        // installation id expected in the request body.
        resolver = std::make_unique<AbTestResolverNetwork>(&device, storage.get(), server->BaseUrl() + "/v1",
                                                           "token", "iid-1", 15);
        host = engine::GameObject::Create("host")->AddComponent<Host>();
    }
    // Starts the routine and pumps the engine until it has finished, so the caller can check the
    // stored value straight after. On a timeout the ASSERT leaves only this helper, and the test
    // goes on.
    void Resolve(const std::string& key, VariationValidator validator = nullptr) {
        auto handle = host->StartRoutine(resolver->ResolveValue(key, "default", std::move(validator)));
        ASSERT_TRUE(PumpUntil([&] { return !handle.IsRunning(); }));
    }
};

TEST_F(AbTestKitTest, ResolvesOnceAndSendsTheExpectedRequest) {
    // Before the first resolution the getter answers with "control", yet the list of stored values
    // is empty: asking does not store anything.
    EXPECT_EQ(resolver->GetResolvedValue("NewFtue"), (AbTestValue{"NewFtue", "control", true}));
    EXPECT_TRUE(resolver->GetAllResolvedValues().empty());
    Resolve("NewFtue");
    EXPECT_EQ(resolver->GetResolvedValue("NewFtue"), (AbTestValue{"NewFtue", "B", false}));
    auto sent = server->server().Requests();
    ASSERT_EQ(sent.size(), 1u);
    // Compared as text, so the order of the members counts too.
    EXPECT_EQ(sent[0].body, R"({"installation_id":"iid-1","abtest_key":"NewFtue"})");
    EXPECT_EQ(sent[0].Header("X-Device-Type"), "android");
    EXPECT_EQ(sent[0].Header("X-App-Key"), "token");
    EXPECT_FALSE(sent[0].Header("Content-Type")) << "no content type is added";

    Resolve("NewFtue");
    EXPECT_EQ(server->server().RequestCount(), 1u) << "a stored value is never asked again";
    // A second storage on the same path sees the value only if it has reached the file, not just
    // the first storage's memory.
    AbTestStorageFile reread("_v2");
    EXPECT_EQ(reread.GetSavedValue("NewFtue"), (AbTestValue{"NewFtue", "B", false}));
}

TEST_F(AbTestKitTest, EveryFailureStoresTheDefaultAsLocal) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        VariationValidator validator;
    };
    platform::http::testing::RouteFaultSwitch faults(server->server());
    const Case cases[] = {
        {"unknown test (HTTP error)", [] {}, nullptr},
        {"dropped connection", [&] { faults.SetFaults("POST", "/v1", {.dropConnection = true}); }, nullptr},
        {"success without a variation",
         [&] {
             server->server().Route("POST", "/v1", Reply{200, "not json", "text/plain", {}});
         },
         nullptr},
        {"variation refused", [] {}, [](const std::string& v) { return v == "A"; }},
    };
    for (const auto& c : cases) {
        c.arrange();
        // The case with a validator asks for NewFtue, which the table holds; the others ask for
        // Missing, which it does not.
        const std::string key = c.validator ? "NewFtue" : "Missing";
        // The cases share keys, and a default stored by the case before would end the next
        // resolution without a request.
        resolver->DeleteResolvedKey(key);
        Resolve(key, c.validator);
        EXPECT_EQ(resolver->GetResolvedValue(key), (AbTestValue{key, "default", true})) << c.name;
        // Lifts the dropped connection so that it does not carry over into the next case.
        faults.ClearFaults();
    }
}

// A damaged file is reported once: set aside for inspection, and the store starts empty.
TEST_F(AbTestKitTest, DamagedStateFileIsSetAsideReportedOnceAndReplaced) {
    const std::string path = AbTestStorageFile::AbTestStorageDataPath() + "_v2";
    for (std::string damaged :
         {std::string(), std::string("\x00\x01\x00\x00", 4), std::string(300, '\xff')}) {
        // Clears the log and the earlier set-aside copy, so the count and the copy checked below
        // belong to this round.
        log.Clear();
        File::Delete(path + ".damaged");
        File::WriteAtomic(path, damaged);
        AbTestStorageFile broken("_v2");
        EXPECT_TRUE(broken.GetAllSavedValues().empty());
        // The second opening finds the damaged file already moved away, so it starts empty too but
        // adds no error, and the count stays at 1.
        EXPECT_TRUE(AbTestStorageFile("_v2").GetAllSavedValues().empty());
        ASSERT_EQ(log.Errors().size(), 1u) << "reported once";
        EXPECT_TRUE(log.ContainsError("damaged state file " + path));
        EXPECT_EQ(File::ReadAllText(path + ".damaged"), damaged);
        // Saving k before j shows that the order of first saving survives the file; sorted keys
        // would come back as j, k.
        broken.SaveValue({"k", "A", false});
        broken.SaveValue({"j", "B", true});
        AbTestStorageFile reread("_v2");
        EXPECT_EQ(reread.GetAllSavedValues(),
                  (std::vector<AbTestValue>{{"k", "A", false}, {"j", "B", true}}));
    }
}

// A read that fails says nothing of what is stored: the file stays, and the run's values are kept
// in memory.
TEST_F(AbTestKitTest, AStateFileThatCannotBeReadIsLeftAsItIs) {
    const std::string path = AbTestStorageFile::AbTestStorageDataPath() + "_v3";
    // The link needs its folder, which no save has had to create in this test.
    std::filesystem::create_directories(folders.data());
    // Reading /proc/self/mem from its start fails with an I/O error, even for root.
    std::filesystem::create_symlink("/proc/self/mem", path);
    AbTestStorageFile unreadable("_v3");
    EXPECT_TRUE(log.ContainsError("cannot read the state file " + path));
    unreadable.SaveValue({"k", "A", false});
    // Deleting succeeds although k was never written to the file, because the value is held in
    // memory.
    EXPECT_TRUE(unreadable.DeleteValue("k"));
    unreadable.SaveValue({"j", "B", true});
    EXPECT_EQ(unreadable.GetAllSavedValues(), (std::vector<AbTestValue>{{"j", "B", true}}));
    // Two saves and a delete have run by now; had one of them written to the path, a regular file
    // could have taken the link's place.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(File::Exists(path + ".damaged"));
}

}  // namespace
