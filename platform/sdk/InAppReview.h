#pragma once
// The store's in-app review: a review flow is asked for ahead of time and launched later. Like
// the store's own service it answers from its own thread, decides by itself whether a dialog
// appears, and never tells whether the user rated.
//
// Its quota: a launch shows the store's review card over the app (ReviewCard) only while a
// window is attached, and at most once in any ten minutes of the process; any other launch, and
// a failing one, closes at once without a card. What the user gave is kept in the calls
// recorded ("ReviewCard 4 stars", "ReviewCard not now"), never handed to the app.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/sdk/SdkStandIn.h"

namespace engine {
class MainThreadQueue;
}

namespace platform::sdk {

class ReviewCard;

// What a successful request hands back; a launch needs it.
struct ReviewInfo {
    std::uint64_t token = 0;
    friend bool operator==(const ReviewInfo&, const ReviewInfo&) = default;
};

class InAppReview final : public SdkStandIn {
public:
    static constexpr std::chrono::minutes kQuotaInterval{10};

    static InAppReview& Shared();
    InAppReview();
    ~InAppReview() override;

    // Answers a fresh review info, or nothing when the request failed. Recorded as
    // "RequestReviewFlow".
    void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>)> done);
    // Calls `closed` once the flow is over: when the card is closed (on the main thread), or at
    // once when the quota shows none or the launch fails. Recorded as "LaunchReviewFlow <token>".
    void LaunchReviewFlow(const ReviewInfo& info, std::function<void()> closed);

    // The window the card is drawn in: its main-thread queue, which must stay alive until
    // DetachOverlay. Without one no card shows.
    void AttachOverlay(engine::MainThreadQueue& mainThread);
    void DetachOverlay();
    // The card shown now, for tests and screenshots; main thread only, nullptr when none.
    ReviewCard* card() const;

    // Also forgets the quota.
    void Reset() override;

private:
    // Whether this launch may show the card; counts it against the quota when it may.
    bool TakeQuota();
    void ShowCard(std::function<void()> closed);

    std::atomic<std::uint64_t> nextToken_{1};
    mutable std::mutex mutex_;
    engine::MainThreadQueue* mainThread_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> lastCard_;
    std::unique_ptr<ReviewCard> card_;  // main thread only
};

}  // namespace platform::sdk
