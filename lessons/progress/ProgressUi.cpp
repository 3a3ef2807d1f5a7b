/*
 * Turns localisation keys into display text and builds the fixed-height rows and accuracy bars
 * used by lists. The text helpers first test whether a language is loaded and fall back to the key
 * when none is, so text can be asked for before localisation is ready. The UI helpers add objects
 * and components under the rect they are given.
 */
#include "lessons/progress/ProgressUi.h"

#include "engine/ui/Layout.h"
#include "engine/ui/kit/Build.h"
#include "lessons/progress/ProgressServices.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Progress {

// The search resumes after the inserted argument, so an argument that itself holds "{0}" is not
// expanded again and the loop ends. "{0} of {0}" with "7" becomes "7 of 7".
std::string FormatText(std::string_view text, const std::string& argument) {
    std::string out(text);
    for (std::size_t at = out.find("{0}"); at != std::string::npos;
         at = out.find("{0}", at + argument.size()))
        out.replace(at, 3, argument);
    return out;
}

std::string Localized(const std::string& key) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return key;
    return i18n::LocalizationManager::GetLocalizedValue(key);
}

// With no language loaded, a key without "{0}" comes back unchanged and the count does not appear.
std::string LocalizedCount(const std::string& key, int count) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return FormatText(key, std::to_string(count));
    return i18n::LocalizationManager::GetLocalizedCount(key, count);
}

}  // namespace StompwellScripts::Progress

namespace StompwellScripts::Progress::Ui {

using namespace engine::ui;

RectTransform* Row(const std::string& name, RectTransform* list, float height) {
    RectTransform* row = CreateRect(name, list);
    row->gameObject().AddComponent<LayoutElement>()->preferredHeightValue = height;
    return row;
}

Utils::SliderController* AddBar(RectTransform* rect, Color fill, Text* valueText) {
    kit::Picture(rect->gameObject(), "rounded_rect_small", Track);
    RectTransform* area = kit::Span("FillArea", rect, {0, 0}, {1, 1});
    RectTransform* bar = kit::Span("Fill", area, {0, 0}, {1, 1});
    kit::Picture(bar->gameObject(), "rounded_rect_small", fill);
    auto* slider = rect->gameObject().AddComponent<Slider>();
    slider->SetInteractable(false);
    slider->SetFillRect(bar);
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    auto* controller = rect->gameObject().AddComponent<Utils::SliderController>();
    controller->Wire(slider, valueText);
    return controller;
}

}  // namespace StompwellScripts::Progress::Ui
