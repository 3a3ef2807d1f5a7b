#pragma once
// Facts about the application build itself.
#include <string>

namespace engine {

class Application {
public:
    // The version the back ends see ("X-App-Version").
    static const std::string& version();
    static const std::string& identifier();
};

}  // namespace engine
