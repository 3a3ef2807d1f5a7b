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
    // What tells the user an address could not be opened (the app's toast), called on the
    // opening thread with the address when Open returns false; nothing shown when unset.
    static void SetFailureNotice(std::function<void(const std::string& url)> notice);
    // Tests see the addresses instead of starting the opener; an empty handler restores it.
    static void SetOpenerForTests(std::function<void(const std::string& url)> opener);
};

}  // namespace platform::os
