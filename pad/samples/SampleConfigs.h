#pragma once
// The default pad image of each sample group.
#include <memory>
#include <vector>

#include "pad/samples/SampleGroup.h"

namespace engine::ui {
struct Sprite;
}

namespace StompwellScripts::Sample {

struct SampleConfig {
    SampleGroup Group;
    std::shared_ptr<engine::ui::Sprite> DefaultSprite;
};

struct SampleConfigs {
    std::vector<SampleConfig> SampleConfigsList;

    // The first entry's image for the group; a group without one throws engine::ArgumentException
    // "Group not found: " + the group's name.
    const std::shared_ptr<engine::ui::Sprite>& GetSampleGroupDefaultSprite(SampleGroup group) const;
};

}  // namespace StompwellScripts::Sample
