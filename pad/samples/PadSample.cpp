/*
 * Fills in a pad sample's path once its pack is known; until then FullPath is empty.
 */
#include "pad/samples/PadSample.h"

#include "pad/samples/SamplePackPaths.h"

namespace StompwellScripts::Sample {

void PadSample::SetFullPath(const std::string& samplePackId) {
    _fullPath = AdditionalContent::SamplePackPaths::SamplesFolder(samplePackId) + "/" + _fileName + ".opus";
}

}  // namespace StompwellScripts::Sample
