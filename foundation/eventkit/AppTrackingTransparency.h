#pragma once
// The tracking-transparency flow's state. There is no such prompt on this platform: the status
// is never determined.
namespace Orvix::Kit::EventKit {

struct AppTrackingTransparency {
    enum class AuthorizationStatus { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };
    // Set false by the composition root before the event sender is initialised.
    static inline bool ForceRequestTracking = false;
};

}  // namespace Orvix::Kit::EventKit
