#pragma once
// The rows of the progress screen's and the trophy popup's lists, and the accuracy bars.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/utils/ui/UiUtils.h"

namespace StompwellScripts::Progress {

// A child of fixed height in a vertical layout.
engine::ui::RectTransform* Row(const std::string& name, engine::ui::RectTransform* list, float height);
// A horizontal bar from 0 to 1 filled in the colour, driven by a controller writing "000 %"
// into the value text.
Utils::SliderController* AddBar(engine::ui::RectTransform* rect, engine::ui::Color fill,
                                engine::ui::Text* valueText);

}  // namespace StompwellScripts::Progress
