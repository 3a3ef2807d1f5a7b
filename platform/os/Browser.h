#pragma once
// Opens web addresses in the desktop's browser (xdg-open), as the phone's browser would.
#include <functional>
#include <string>

namespace platform::os {

class Browser {
public:
    // Only http and https addresses without spaces or control characters are opened, with the
    // address as the opener's one argument (no shell); anything else is logged and refused.
    // False when refused or when the opener could not be started.
    static bool Open(const std::string& url);
    // Tests see the addresses instead of starting the opener; an empty handler restores it.
    static void SetOpenerForTests(std::function<void(const std::string& url)> opener);
};

}  // namespace platform::os
