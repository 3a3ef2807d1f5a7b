#pragma once
// When and how the app asks for a store review. Callers check the rules, prepare the review
// ahead of time with RequestReview, and show it after a pause of their own with DisplayReview.
#include <memory>

#include "engine/core/Component.h"
#include "foundation/base/DeviceManager.h"
#include "shell/rating/RatingRequest.h"
#include "shell/rating/Statistics.h"

namespace StompwellScripts::Rating {

class RatingRules {
public:
    // True when no prompt was shown in this run, none was accepted for this version, fewer
    // than four were shown for this version, and at least one game was played or more than one
    // pack loaded.
    static bool ShouldDisplayRatingRequest(const ::Rating::Statistics& statistics);

    static constexpr int MaxRatingRequestsPerVersion = 4;
};

class RatingManagerInterface {
public:
    virtual ~RatingManagerInterface() = default;
    virtual void RequestReview() = 0;
    virtual void DisplayReview() = 0;
};

class RatingManager final : public RatingManagerInterface {
public:
    // The statistics and device manager must outlive this one; the review runs its routines on
    // the host. The editor gets the desktop alert, every device the store's review flow.
    RatingManager(::Rating::Statistics* statistics, engine::Behaviour* host,
                  const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);
    // With a review request of the caller's choice.
    RatingManager(::Rating::Statistics* statistics, std::unique_ptr<::Rating::RatingRequest> ratingRequest);

    // Prepares the review flow.
    void RequestReview() override;
    // Counts the prompt as shown (in this run and for this version, saved at once), then shows
    // the review; it counts even when the store then shows nothing.
    void DisplayReview() override;

    ::Rating::RatingRequest& ratingRequest() const { return *_ratingRequest; }

private:
    ::Rating::Statistics* _statistics;
    const Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager = nullptr;
    std::unique_ptr<::Rating::RatingRequest> _ratingRequest;
};

}  // namespace StompwellScripts::Rating
