#pragma once
// What one sampler load holds: sample ids mapped to packaged-asset paths (without extension)
// or to disk paths (with extension), in insertion order; an id occurs once across both.
#include <string>
#include <utility>
#include <vector>

namespace Orvix::Audio {

class SamplerConfiguration {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Throw engine::Exception for an id already added; earlier pairs are kept.
    void AddInternal(const std::string& id, const std::string& resourcePath);
    void AddExternal(const std::string& id, const std::string& diskPath);

    const Pairs& GetInternalSamples() const { return _internalSamples; }
    const Pairs& GetExternalSamples() const { return _externalSamples; }

private:
    void EnsureIdNotAlreadyAdded(const std::string& id) const;

    Pairs _internalSamples;
    Pairs _externalSamples;
};

}  // namespace Orvix::Audio
