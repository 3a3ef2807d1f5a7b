/*
 * Returns two fixed strings by reference, each a function-local static built on first use.
 */
#include "engine/core/Application.h"

namespace engine {

const std::string& Application::version() {
    static const std::string v = ORVIX_APP_VERSION;
    return v;
}

const std::string& Application::identifier() {
    static const std::string id = "com.orvix.pads";
    return id;
}

}  // namespace engine
