#pragma once
// The store review itself: prepared ahead of time, shown later.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "platform/os/NativeAlertDialog.h"
#include "platform/sdk/InAppReview.h"

namespace Rating {

enum class LoadReviewState { success = 0, error = 1, notSet = 2 };

class RatingRequest {
public:
    virtual ~RatingRequest() = default;
    // Prepares the review flow.
    virtual void RequestReview() = 0;
    // Shows it once a preparation has ended.
    virtual void DisplayReview() = 0;
};

// The device's review flow. Both operations run as routines on the host: a preparation ends in
// `success` (the review info kept) or `error`; a display waits, one check per frame, until a
// preparation has ended, launches the flow on `success` and waits for it to close, then forgets
// the info and goes back to `notSet`. After an `error` nothing is shown and the state stays until
// the next preparation ends.
class RatingRequestAndroid final : public RatingRequest {
public:
    // The host must be active when the operations are called.
    explicit RatingRequestAndroid(engine::Behaviour* host, platform::sdk::InAppReview& reviewManager =
                                                               platform::sdk::InAppReview::Shared());
    // Stops the routines still running on the host.
    ~RatingRequestAndroid() override;
    RatingRequestAndroid(const RatingRequestAndroid&) = delete;
    RatingRequestAndroid& operator=(const RatingRequestAndroid&) = delete;

    void RequestReview() override;
    void DisplayReview() override;

    LoadReviewState reviewReady() const { return _reviewReady; }
    const std::optional<platform::sdk::ReviewInfo>& playReviewInfo() const { return _playReviewInfo; }
    // Whether a launched flow has not closed yet.
    bool IsLaunchingFlow() const { return _launchFlowOperation != nullptr; }

private:
    // Filled on the service's thread, read by the routine once per frame.
    struct RequestAnswer {
        std::mutex mutex;
        std::atomic<bool> done{false};
        std::optional<platform::sdk::ReviewInfo> info;
    };
    struct LaunchAnswer {
        std::atomic<bool> closed{false};
    };

    engine::Routine RequestReviewRoutine();
    engine::Routine DisplayReviewRoutine();
    void Start(engine::Routine routine);

    engine::WeakRef<engine::Behaviour> _host;
    platform::sdk::InAppReview& _reviewManager;
    std::optional<platform::sdk::ReviewInfo> _playReviewInfo;
    LoadReviewState _reviewReady = LoadReviewState::notSet;
    std::shared_ptr<LaunchAnswer> _launchFlowOperation;
    std::vector<engine::RoutineHandle> _routines;
};

// The desktop stand-in used in the editor: preparing does nothing, showing opens a plain alert.
class RatingRequestEditor final : public RatingRequest {
public:
    static constexpr const char* Title = "Rating";
    static constexpr const char* Message = "Native rating popup should be display on device ;).";

    void RequestReview() override {}
    void DisplayReview() override;

    // The alert of the last display; none before the first.
    Orvix::Platform::Os::NativeAlertDialog* dialog() const { return _dialog.get(); }

private:
    std::unique_ptr<Orvix::Platform::Os::NativeAlertDialog> _dialog;
};

}  // namespace Rating
