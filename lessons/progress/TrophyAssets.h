#pragma once
// The trophies' pictures: one per trophy (its kind's emblem in its tier's metal) and one
// hexagon per tier behind it, drawn by code. The asset manager looks them up for the progress
// screen's cards and the trophy-unlocked popup.
#include <map>
#include <memory>
#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/ui/Graphic.h"
#include "lessons/progression/Trophies.h"

namespace StompwellScripts::Lessons {

using TrophySprite = std::shared_ptr<engine::ui::Sprite>;

struct TrophyAssetLinker {
    TrophyEnum trophyEnum = TrophyEnum::None;
    TrophySprite sprite;
};

struct TrophyBackgroundAssetLinker {
    TrophyRarenessEnum rareness = TrophyRarenessEnum::None;
    TrophySprite sprite;
};

struct TrophyAssetList {
    std::vector<TrophyAssetLinker> trophyAssetList;
    std::vector<TrophyBackgroundAssetLinker> trophyBackgroundAssetList;
};

class TrophyAssetManager {
public:
    virtual ~TrophyAssetManager() = default;
    virtual TrophySprite GetTrophySprite(TrophyEnum trophy) const = 0;
    virtual TrophySprite GetTrophyBackgroundSprite(TrophyRarenessEnum rareness) const = 0;
};

class TrophyAssetManagerImpl final : public TrophyAssetManager {
public:
    // Throws engine::Exception for a null list, an empty trophy or background list, or a trophy
    // or tier listed twice.
    explicit TrophyAssetManagerImpl(const TrophyAssetList* assetList);
    // Throws std::out_of_range for a trophy or tier without a picture.
    TrophySprite GetTrophySprite(TrophyEnum trophy) const override;
    TrophySprite GetTrophyBackgroundSprite(TrophyRarenessEnum rareness) const override;

private:
    std::map<TrophyEnum, TrophySprite> _trophyMap;
    std::map<TrophyRarenessEnum, TrophySprite> _trophyBackgroundMap;
};

// The drawn pictures, straight RGBA, `size` by `size`: the emblem of the trophy's kind (a cup
// for lessons, a star, a grid of pads for packs, a vinyl for perfect scores) in its tier's metal
// over one pip per tier, and the tier's hexagon. A tier of None or a trophy outside the table
// throws std::out_of_range.
std::shared_ptr<engine::render::Bitmap> DrawTrophy(TrophyEnum trophy, int size);
std::shared_ptr<engine::render::Bitmap> DrawTrophyBackground(TrophyRarenessEnum rareness, int size);

// The 19 trophies and the 6 tiers, drawn once for the process, and their manager, which draws
// them at its first lookup.
const TrophyAssetList& DrawnTrophyAssets();
TrophyAssetManager& DrawnTrophyAssetManager();

}  // namespace StompwellScripts::Lessons
