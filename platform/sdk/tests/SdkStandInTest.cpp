#include "platform/sdk/Sdks.h"

#include "engine/testing/TestFolders.h"
#include "platform/http/testing/HttpTestServer.h"
#include "platform/sdk/InAppReview.h"
#include "platform/sdk/Messaging.h"
#include "platform/sdk/SdkUpload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace platform::sdk;
using namespace std::chrono_literals;

// The shared instances live as long as the process, so settings and recorded calls would reach the
// next test without a reset on both sides.
class SdkStandInTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
};

TEST_F(SdkStandInTest, CrashReportingAnswersFromItsOwnThreadWithTheChosenStatus) {
    auto& sdk = CrashReporting::Shared();
    struct Case {
        // Given by position: the delay in seconds, whether the answer fails, whether it is held
        // back. {0.0, true, false} thus fails without delay.
        AnswerSettings settings;
        DependencyStatus expected;
    };
    sdk.failureStatus = DependencyStatus::UnavailablePermission;
    for (const Case& c : {Case{{}, DependencyStatus::Available},
                          Case{{0.0, true, false}, DependencyStatus::UnavailablePermission}}) {
        sdk.Configure(c.settings);
        std::promise<std::pair<DependencyStatus, std::thread::id>> answer;
        sdk.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
            answer.set_value({s, std::this_thread::get_id()});
        });
        auto future = answer.get_future();
        // The time limit turns an answer that never comes into a failure at this line instead of a
        // hang in get.
        ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
        auto [status, thread] = future.get();
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(thread, sdk.ThreadId());
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    EXPECT_STREQ(ToString(DependencyStatus::UnavailablePermission), "UnavailablePermission");
    sdk.SetUserId("42");
    EXPECT_TRUE(sdk.WasAsked("SetUserId 42"));
    // Calls are kept oldest first, so the first case's check still leads after the later
    // SetUserId.
    EXPECT_EQ(sdk.Calls().front(), "CheckAndFixDependenciesAsync");
}

TEST_F(SdkStandInTest, DelayedAnswersComeInDueOrderAndHeldBackOnesNever) {
    auto& ads = AdMediation::Shared();
    auto& social = SocialSdk::Shared();
    std::mutex m;
    std::vector<std::string> order;
    // Ads are asked first but wait 0.15 s, while social answers without delay: the expected order
    // is the reverse of the calls.
    ads.Configure({0.15, false, false});
    social.Configure({0.0, false, false});
    std::promise<void> both;
    std::atomic<int> count{0};
    // The promise is kept after the lock is let go: once it is, the test may end and take `m`.
    auto note = [&](std::string what) {
        bool last = false;
        {
            std::lock_guard lock(m);
            order.push_back(std::move(what));
            // Only the second note sees the count reach 2, so the promise is set once; a second
            // set_value would throw.
            last = ++count == 2;
        }
        if (last) both.set_value();
    };
    ads.Initialize("key", [&](bool ok) { note(ok ? "ads ok" : "ads failed"); });
    social.Init([&] { note("social"); });
    ASSERT_EQ(both.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<std::string>{"social", "ads ok"}));
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_TRUE(social.IsInitialized());

    // A held-back answer never comes; a reset drops one still pending.
    ads.Reset();
    ads.Configure({0.0, false, true});
    std::atomic<bool> called{false};
    ads.Initialize("key", [&](bool) { called = true; });
    ads.Configure({30.0, false, false});
    ads.Initialize("key", [&](bool) { called = true; });
    ads.Reset();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(called);
    // Reset empties the record of calls as well as the pending answers.
    EXPECT_TRUE(ads.Calls().empty());
}

TEST_F(SdkStandInTest, FailuresAndMissingKeysAreReportedAsFailures) {
    auto& ads = AdMediation::Shared();
    std::promise<bool> noKey;
    // The settings are still the defaults here, so the failure comes from the empty key alone.
    ads.Initialize("", [&](bool ok) { noKey.set_value(ok); });
    EXPECT_FALSE(noKey.get_future().get());

    ads.Configure({0.0, true, false});
    std::promise<bool> failed;
    ads.Initialize("key", [&](bool ok) { failed.set_value(ok); });
    EXPECT_FALSE(failed.get_future().get());
    EXPECT_FALSE(ads.IsInitialized());

    auto& attribution = Attribution::Shared();
    std::promise<bool> started;
    attribution.Start("devkey", [&](bool ok) { started.set_value(ok); });
    EXPECT_TRUE(started.get_future().get());
    EXPECT_TRUE(attribution.HasDevKey());
    for (const auto& call : attribution.Calls())
        EXPECT_EQ(call.find("devkey"), std::string::npos) << "no key kept";

    auto& social = SocialSdk::Shared();
    social.Configure({0.0, true, false});
    std::atomic<bool> completed{false};
    social.Init([&] { completed = true; });
    // A failed Init never calls its completion, so there is nothing to wait on; the pause gives a
    // wrong call time to show.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(social.IsInitialized());
}

// As the real SDK, one token per installation: every launch hears the same one.
TEST_F(SdkStandInTest, MessagingKeepsOneTokenPerInstallationAcrossLaunches) {
    std::string first;
    {
        engine::testing::TestFolders installation;
        // Separate Messaging objects play separate launches; this temporary one is destroyed at
        // the end of the statement, so the next has to find the token in the installation's
        // folders.
        first = Messaging().Token();
        Messaging relaunched;
        std::promise<std::string> heard;
        relaunched.SubscribeTokenReceived([&](const std::string& token) { heard.set_value(token); });
        auto future = heard.get_future();
        ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(future.get(), first);
    }
    // Created after the block has ended the first installation, so no earlier token is found here.
    engine::testing::TestFolders another;
    EXPECT_NE(Messaging().Token(), first);
}

TEST_F(SdkStandInTest, InAppReviewHandsOutFreshInfosAndAlwaysClosesALaunchedFlow) {
    auto& review = InAppReview::Shared();
    // Blocks until the answer comes, which also keeps the promise alive for the callback that
    // refers to it. A failing answer gives an empty optional.
    auto request = [&] {
        std::promise<std::optional<ReviewInfo>> answer;
        review.RequestReviewFlow([&](std::optional<ReviewInfo> info) { answer.set_value(info); });
        return answer.get_future().get();
    };
    const auto first = request();
    const auto second = request();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->token, second->token);

    review.Configure({0.0, true, false});
    EXPECT_FALSE(request().has_value());
    // Even a failing launch ends the flow: the store never leaves its caller waiting.
    std::promise<std::thread::id> closed;
    review.LaunchReviewFlow(*first, [&] { closed.set_value(std::this_thread::get_id()); });
    EXPECT_EQ(closed.get_future().get(), review.ThreadId());
    // Failing calls are recorded too: two good requests, the failed one, then the launch with the
    // first info's token.
    EXPECT_EQ(review.Calls(),
              (std::vector<std::string>{"RequestReviewFlow", "RequestReviewFlow", "RequestReviewFlow",
                                        "LaunchReviewFlow " + std::to_string(first->token)}));
}

// The fetch empties the token's queue, so every well-formed message of an answer is delivered
// whatever comes beside it.
TEST_F(SdkStandInTest, AMalformedPushMessageIsSkippedAndTheOthersOfItsAnswerDelivered) {
    platform::http::testing::HttpTestServer server;
    // Of the five entries only the first and last are delivered: the second has no data, the third
    // is a number and the data of the fourth is a string. In the last one the number under "skip"
    // is left out, which leaves just n = "2".
    server.Route("POST", "/m/receive",
                 {200,
                  R"({"messages": [{"data": {"n": "1"}}, {"nodata": 1}, 7, {"data": "x"},)"
                  R"( {"data": {"n": "2", "skip": 3}}]})",
                  "application/json",
                  {}});
    std::mutex mutex;
    std::vector<MessageData> heard;
    const int id = Messaging::Shared().SubscribeMessageReceived([&](const MessageData& data) {
        std::lock_guard lock(mutex);
        heard.push_back(data);
    });
    // Takes the lock for one look at a time, so that the subscriber can add messages between two
    // polls.
    auto count = [&] {
        std::lock_guard lock(mutex);
        return heard.size();
    };
    Messaging::Shared().Connect(server.Url("/m"), 10.0);
    // Waits at most 1000 times 10 ms, about 10 s, and leaves as soon as both messages are in.
    for (int i = 0; i < 1000 && count() < 2; ++i) std::this_thread::sleep_for(10ms);
    // The poller is stopped and the subscriber removed before `heard` and `mutex` go out of scope.
    // The lock is taken only after that, as a callback still running needs it to finish.
    Messaging::Shared().Connect("");
    Messaging::Shared().UnsubscribeMessageReceived(id);
    std::lock_guard lock(mutex);
    EXPECT_EQ(heard, (std::vector<MessageData>{{{"n", "1"}}, {{"n", "2"}}}));
}

// A peer that answers 200 with a long body and then drips it never keeps a quitting process
// waiting: the upload in flight is cancelled, later ones are refused, and the message poller
// stops in the middle of its fetch.
TEST_F(SdkStandInTest, QuittingCutsShortTheTransfersOfADrippingPeer) {
    platform::http::testing::HttpTestServer server({.recordRequests = true});
    const platform::http::testing::Reply drip{200, std::string(1 << 20, ' '), "application/json", {}};
    // One byte each half second makes the 1,048,576-byte body last some 524,288 s, about six days,
    // so a transfer that ends during the test was cut short.
    const platform::http::testing::RouteFaults slowly{.trickleInterval = 0.5, .trickleBytes = 1};
    for (const char* path : {"/upload", "/m/receive"}) {
        server.Route("POST", path, drip);
        server.SetFaults("POST", path, slowly);
    }
    // Waits up to 5 s for the request to reach the server. Cancelling sooner could refuse the
    // upload before it is sent, and the cut in mid-transfer would go untested.
    auto asked = [&server](const char* path) {
        for (int i = 0; i < 500 && server.RequestCount(path) == 0; ++i) std::this_thread::sleep_for(10ms);
        return server.RequestCount(path) > 0;
    };

    auto upload = std::async(std::launch::async, [&] { return PostJson(server.Url("/upload"), "{}", {}); });
    ASSERT_TRUE(asked("/upload"));
    CancelUploads();
    // The 10 s allowed here are well under PostJson's default time-out of 30 s, so an upload that
    // merely timed out would fail this check.
    ASSERT_EQ(upload.wait_for(10s), std::future_status::ready) << "the upload waits on the peer";
    EXPECT_EQ(upload.get(), 0) << "no answer";
    EXPECT_EQ(PostJson(server.Url("/upload"), "{}", {}), 0);
    EXPECT_EQ(server.RequestCount("/upload"), 1u) << "nothing is sent once cancelled";
    // The cancelled state is process-wide; left on, it would refuse the uploads of later tests.
    ResumeUploads();

    Messaging::Shared().Connect(server.Url("/m"), 0.1);
    ASSERT_TRUE(asked("/m/receive"));
    // Runs on a second thread so that a Connect stuck on the peer shows as a missed deadline in
    // the wait below.
    auto stop = std::async(std::launch::async, [] { Messaging::Shared().Connect(""); });
    ASSERT_EQ(stop.wait_for(10s), std::future_status::ready) << "the poller waits on the peer";
    EXPECT_EQ(server.RequestCount("/m/receive"), 1u);
}

}  // namespace
