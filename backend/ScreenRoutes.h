#pragma once
// The server-driven screens back end: which A/B test applies, the variation and patch of an
// installation, and the patch's package, served from a scripted table in the data folder:
//
//   <data>/screens/screens.json
//     {"projects": ["stompwell"],            the project ids of the base URL, "/screens/<id>/"
//      "abtest_id": "onboarding-1",
//      "variations": [{"abtest_variation": "A", "patch_id": "onboarding-a"}, ...],
//                                            split between installations by their id
//      "patches": {"onboarding-a": "onboarding-a.zip"}}   package files in <data>/screens/
//
// Each request is kept in the table screen_requests (route, installation id, body).
#include <string>

#include "backend/Database.h"

namespace backend {

class ScreenRoutes final : public RouteModule {
public:
    explicit ScreenRoutes(std::string dataDir) : _dataDir(std::move(dataDir)) {}
    void Register(Routes& routes) override;

private:
    std::string _dataDir;
};

}  // namespace backend
