/*
 * Keeps one map from name to builder for the whole process, and makes an object tree by looking up
 * a name and calling its builder.
 */
#include "engine/core/Templates.h"

#include "engine/core/Exception.h"

namespace engine {

std::map<std::string, Templates::Builder>& Templates::Registry() {
    // Built on first use, so a registration made during another file's static initialization finds
    // the map ready.
    static std::map<std::string, Builder> registry;
    return registry;
}

void Templates::Register(const std::string& name, Builder builder) {
    Registry()[name] = std::move(builder);
}

bool Templates::Has(const std::string& name) {
    return Registry().contains(name);
}

GameObject* Templates::Instantiate(const std::string& name, GameObject* parent) {
    auto it = Registry().find(name);
    if (it == Registry().end()) throw ArgumentException("Unknown template " + name, "name");
    return it->second(parent);
}

void Templates::Clear() {
    Registry().clear();
}

}  // namespace engine
