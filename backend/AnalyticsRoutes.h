#pragma once
// The analytics services of the local back end, each keeping what it accepts in the store:
//
//   POST /ev                   event batches     table event_batches (raw body), view events
//                                                (one row per event, activity reports decoded)
//   POST /ping                 session pings     table pings
//   POST /amplitude/2/httpapi  product analytics table product_batches (body with its API key
//                                                masked), view product_events
//   POST /social/app-events    social SDK events table social_events
//
// Each checks the request's headers and body against the app's formats and answers as the real
// service does: 200 with a small JSON body, 400 for a malformed request, 401 for a refused key.
#include "backend/Database.h"

namespace backend {

class EventRoutes final : public RouteModule {
public:
    void Register(Routes& routes) override;
};

class PingRoutes final : public RouteModule {
public:
    void Register(Routes& routes) override;
};

class ProductAnalyticsRoutes final : public RouteModule {
public:
    void Register(Routes& routes) override;
};

class SocialRoutes final : public RouteModule {
public:
    void Register(Routes& routes) override;
};

}  // namespace backend
