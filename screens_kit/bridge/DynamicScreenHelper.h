#pragma once
// The app's side of the server-driven screens, as far as the start-up needs it now: whether
// the screens kit has finished its start-up and whether its package holds a custom page.
#include <string>

namespace StompwellScripts::DynamicScreens {

class DynamicScreenHelper {
public:
    virtual ~DynamicScreenHelper() = default;
    virtual bool IsReady() const = 0;
    virtual bool CustomViewExists(const std::string& screenName) const = 0;
};

}  // namespace StompwellScripts::DynamicScreens
