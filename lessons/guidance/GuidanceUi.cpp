/*
 * Turns an existing object into a button: a rounded picture takes the clicks, and a stretched
 * child carries the centred text, inset by 24 at both sides.
 */
#include "lessons/guidance/GuidanceUi.h"

#include "engine/ui/kit/Build.h"
#include "shell/i18n/TranslatableElement.h"

namespace StompwellScripts::Tutorial::Ui {

using namespace engine::ui::kit;

engine::ui::Button* RoundedButton(engine::GameObject& object, engine::ui::Color color, const std::string& key,
                                  int size, engine::ui::Color labelColor) {
    engine::ui::Button* button = Clickable(object, Picture(object, "rounded_rect", color, true));
    engine::GameObject* label = Stretch("Label", &object, {0, 0}, {1, 1}, {24, 0}, {-24, 0});
    engine::ui::Text* text = Label(*label, size, labelColor, engine::ui::TextAnchor::MiddleCenter, true);
    // With an empty key the label still exists but is bound to no translation.
    if (!key.empty()) i18n::Translated(text, key);
    return button;
}

}  // namespace StompwellScripts::Tutorial::Ui
