#pragma once
// The app's built-in sounds: three enumerations, their asset names, and the samples loaded
// with every pack.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pad/samples/PadSample.h"

namespace StompwellScripts::Audio {

enum class ApplicationSoundIngame { WrongPad = 0 };

enum class ApplicationSoundUI {
    PlayLesson = 0,
    NextLesson = 1,
    RetryLesson = 2,
    PlayerOpen = 5,
    PlayerClose = 6,
    TapBarClick = 7,
    CatalogSeeAll = 8,
    BackToCatalog = 9,
};

enum class ApplicationSoundOther {
    ResultVinylAndGauge = 0,
    GaugeEndNoStar = 1,
    GaugeEndFullStars = 2,
    ResultStar1 = 3,
    ResultStar2 = 4,
    ResultStar3 = 5,
    ResultStarsRevealNone = 6,
    ResultStarsReveal = 7,
    SuggestionFireworks = 8,
    Suggestion = 9,
    SuggestionTick = 10,
    SuggestionTickBackground = 11,
    SuggestionCoverFlare = 12,
    SuggestionCoverShrink = 13,
    TutorialMelodyEndCard = 14,
    TutorialRhythmEndCard = 15,
    TrophyUnlockedPopup = 16,
    LessonResultStatApparition = 17,
    LessonResultStatApparition2 = 18,
    RewardBarProgress = 19,
    RewardUnlocked = 20,
};

// The sampler id of a value is its name ("WrongPad"); empty for a value outside the enumeration.
std::string NameOf(ApplicationSoundIngame v);
std::string NameOf(ApplicationSoundUI v);
std::string NameOf(ApplicationSoundOther v);

class NativeSamplesList {
public:
    struct Entry {
        std::string id;         // the value's name
        std::string assetName;  // "wrong_pad": the asset is "SamplesOrvix/wrong_pad.opus"
    };
    // Ingame, then UI, then other, each in table order; 28 in all.
    static const std::vector<Entry>& Table();
    // A new map from sample id to sample (id, asset name), in table order.
    static std::vector<std::pair<std::string, std::shared_ptr<Sample::ApplicationSample>>>
    GetAllApplicationSamples();
    static std::string AssetPath(const std::string& assetName) {
        return "SamplesOrvix/" + assetName + ".opus";
    }
};

}  // namespace StompwellScripts::Audio
