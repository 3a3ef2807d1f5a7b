/*
 * Finds a group's default pad image by searching the configured list in order.
 */
#include "pad/samples/SampleConfigs.h"

#include "engine/core/Exception.h"

namespace StompwellScripts::Sample {

const std::shared_ptr<engine::ui::Sprite>& SampleConfigs::GetSampleGroupDefaultSprite(
    SampleGroup group) const {
    for (const auto& config : SampleConfigsList) {
        // The result refers into SampleConfigsList, so it lasts only while that entry does.
        if (config.Group == group) return config.DefaultSprite;
    }
    throw engine::ArgumentException("Group not found: " + std::string(ToString(group)));
}

}  // namespace StompwellScripts::Sample
