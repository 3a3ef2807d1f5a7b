#pragma once
// Packaged-asset paths of the SDK's sounds and music.
#include <string>

namespace Orvix::Audio::Internal::Android::Tonvex {

struct AudioFileUtils {
    static std::string ConvertSampleNameToAssetPath(const std::string& sampleName) {
        return "SamplesOrvix/" + sampleName + ".opus";
    }
    static std::string ConvertMusicNameToAssetPath(const std::string& musicName) {
        return "AllMusic/" + musicName + ".mp3";
    }
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
