/*
 * Runs the service against a loopback back end and checks which screen package ends up in use,
 * cached and named in PlayerPrefs. A test first seeds the cache if it needs one, then calls Start,
 * which picks the cached or built-in package before a request is made, and then Init, which runs
 * the A/B test, variation and download requests. The page texts carry a tag ("builtin", "cached"
 * or "served"), so one string tells which package a page came from. The data folder and
 * PlayerPrefs outlive a destroyed service, and that is how a later launch is played out within one
 * test.
 */
#include "screens_kit/supply/DynamicViewSceneManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/io/File.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "foundation/account/AccountKitUtils.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpTestServer.h"
#include "screens_kit/supply/tests/PackageFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvix::Kit::DynamicView;
using namespace screens_testing;
using engine::io::File;
using engine::io::PlayerPrefs;
using platform::http::testing::RecordedRequest;
using platform::http::testing::Reply;
using platform::http::testing::RouteFaults;

// Paths() strips this prefix and Request() adds it, so the tests name a route by its last part,
// such as "abtest". The project in it has to match the one listed in screens.json and passed to
// InitDynamicView.
constexpr const char* kBase = "/screens/stompwell/v4/";

// Fixture with a real back end, a device with fixed answers and one service at a time. The members
// are initialised in the order written, after the base class has set up the folders they use.
class DynamicViewChainTest : public engine::testing::EngineTest {
protected:
    fs::path backendData = folders.root() / "backend";
    std::unique_ptr<backend::Backend> server;
    platform::http::ScopedReachability reachability{true};
    // The only package here with a "MyApps" page, so that page's presence also proves the download
    // was unpacked.
    Bytes served = SinglePackage({"onboarding", "MyApps"}, "served");
    // Not owned here: the component lives on its game object, and a test ends it by destroying
    // that object. The next Start overwrites the pointer.
    DynamicViewSceneManager* service = nullptr;

    // Can run more than once in a test: existing folders are accepted, the files are rewritten,
    // and a new server takes the old one's place, dropping its routes and recorded requests.
    void SetUp() override {
        fs::create_directories(backendData / "screens");
        // The ids "ab-2", "B" and "patch-b" come back in the expected request bodies, stored keys
        // and event columns, so a change here has to be made there too.
        std::ofstream(backendData / "screens" / "screens.json")
            << R"({"projects":["stompwell"],"abtest_id":"ab-2",)"
               R"("variations":[{"abtest_variation":"B","patch_id":"patch-b"}],"patches":{"patch-b":"b.zip"}})";
        std::ofstream(backendData / "screens" / "b.zip", std::ios::binary) << AsText(served);
        server =
            std::make_unique<backend::Backend>(backend::BackendOptions{backendData.string(), 0, {}, true},
                                               (folders.root() / "backend.sqlite3").string());
    }

    // Creates the service as a launch does. Whatever StoreCache writes has to be in place before
    // this call, because the tests expect the cached pages right after it. The timeout counts in
    // engine seconds, which pass only as frames are run.
    void Start(float timeout = 10) {
        SupplyDevice device;
        device.baseUrlTemplate = server->BaseUrl() + "/screens/{0}/";
        device.appVersion = "1.4.0";
        device.sdkInt = 33;
        device.locale = [] { return std::optional<std::string>("fr-FR"); };
        device.country = [] { return std::optional<std::string>("FR"); };
        device.advertisingId = [] { return std::string("ad-1"); };
        device.screenRatio = [] { return Orvix::Kit::BaseKit::ScreenRatio::ratio_16_9; };
        DynamicScreenInternalConfig config;
        // The fallback package goes in as base64 text and holds just "onboarding", tagged
        // "builtin".
        config.DefaultZip = Orvix::Kit::AccountKit::AccountKitUtils::EncoreToBase64(
            AsText(SinglePackage({"onboarding"}, "builtin")));
        config.RequestTimeout = timeout;
        service = engine::GameObject::Create("DynamicViewSceneManager")
                      ->AddComponent<DynamicViewSceneManager>(std::move(config), std::move(device));
    }

    // Outcome of one run of the chain. The callback writes to it by reference, so it has to stay
    // alive as long as the callback can still run.
    struct Completion {
        bool done = false;
        double took = 0;  // engine seconds from the start of the chain
    };
    // Starts the chain; `completion` hears of its end.
    void Begin(Completion& completion) {
        // Taken before the call, so that a completion raised inside InitDynamicView would still
        // measure from the true start.
        const double start = engine::Time::timeAsDouble();
        service->InitDynamicView("stompwell", "stompwell", "app-token", "install-1", [&completion, start] {
            EXPECT_FALSE(completion.done) << "completion runs once";
            completion.done = true;
            completion.took = engine::Time::timeAsDouble() - start;
        });
    }
    // Runs the chain; the engine time at completion, or nullopt when it never came.
    std::optional<double> Init(double frameSeconds = 0.002) {
        // With frameSeconds at 0 the engine clock stands still, so the request deadline cannot be
        // what ends the chain.
        Completion completion;
        Begin(completion);
        if (!PumpUntil([&] { return completion.done; }, 30.0, frameSeconds)) return std::nullopt;
        // A few more frames give a second completion the chance to show up and trip the check in
        // Begin while the local it writes to still exists.
        Frames(5, frameSeconds);
        return completion.took;
    }

    // Requests in the order the server recorded them, repeats included: a download tried twice
    // gives "download" two times, which is how the tests see retries.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& r : server->server().Requests())
            if (r.path.rfind(kBase, 0) == 0) paths.push_back(r.path.substr(std::string(kBase).size()));
        return paths;
    }
    // Returns the first request of that name. If there is none the test is marked as failed but
    // goes on with an empty record, so the later checks still report.
    const RecordedRequest Request(const std::string& name) const {
        for (const auto& r : server->server().Requests())
            if (r.path == kBase + name) return r;
        ADD_FAILURE() << "no request " << name;
        return {};
    }

    // Leaves what an earlier launch would have: three ids and the package file. "patch-old" and
    // "A" differ from the back end's "patch-b" and "B", so a check can tell kept values from
    // replaced ones.
    void StoreCache(const std::string& abtest, const Bytes& package) {
        PlayerPrefs::SetString(DynamicViewSceneManager::AbtestIdKey, abtest);
        PlayerPrefs::SetString(DynamicViewSceneManager::PatchIdKey, "patch-old");
        PlayerPrefs::SetString(DynamicViewSceneManager::VariationIdKey, "A");
        File::WriteAtomic(folders.data() + "/DynamicView.dat", package);
    }
    // An empty result is what the tests take as "no cached package".
    std::optional<Bytes> Cache() const { return File::ReadAllBytes(folders.data() + "/DynamicView.dat"); }
};

TEST_F(DynamicViewChainTest, FreshInstallResolvesDownloadsCachesAndUnpacks) {
    Start();
    // Nothing has been requested yet: the built-in package already serves pages, and its event
    // column carries empty ids.
    EXPECT_EQ(service->OnboardingConfig(), "builtin:onboarding");
    EXPECT_EQ(service->BuildEventColumn(),
              R"([{"patch_id":"","abtest_id":"","abtest_variation":"","version":"3"}])");

    using Headers = std::vector<std::pair<std::string, std::string>>;
    // The list is compared as a vector, so the order of the headers counts as well as their
    // values. The device name joins the platform with the ratio: ratio_16_9 gives "android_16_9".
    EXPECT_EQ(service->RequestHeaders("stompwell", "app-token", true),
              (Headers{{"content-type", "application/json"},
                       {"X-App-Id", "stompwell"},
                       {"X-App-Version", "1.4.0"},
                       {"X-App-Key", "app-token"},
                       {"X-Device-Type", "android"},
                       {"X-Os-Version", "33"},
                       {"X-Idfa", "ad-1"},
                       {"X-Device-Name", "android_16_9"},
                       {"X-Sdk-Version", "DynamicView-4.00.02"}}));

    ASSERT_TRUE(Init());
    // The order is forced by the data: the A/B answer gives the test id that the variation request
    // sends, and the variation answer gives the patch id that the download sends.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"abtest", "dynamic-screen", "download"}));
    const auto abtest = Request("abtest");
    EXPECT_FALSE(abtest.Header("X-App-Id")) << "the A/B request goes without the app id";
    for (const char* name : {"dynamic-screen", "download"}) {
        const auto r = Request(name);
        EXPECT_EQ(r.Header("content-type"), "application/json") << name;
        EXPECT_EQ(r.Header("X-App-Id"), "stompwell") << name;
        EXPECT_EQ(r.Header("X-App-Version"), "1.4.0") << name;
        EXPECT_EQ(r.Header("X-App-Key"), "app-token") << name;
        EXPECT_EQ(r.Header("X-Device-Type"), "android") << name;
        EXPECT_EQ(r.Header("X-Os-Version"), "33") << name;
        EXPECT_EQ(r.Header("X-Idfa"), "ad-1") << name;
        EXPECT_EQ(r.Header("X-Device-Name"), "android_16_9") << name;
        EXPECT_EQ(r.Header("X-Sdk-Version"), "DynamicView-4.00.02") << name;
    }
    // Bodies are compared as raw text, so key order and spacing matter. The locale goes out as the
    // device gave it, "fr-FR" with a hyphen.
    EXPECT_EQ(Request("dynamic-screen").body,
              R"({"abtest_id":"ab-2","installation_id":"install-1","device_language":"fr-FR"})");
    EXPECT_EQ(Request("download").body, R"({"patch_id":"patch-b"})");

    // The running service switches to the new package without a restart, and the cache holds the
    // exact bytes received.
    EXPECT_EQ(service->OnboardingConfig(), "served:onboarding");
    EXPECT_TRUE(service->CustomViewExists("MyApps"));
    EXPECT_EQ(Cache(), served);
    EXPECT_EQ(PlayerPrefs::GetString(DynamicViewSceneManager::AbtestIdKey), "ab-2");
    EXPECT_EQ(PlayerPrefs::GetString(DynamicViewSceneManager::PatchIdKey), "patch-b");
    EXPECT_EQ(PlayerPrefs::GetString(DynamicViewSceneManager::VariationIdKey), "B");
    EXPECT_EQ(service->BuildEventColumn(),
              R"([{"patch_id":"patch-b","abtest_id":"ab-2","abtest_variation":"B","version":"3"}])");
    EXPECT_EQ(service->installationID(), "install-1");
}

// The stored id equals the one the back end answers, so the chain ends after one request.
// "patch-old" stays even though the back end would offer "patch-b": the A/B test id alone decides
// here.
TEST_F(DynamicViewChainTest, CachedPackageOfTheSameAbTestStays) {
    StoreCache("ab-2", SinglePackage({"onboarding"}, "cached"));
    Start();
    EXPECT_EQ(service->OnboardingConfig(), "cached:onboarding");
    ASSERT_TRUE(Init());
    EXPECT_EQ(Paths(), std::vector<std::string>{"abtest"});
    EXPECT_EQ(service->OnboardingConfig(), "cached:onboarding");
    EXPECT_EQ(PlayerPrefs::GetString(DynamicViewSceneManager::PatchIdKey), "patch-old");
}

TEST_F(DynamicViewChainTest, DamagedCacheFallsBackToTheBuiltInPackage) {
    // The stored id matches the back end's, so a chain that trusted it would stop after "abtest"
    // and leave the user on the built-in package. Dropping the ids along with the file is what
    // makes the full fetch below happen.
    StoreCache("ab-2", ZipBytes({{"../escaped.json", "x"}, {"patch_manifest.json", "{}"}}));
    Start();
    EXPECT_EQ(service->OnboardingConfig(), "builtin:onboarding");
    EXPECT_TRUE(log.ContainsError("the cached screen package cannot be used"));
    // The "../" entry would have landed beside the folder it was unpacked into; this looks one
    // level above the data folder.
    EXPECT_FALSE(fs::exists(fs::path(folders.data()).parent_path() / "escaped.json"));
    EXPECT_FALSE(Cache()) << "set aside";
    EXPECT_FALSE(PlayerPrefs::HasKey(DynamicViewSceneManager::PatchIdKey))
        << "no ids for the built-in package";
    EXPECT_EQ(service->BuildEventColumn(),
              R"([{"patch_id":"","abtest_id":"","abtest_variation":"","version":"3"}])");
    ASSERT_TRUE(Init());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"abtest", "dynamic-screen", "download"})) << "fetched again";
    EXPECT_EQ(Cache(), served);
}

// A page of the cached package is on trial from its building until it has been shown: a start
// that ended in between (a crash, a freeze the user ended) has the next one set the package aside
// and fetch it again, though the A/B test is the same.
TEST_F(DynamicViewChainTest, PackageWhosePageAStartNeverGotToShowIsSetAsideAndFetchedAgain) {
    const Bytes cached = SinglePackage({"onboarding"}, "cached");
    StoreCache("ab-2", cached);
    Start();
    ASSERT_TRUE(service->cachedPackageInUse());
    // Trials are counted, not just flagged: two begins and one end leave 1, and the second end
    // removes the key altogether.
    service->BeginPageTrial();
    service->BeginPageTrial();
    service->EndPageTrial();
    EXPECT_EQ(PlayerPrefs::GetInt(DynamicViewSceneManager::OnTrialKey, 0), 1) << "one page still on trial";
    service->EndPageTrial();
    EXPECT_FALSE(PlayerPrefs::HasKey(DynamicViewSceneManager::OnTrialKey));
    // Stands for the end of a launch. The trial key is gone by now, so the next Start has no
    // reason to doubt the package.
    engine::GameObject::Destroy(&service->gameObject());
    Frame();

    Start();
    EXPECT_EQ(service->OnboardingConfig(), "cached:onboarding") << "a confirmed package stays";
    // Begun and never ended, so the key is still stored when the next Start looks, which is the
    // trace a crash would leave.
    service->BeginPageTrial();
    engine::GameObject::Destroy(&service->gameObject());  // the run ends there
    Frame();

    Start();
    // The decision falls in Start itself, before a request is made, so the suspect page is not
    // built a second time.
    EXPECT_EQ(service->OnboardingConfig(), "builtin:onboarding");
    EXPECT_FALSE(service->cachedPackageInUse());
    EXPECT_FALSE(Cache());
    EXPECT_EQ(File::ReadAllBytes(folders.data() + "/DynamicView.dat.refused"), cached) << "kept aside";
    EXPECT_TRUE(log.ContainsError("the cached screen package is set aside"));
    ASSERT_TRUE(Init());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"abtest", "dynamic-screen", "download"}));
    EXPECT_EQ(service->OnboardingConfig(), "served:onboarding");
    // The same test id as before is stored again: the refetch came from the set-aside package, not
    // from a new A/B test.
    EXPECT_EQ(PlayerPrefs::GetString(DynamicViewSceneManager::AbtestIdKey), "ab-2");
    EXPECT_FALSE(PlayerPrefs::HasKey(DynamicViewSceneManager::OnTrialKey))
        << "the new package starts untried";
}

// After a new A/B test id, the stored patch belongs to the old test: when the variation request
// fails nothing is downloaded or stored, and the next start asks again.
TEST_F(DynamicViewChainTest, FailedVariationForANewAbTestStoresNothing) {
    StoreCache("ab-1", SinglePackage({"onboarding"}, "cached"));
    platform::http::testing::RouteFaultSwitch faults(server->server());
    faults.SetFaults("POST", std::string(kBase) + "dynamic-screen", {.status = 500});
    // The download route is given a good answer on purpose: if the service asked for it, the
    // package would change and the checks below would show it.
    server->server().Route("POST", std::string(kBase) + "download",
                           Reply{200, AsText(served), "application/zip", {}});
    Start();
    ASSERT_TRUE(Init());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"abtest", "dynamic-screen", "dynamic-screen"}));
    EXPECT_EQ(service->OnboardingConfig(), "cached:onboarding");
    EXPECT_EQ(PlayerPrefs::GetString(DynamicViewSceneManager::AbtestIdKey), "ab-1");
    EXPECT_EQ(PlayerPrefs::GetString(DynamicViewSceneManager::PatchIdKey), "patch-old");
    // Events already report the new test id, with patch and variation empty, while PlayerPrefs
    // keep "ab-1". The old stored id is what makes the next launch see a new test and ask again.
    EXPECT_EQ(service->BuildEventColumn(),
              R"([{"patch_id":"","abtest_id":"ab-2","abtest_variation":"","version":"3"}])");
}

// Counterpart to the test where the id stays the same: only the stored id differs, "ab-1" against
// "ab-2", and that leads to the full chain and a replaced cache.
TEST_F(DynamicViewChainTest, NewAbTestReplacesTheCachedPackage) {
    StoreCache("ab-1", SinglePackage({"onboarding"}, "cached"));
    Start();
    ASSERT_TRUE(Init());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"abtest", "dynamic-screen", "download"}));
    EXPECT_EQ(service->OnboardingConfig(), "served:onboarding");
    EXPECT_EQ(Cache(), served);
    EXPECT_EQ(PlayerPrefs::GetString(DynamicViewSceneManager::PatchIdKey), "patch-b");
}

TEST_F(DynamicViewChainTest, FirstFailedTryIsFollowedByASecond) {
    std::atomic<int> calls = 0;
    server->server().Route("POST", std::string(kBase) + "download", [&](const RecordedRequest&) {
        // The first call counts to 1 and gets the 503, the second gets the package. The total of
        // exactly 2 also shows that no further try follows a success.
        return ++calls == 1 ? Reply{503, "busy", "text/plain", {}}
                            : Reply{200, AsText(served), "application/zip", {}};
    });
    Start();
    ASSERT_TRUE(Init());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(service->OnboardingConfig(), "served:onboarding");
    EXPECT_EQ(Cache(), served);
}

// A back end that fails, stalls or answers garbage leaves the built-in package in use and stores
// nothing; the launch goes on by the deadline at the latest, at once when an answer is unusable.
// The deadline runs on engine time, which the test holds still while the loopback requests are
// under way, so how fast the build serves them never decides which way a case ends.
TEST_F(DynamicViewChainTest, FailuresKeepTheBuiltInPackage) {
    // The case lambdas capture these by reference, so they have to stay in scope until the loop is
    // done.
    const std::string abtest = std::string(kBase) + "abtest",
                      variation = std::string(kBase) + "dynamic-screen",
                      download = std::string(kBase) + "download";
    // One way for the back end to fail: setUp arranges it on a fresh server, and paths lists the
    // requests the service is expected to make before it gives up.
    struct Case {
        const char* what;
        std::function<void(platform::http::server::HttpServer&, platform::http::testing::RouteFaultSwitch&)>
            setUp;
        std::vector<std::string> paths;
        bool atOnce;  // ends without the deadline, else once the deadline passes
        bool reachable = true;
    };
    // A failed download is tried once more. That covers a package that arrives whole but cannot be
    // unpacked, as well as an error status or a broken transfer.
    const std::vector<std::string> twoDownloads{"abtest", "dynamic-screen", "download", "download"};
    const Case cases[] = {
        {"A/B test 500",
         [&](auto&, auto& f) { f.SetFaults("GET", abtest, {.status = 500}); },
         {"abtest", "abtest"},
         true},
        {"no network", [](auto&, auto&) {}, {"abtest", "abtest"}, true, false},
        {"A/B answer not JSON",
         [&](auto& s, auto&) {
             // The status is 200 but the body is unusable, and this is not retried: one "abtest"
             // request and the chain ends. A 500 on the same route gives two.
             s.Route("GET", abtest, Reply{200, "<html>", "text/plain", {}});
         },
         {"abtest"},
         true},
        {"variation without patch",
         [&](auto& s, auto&) {
             // Without a patch id there is nothing to ask for, so no download request follows.
             s.Route("POST", variation, Reply{200, R"({"abtest_variation":"B"})", "text/plain", {}});
         },
         {"abtest", "dynamic-screen"},
         true},
        {"download 500", [&](auto&, auto& f) { f.SetFaults("POST", download, {.status = 500}); },
         twoDownloads, true},
        {"download truncated", [&](auto&, auto& f) { f.SetFaults("POST", download, {.truncateBody = true}); },
         twoDownloads, true},
        {"download dropped", [&](auto&, auto& f) { f.SetFaults("POST", download, {.dropConnection = true}); },
         twoDownloads, true},
        {"hostile package",
         [&](auto& s, auto&) {
             s.Route("POST", download,
                     Reply{200, AsText(ZipBytes({{"../../escaped", "x"}})), "application/zip", {}});
         },
         twoDownloads, true},
        {"download after the deadline",
         [&](auto&, auto& f) { f.SetFaults("POST", download, {.delaySeconds = 60}); },
         {"abtest", "dynamic-screen", "download"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called this once; calling it again gives each case its own
        // server, with no routes, faults or recorded requests from the case before.
        SetUp();
        // Built after SetUp because it is tied to the server that SetUp has just created.
        platform::http::testing::RouteFaultSwitch faults(server->server());
        c.setUp(server->server(), faults);
        // Set for each case, so the one that turns the network off does not affect those after it.
        reachability.Set(c.reachable);
        Start(1.0f);
        if (c.atOnce) {
            // With no engine time passing the deadline cannot end the chain: it ends by itself.
            ASSERT_TRUE(Init(0.0));
        } else {
            Completion completion;
            Begin(completion);
            // Time stands still until the download request has arrived. Otherwise a slow machine
            // could pass the deadline during an earlier request and the case would test something
            // else.
            ASSERT_TRUE(PumpUntil([&] { return server->server().RequestCount(download) > 0; }, 30.0, 0.0));
            // Nine frames of 0.1 s make 0.9 s, just under the 1 s deadline. The three after the
            // check bring it to 1.2 s, past the deadline with room for rounding in the sums.
            Frames(9, 0.1);
            EXPECT_FALSE(completion.done) << "no completion before the deadline";
            Frames(3, 0.1);
            ASSERT_TRUE(completion.done) << "completion at the deadline";
            EXPECT_GE(completion.took, 1.0);
            Frames(5, 0.1);
        }
        // A try sent after the deadline is dropped a frame later and may never reach the server;
        // the HTTP layer sends a request again once when a reused connection drops.
        auto paths = Paths();
        // Only surplus requests at the end are cut off. A list that is too short or in another
        // order still fails the comparison.
        if (paths.size() > c.paths.size()) paths.resize(c.paths.size());
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(service->OnboardingConfig(), "builtin:onboarding");
        // No cache and no ids may remain. The cases share one data folder and one set of
        // PlayerPrefs, so this is also what lets the next case begin as a fresh install.
        EXPECT_FALSE(Cache());
        EXPECT_FALSE(PlayerPrefs::HasKey(DynamicViewSceneManager::AbtestIdKey));
        EXPECT_FALSE(fs::exists(folders.root() / "escaped"));
        EXPECT_FALSE(fs::exists(fs::path(folders.data()).parent_path() / "escaped"));
        engine::GameObject::Destroy(&service->gameObject());
        Frame();
    }
    EXPECT_FALSE(log.Contains("app-token")) << "the app key is never logged";
}

}  // namespace
