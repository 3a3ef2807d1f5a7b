#pragma once
// The advertising identifier, asked of the platform once per process; the answer is brought to
// the main thread before callbacks run.
#include <functional>
#include <optional>
#include <string>

namespace Orvix::Kit::EventKit {

class AdvertisingIdUtils {
public:
    // At once with the known identifier; otherwise on the main thread once the platform answers.
    static void GetAsyncAdvertisingId(std::function<void(const std::string&)> callback);
    static const std::optional<std::string>& Known();
    // Forgets the identifier (tests).
    static void Reset();
};

}  // namespace Orvix::Kit::EventKit
