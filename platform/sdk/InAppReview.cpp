/*
 * Plays the store's review service: requests and launches are recorded, then answered through the
 * base class's Answer, which says whether the call is to fail. A launch that passes the quota
 * moves from there to the main thread through the attached queue, where the card is built and
 * shown. The mutex guards the queue pointer, the quota time and the card pointer, which are used
 * from both sides.
 */
#include "platform/sdk/InAppReview.h"

#include <string>

#include "engine/core/MainThreadQueue.h"
#include "platform/sdk/ReviewCard.h"

namespace platform::sdk {

InAppReview& InAppReview::Shared() {
    static InAppReview instance;
    return instance;
}

InAppReview::InAppReview() : SdkStandIn("InAppReview") {}

InAppReview::~InAppReview() {
    // Pending answers use this object's members, so the thread has to stop before those members
    // are destroyed.
    StopThread();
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
    Answer([this, closed = std::move(closed)](bool failed) mutable {
        // A failed launch is ruled out first, so it uses up no quota.
        if (failed || !TakeQuota()) {
            if (closed) closed();
            return;
        }
        ShowCard(std::move(closed));
    });
}

bool InAppReview::TakeQuota() {
    std::lock_guard lock(mutex_);
    if (!mainThread_) return false;
    const auto now = std::chrono::steady_clock::now();
    // A refused launch leaves lastCard_ alone: after a card at minute 0, a try at minute 9 is
    // refused and one at minute 10 passes.
    if (lastCard_ && now - *lastCard_ < kQuotaInterval) return false;
    lastCard_ = now;
    return true;
}

void InAppReview::ShowCard(std::function<void()> closed) {
    // Held across Post so that DetachOverlay cannot clear the queue between the check and its use.
    std::lock_guard lock(mutex_);
    if (!mainThread_) {
        if (closed) closed();
        return;
    }
    mainThread_->Post([this, closed = std::move(closed)] {
        {
            std::lock_guard inner(mutex_);
            if (!mainThread_) return;
            if (!card_) card_ = std::make_unique<ReviewCard>();
        }
        // Called with the lock released, because the mutex is not recursive and a call from here
        // back into card() would block forever.
        card_->Show([this, closed](int stars) {
            Record(stars > 0 ? "ReviewCard " + std::to_string(stars) + " stars"
                             : std::string("ReviewCard not now"));
            if (closed) closed();
        });
    });
}

ReviewCard* InAppReview::card() const {
    std::lock_guard lock(mutex_);
    // The card object is kept after it closes, so its existence alone does not mean it is on
    // screen.
    return card_ && card_->IsShowing() ? card_.get() : nullptr;
}

void InAppReview::AttachOverlay(engine::MainThreadQueue& mainThread) {
    std::lock_guard lock(mutex_);
    mainThread_ = &mainThread;
}

void InAppReview::DetachOverlay() {
    std::lock_guard lock(mutex_);
    mainThread_ = nullptr;
}

void InAppReview::Reset() {
    SdkStandIn::Reset();
    std::lock_guard lock(mutex_);
    lastCard_.reset();
}

}  // namespace platform::sdk
