#pragma once
// The store's in-app review: a review flow is asked for ahead of time and launched later. Like
// the store's own service it answers from its own thread, decides by itself whether a dialog
// appears, and never tells whether the user rated.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/sdk/SdkStandIn.h"

namespace platform::sdk {

// What a successful request hands back; a launch needs it.
struct ReviewInfo {
    std::uint64_t token = 0;
    friend bool operator==(const ReviewInfo&, const ReviewInfo&) = default;
};

class InAppReview final : public SdkStandIn {
public:
    static InAppReview& Shared();
    InAppReview() : SdkStandIn("InAppReview") {}

    // Answers a fresh review info, or nothing when the request failed. Recorded as
    // "RequestReviewFlow".
    void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>)> done);
    // Calls `closed` once the flow is over, whatever the user did; a failing launch closes at
    // once without a dialog. Recorded as "LaunchReviewFlow <token>".
    void LaunchReviewFlow(const ReviewInfo& info, std::function<void()> closed);

private:
    std::atomic<std::uint64_t> nextToken_{1};
};

}  // namespace platform::sdk
