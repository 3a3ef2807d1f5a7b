#pragma once
// Everything the sampler plays: a pad sample of the current pack or a built-in sound.
#include <string>

namespace StompwellScripts::Sample {

class ISample {
public:
    virtual ~ISample() = default;
    // The sound's id in the sampler; unique among all sounds loaded at one time.
    virtual const std::string& FileName() const = 0;
    // A pad sample's ".opus" file on disk, or a built-in sound's asset name.
    virtual const std::string& FullPath() const = 0;
};

}  // namespace StompwellScripts::Sample
