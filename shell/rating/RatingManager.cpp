/*
 * Decides whether a rating prompt may be shown and passes its two stages, preparing and
 * displaying, to a request object chosen at construction. The rules only read the statistics, and
 * DisplayReview updates them, so one display affects the next check. The manager does not apply
 * the rules itself; callers do that first.
 */
#include "shell/rating/RatingManager.h"

#include "foundation/base/Precondition.h"

namespace StompwellScripts::Rating {

using Orvix::Kit::BaseKit::Utils::Precondition;

// With three prompts shown for this version a fourth is allowed, with four it is not. A user
// without a finished game qualifies from the second loaded pack on.
bool RatingRules::ShouldDisplayRatingRequest(const ::Rating::Statistics& statistics) {
    return !statistics.GetDidDisplayRatingRequestThisSession() &&
           statistics.GetNumRatingRequestAcceptedForCurrentAppVersion() <= 0 &&
           statistics.GetNumRatingRequestDisplayForCurrentAppVersion() < MaxRatingRequestsPerVersion &&
           (statistics.GetTotalNumberOfGames() > 0 || statistics.GetNbSamplePackLoaded() > 1);
}

namespace {
std::unique_ptr<::Rating::RatingRequest> MakeRequest(
    engine::Behaviour* host, const Orvix::Kit::BaseKit::Devices::DeviceManager* device) {
    // The host is required in the editor too, although only the Android request receives it.
    Precondition::CheckNotNull(host);
    Precondition::CheckNotNull(device);
    if (device->IsEditor()) return std::make_unique<::Rating::RatingRequestEditor>();
    return std::make_unique<::Rating::RatingRequestAndroid>(host);
}
}  // namespace

RatingManager::RatingManager(::Rating::Statistics* statistics, engine::Behaviour* host,
                             const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager)
    : _statistics(statistics), _deviceManager(deviceManager) {
    Precondition::CheckNotNull(statistics);
    _ratingRequest = MakeRequest(host, deviceManager);
}

RatingManager::RatingManager(::Rating::Statistics* statistics,
                             std::unique_ptr<::Rating::RatingRequest> ratingRequest)
    : _statistics(statistics), _ratingRequest(std::move(ratingRequest)) {
    Precondition::CheckNotNull(statistics);
    // The member is checked because the parameter is empty after the move.
    Precondition::CheckNotNull(_ratingRequest);
}

void RatingManager::RequestReview() {
    _ratingRequest->RequestReview();
}

void RatingManager::DisplayReview() {
    // From here on ShouldDisplayRatingRequest returns false for the rest of this run.
    _statistics->SetDidDisplayRatingRequestThisSession(true);
    _statistics->IncrementNumRatingRequestDisplay();
    _ratingRequest->DisplayReview();
}

}  // namespace StompwellScripts::Rating
