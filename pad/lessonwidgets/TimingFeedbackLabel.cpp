#include "pad/lessonwidgets/TimingFeedbackLabel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "pad/lessonwidgets/WidgetShapes.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/EasingUtils.h"

namespace StompwellScripts::LessonWidgets {

using engine::ui::Color;
using Utils::EasingUtils;

namespace {

constexpr Color Rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Shaded letter by letter like the word, so that both are laid out glyph for glyph alike.
constexpr Color kShadow{0.02f, 0.02f, 0.05f, 1};
constexpr Color kShadowEnd{0.12f, 0.06f, 0.14f, 1};
// The dark copies around the word, in canvas units: a ring that outlines it, so that the pale
// words read over every pad colour and flash, and one lower right that shades it.
constexpr engine::ui::Vector2 kOutline[] = {{-7, 0}, {7, 0},  {0, -7}, {0, 7}, {-5, -5},
                                            {5, -5}, {-5, 5}, {5, 5},  {8, -9}};
const TimingFeedbackStyle kStyles[] = {
    {"lesson_feedback_perfect", Rgb(237, 255, 215), Rgb(24, 253, 104), 0.4f, &EasingUtils::EaseOutQuart},
    {"lesson_feedback_good", Rgb(255, 255, 255), Rgb(210, 210, 210), 0.4f, &EasingUtils::EaseOutQuart},
    {"lesson_feedback_early", Rgb(255, 168, 72), Rgb(255, 145, 16), 0.45f, &EasingUtils::EaseOutCube},
    {"lesson_feedback_late", Rgb(235, 114, 255), Rgb(182, 62, 255), 0.35f, &EasingUtils::EaseOutQuint},
    {"lesson_feedback_miss", Rgb(235, 20, 136), Rgb(255, 98, 182), 0.4f, &EasingUtils::EaseOutQuart},
};

std::string Hex(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char out[8];
    std::snprintf(out, sizeof out, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return out;
}

// The gradient runs along the word, one colour per letter from the start to the end colour.
std::string Gradient(const std::string& text, const Color& from, const Color& to) {
    const std::vector<char32_t> glyphs = engine::DecodeUtf8Lenient(text);
    std::string out;
    const std::size_t n = glyphs.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        const Color c{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                      from.b + (to.b - from.b) * t, 1};
        out += "<color=" + Hex(c) + ">";
        std::string glyph;
        engine::AppendUtf8(glyph, glyphs[i]);
        out += glyph;
        out += "</color>";
    }
    return out;
}

// Labels whose life ended, kept for the next presses: a press then moves one instead of building
// one.
std::vector<engine::WeakRef<TimingFeedbackLabel>>& IdleLabels() {
    static std::vector<engine::WeakRef<TimingFeedbackLabel>> idle;
    return idle;
}

// The word of each status and its two letter-by-letter texts, made again only when the language
// gives another word.
struct Texts {
    std::string word, gradient, shadow;
};
const Texts& TextsOf(StepAccuracyStatus status, const TimingFeedbackStyle& style) {
    static Texts texts[std::size(kStyles)];
    Texts& t = texts[static_cast<std::size_t>(status)];
    std::string word = Localized(style.textKey);
    if (word != t.word || t.gradient.empty()) {
        t.gradient = Gradient(word, style.gradientStart, style.gradientEnd);
        t.shadow = Gradient(word, kShadow, kShadowEnd);
        t.word = std::move(word);
    }
    return t;
}

}  // namespace

const TimingFeedbackStyle& StyleOf(StepAccuracyStatus status) {
    const int index = static_cast<int>(status);
    if (index < 0 || index >= static_cast<int>(std::size(kStyles)))
        throw engine::ArgumentException("Unknown Step Accuracy " + std::to_string(index));
    return kStyles[index];
}

TimingFeedbackLabel* TimingFeedbackLabel::Spawn(engine::ui::RectTransform& parent,
                                                StepAccuracyStatus status) {
    StyleOf(status);
    auto& idle = IdleLabels();
    // One that last rose over this pad is taken first: it needs no move in the tree.
    const engine::GameObject* pad = &parent.gameObject();
    const auto here = std::find_if(idle.begin(), idle.end(), [pad](const auto& ref) {
        const TimingFeedbackLabel* label = ref.Get();
        return label && label->gameObject().parent() == pad;
    });
    if (here != idle.end()) std::iter_swap(here, idle.end() - 1);
    while (!idle.empty()) {
        TimingFeedbackLabel* label = idle.back().Get();
        idle.pop_back();
        if (!label) continue;
        if (label->gameObject().parent() != pad) {
            // Moved as RectTransform::SetParent does without keeping its world place, whose
            // matrix it would work out only to drop.
            label->gameObject().SetParent(&parent.gameObject());
            label->rectTransform().NotifyIfSizeChanged();
        }
        label->rectTransform().SetLocalScale({1, 1, 1});
        label->gameObject().SetActive(true);
        label->Setup(status);
        return label;
    }
    engine::ui::RectTransform* rect = engine::ui::CreateRect("TimingFeedback", &parent);
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta({600, 140});
    auto makeText = [](engine::ui::RectTransform& at) {
        auto* text = at.gameObject().AddComponent<engine::ui::Text>();
        text->SetFontSize(84);
        text->SetFontStyle(engine::ui::FontStyle::Bold);
        text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
        text->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Overflow;
        text->verticalOverflow = engine::ui::Text::VerticalWrapMode::Overflow;
        text->SetRaycastTarget(false);
        return text;
    };
    auto* label = rect->gameObject().AddComponent<TimingFeedbackLabel>();
    for (const engine::ui::Vector2& offset : kOutline) {
        engine::ui::RectTransform* shadow = Stretched("Outline", *rect);
        shadow->SetAnchoredPosition(offset);
        label->_outline.push_back(makeText(*shadow));
    }
    label->_label = makeText(*Stretched("Word", *rect));
    rect->SetLocalScale({1, 1, 1});
    label->Setup(status);
    return label;
}

void TimingFeedbackLabel::Setup(StepAccuracyStatus status) {
    const TimingFeedbackStyle& style = StyleOf(status);
    _status = status;
    if (Screen::ScreenDevice::IsTablet()) rectTransform().SetLocalScale({1.5f, 1.5f, 1});
    const Texts& texts = TextsOf(status, style);
    if (_label->text() != texts.gradient) _label->SetText(texts.gradient);
    _label->SetColor(Color::white());
    for (engine::ui::Text* shadow : _outline) {
        if (shadow->text() != texts.shadow) shadow->SetText(texts.shadow);
        shadow->SetColor(Color::white());
    }
    _speed = 1.0f / style.duration;
    _easing = style.easing;
    _progress = 0.0f;
    rectTransform().SetAnchoredPosition(BasePosition);
}

void TimingFeedbackLabel::Update() {
    _progress += engine::Time::deltaTime() * _speed;
    // Frame times summed in floats fall a hair short of a whole life.
    if (_progress >= 1.0f - 1e-4f) _progress = 1.0f;
    Apply();
    if (_progress < 1.0f) return;
    gameObject().SetActive(false);
    IdleLabels().push_back(this);
}

void TimingFeedbackLabel::Apply() {
    const float eased = std::clamp(_easing(_progress), 0.0f, 1.0f);
    rectTransform().SetAnchoredPosition(BasePosition + (FinalPosition - BasePosition) * eased);
    if (_progress < 0.5f) return;
    const float alpha = 2.0f - 2.0f * _progress;
    _label->SetColor({1, 1, 1, alpha});
    for (engine::ui::Text* shadow : _outline) shadow->SetColor({1, 1, 1, alpha});
}

void TimingFeedbackLabels::Display(const std::vector<engine::ui::RectTransform*>& parents,
                                   StepAccuracyStatus status) {
    for (engine::ui::RectTransform* parent : parents)
        if (parent) TimingFeedbackLabel::Spawn(*parent, status);
}

}  // namespace StompwellScripts::LessonWidgets
