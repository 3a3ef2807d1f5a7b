#pragma once
// The demo scenes' plain controls: a canvas over a dark backdrop, buttons, text fields and a
// status line, placed by their top edge and a horizontal span of the canvas.
#include <string>

#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Orvix::Kit::Demo {

struct Span {
    float from = 0.1f, to = 0.9f;
};

engine::ui::RectTransform* DemoCanvas(const std::string& name);
engine::ui::Button* DemoButton(engine::ui::RectTransform* parent, const std::string& label, float top,
                               Span span = {});
engine::ui::InputField* DemoInput(engine::ui::RectTransform* parent, const std::string& placeholder,
                                  float top, Span span = {});
// A wrapping text in the lower part of the canvas.
engine::ui::Text* DemoStatus(engine::ui::RectTransform* parent);

}  // namespace Orvix::Kit::Demo
