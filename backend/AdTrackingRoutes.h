#pragma once
// The ad-mediation tracking service of the local back end:
//
//   POST /mediation/max/app/{app}/device-type/{device}/event/{event_type}
//                              one load, load failure, impression or paid revenue of an
//                              interstitial or rewarded ad     table ad_tracking
//
// The body must match its path (app, device type, event type) and the tracking format; a paid
// event carries its revenue. Each event id is kept once. The networks' credentials are checked
// for shape and stored masked.
#include "backend/Database.h"

namespace backend {

class AdTrackingRoutes final : public RouteModule {
public:
    // The app ids and event types served; other paths answer 404.
    static constexpr const char* kApps[] = {"stompwell", "stompwell_china"};
    static constexpr const char* kEventTypes[] = {"admediation_loaded", "admediation_failed_to_load",
                                                  "admediation_impression", "admediation_paid"};
    void Register(Routes& routes) override;
};

}  // namespace backend
