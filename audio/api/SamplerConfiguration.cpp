/*
 * Collects the samples of one load in two lists, internal and external. Both add methods check an
 * id against both lists before they append, so a refused id changes neither.
 */
#include "audio/api/SamplerConfiguration.h"

#include <algorithm>

#include "engine/core/Exception.h"

namespace Orvix::Audio {

namespace {
// Compares ids only, so one path may appear under two different ids.
bool Has(const SamplerConfiguration::Pairs& pairs, const std::string& id) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == id; });
}
}  // namespace

// The internal list is searched first, and each list has its own message naming where the id
// already is.
void SamplerConfiguration::EnsureIdNotAlreadyAdded(const std::string& id) const {
    if (Has(_internalSamples, id))
        throw engine::Exception("There is already an internal sample with the id " + id);
    if (Has(_externalSamples, id))
        throw engine::Exception("There is already an external sample with the id " + id);
}

void SamplerConfiguration::AddInternal(const std::string& id, const std::string& resourcePath) {
    EnsureIdNotAlreadyAdded(id);
    _internalSamples.emplace_back(id, resourcePath);
}

void SamplerConfiguration::AddExternal(const std::string& id, const std::string& diskPath) {
    EnsureIdNotAlreadyAdded(id);
    _externalSamples.emplace_back(id, diskPath);
}

}  // namespace Orvix::Audio
