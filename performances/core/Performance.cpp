/*
 * Lets a take be renamed before it is saved; an empty name throws and changes nothing.
 */
#include "performances/core/Performance.h"

#include "engine/core/Exception.h"

namespace StompwellScripts::Performances {

void PendingPerformance::SetDisplayName(const std::string& newName) {
    if (newName.empty()) throw engine::Exception("The display name cannot be empty.");
    _displayName = newName;
}

}  // namespace StompwellScripts::Performances
