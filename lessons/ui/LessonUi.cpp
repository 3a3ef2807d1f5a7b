/*
 * Turns keys, scores and cover sizes into what a lesson screen displays. The functions are
 * independent of one another and keep no state. Text and CoverId also read global state, the
 * loaded language and the current screen device, and fall back when it is absent.
 */
#include "lessons/ui/LessonUi.h"

#include <algorithm>

#include "lessons/engine/Lesson.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/ui/UiUtils.h"

namespace StompwellScripts::Lessons::Ui {

std::string Text(const std::string& key) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return key;
    return i18n::LocalizationManager::GetLocalizedValue(key);
}

int StarsOf(float score) {
    return LessonUtils::ConvertToNumberOfStars(std::clamp(score, 0.0f, 1.0f));
}

std::string CoverId(const Content::Data::SamplePack& pack, Content::Data::CoverSize size) {
    if (!pack.Images) return "";
    // Without a device to choose the resolution, the 2x file of the requested size is used.
    if (const auto* device = Screen::ScreenDevice::Get()) return pack.GetCoverId(size, *device);
    const Content::Data::SamplePackImages& i = *pack.Images;
    switch (size) {
        case Content::Data::CoverSize::Small:
            return i.Small2x;
        case Content::Data::CoverSize::Medium:
            return i.Medium2x;
        case Content::Data::CoverSize::Large:
            return i.Large2x;
    }
    return "";
}

std::string PercentText(float percent) {
    return Utils::FormatCustomNumber(percent, "0") + "%";
}

}  // namespace StompwellScripts::Lessons::Ui

namespace StompwellScripts::Lessons::Ui {

std::string Format(std::string text, const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        // The search goes on after the inserted text, so an argument containing its own
        // placeholder cannot loop forever. A placeholder for a later index inside it is still
        // replaced.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + arguments[i].size()))
            text.replace(at, placeholder.size(), arguments[i]);
    }
    return text;
}

}  // namespace StompwellScripts::Lessons::Ui
