/*
 * Builds list rows and accuracy bars under a given rect, taking the bar's background colour from
 * the shared palette. A bar is a slider whose fill rect is the coloured child, with a controller
 * wired to both the slider and the value text.
 */
#include "lessons/progress/RowsAndBars.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/kit/Build.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Progress {

using namespace engine::ui;

RectTransform* Row(const std::string& name, RectTransform* list, float height) {
    RectTransform* row = CreateRect(name, list);
    row->gameObject().AddComponent<LayoutElement>()->preferredHeightValue = height;
    return row;
}

Utils::SliderController* AddBar(RectTransform* rect, Color fill, Text* valueText) {
    kit::Picture(rect->gameObject(), "rounded_rect_small", Palette::Track);
    RectTransform* area = kit::Span("FillArea", rect, {0, 0}, {1, 1});
    RectTransform* bar = kit::Span("Fill", area, {0, 0}, {1, 1});
    kit::Picture(bar->gameObject(), "rounded_rect_small", fill);
    auto* slider = rect->gameObject().AddComponent<Slider>();
    // The bar only displays a value: users cannot drag it, and changes are meant to come through
    // the returned controller.
    slider->SetInteractable(false);
    slider->SetFillRect(bar);
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    auto* controller = rect->gameObject().AddComponent<Utils::SliderController>();
    controller->Wire(slider, valueText);
    return controller;
}

}  // namespace StompwellScripts::Progress
