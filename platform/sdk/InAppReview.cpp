#include "platform/sdk/InAppReview.h"

#include <string>

namespace platform::sdk {

InAppReview& InAppReview::Shared() {
    static InAppReview instance;
    return instance;
}

void InAppReview::RequestReviewFlow(std::function<void(std::optional<ReviewInfo>)> done) {
    Record("RequestReviewFlow");
    const ReviewInfo info{nextToken_++};
    Answer([done = std::move(done), info](bool failed) {
        if (done) done(failed ? std::nullopt : std::optional<ReviewInfo>(info));
    });
}

void InAppReview::LaunchReviewFlow(const ReviewInfo& info, std::function<void()> closed) {
    Record("LaunchReviewFlow " + std::to_string(info.token));
    Answer([closed = std::move(closed)](bool) {
        if (closed) closed();
    });
}

}  // namespace platform::sdk
