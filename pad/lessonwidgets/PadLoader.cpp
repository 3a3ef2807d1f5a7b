/*
 * Builds and drives a countdown gauge out of radial images, turning pivots and one word. Fill sets
 * the tolerance share and the speed; Update then adds to the fill frame by frame, and UpdateGauge
 * swaps the word at the tolerance, turns the handle and ends the run at 1. The amount filled is
 * kept in the loader image alone, and fill() reads it back from there. Show, Reset and Fill leave
 * the frozen flag and the stop value as they are, so the caller has to lift those itself.
 */
#include "pad/lessonwidgets/PadLoader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "pad/lessonwidgets/WidgetShapes.h"

namespace StompwellScripts::LessonWidgets {

using engine::ui::Color;
using engine::ui::Image;
using engine::ui::RectTransform;

namespace {

constexpr int kRadialTop = 2;
constexpr float kLabelFontSize = 44.0f;
// On a pad much smaller than the reference (the decks of a 4:3 screen held sideways) the word
// keeps this size, which reads there as a phone's does, and shrinks only to fit its circle.
constexpr float kMinLabelFontSize = 34.0f;
// Insets and marker sizes at the reference pad; every resize scales them with the pad.
constexpr float kRingInset = 40.0f;
constexpr float kInnerInset = 26.0f;
constexpr float kLabelInset = 30.0f;
constexpr float kToleranceDot = 22.0f;
constexpr float kHandleDot = 34.0f;
constexpr Color kToleranceColor{0.11f, 0.99f, 0.41f, 1};

// Works on a rect whose anchors span its parent: the lower-left corner moves in by the margin and
// the upper-right one by its negative.
void SetInset(RectTransform& rect, float margin) {
    rect.SetOffsetMin({margin, margin});
    rect.SetOffsetMax({-margin, -margin});
}

// The fill starts at the top. Clockwise suits the loader; the tolerance arc goes the other way
// from the same point and so covers the last share of the loader's path.
Image* RadialRing(RectTransform& parent, const char* name, Color color, bool clockwise) {
    Image* ring = AddImage(*Stretched(name, parent), "ring", color);
    ring->SetType(Image::Type::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    ring->SetFillOrigin(kRadialTop);
    ring->SetFillClockwise(clockwise);
    return ring;
}

// The dot is the pivot's first child. It hangs a quarter of its size below the top edge, 5.5 for a
// dot of 22, and that offset has to be set again with every size.
void SizeMarker(RectTransform* pivot, float size) {
    if (!pivot || pivot->childCount() == 0) return;
    RectTransform* dot = pivot->GetChild(0);
    dot->SetSizeDelta({size, size});
    dot->SetAnchoredPosition({0, -size * 0.25f});
}

// A marker at the ring's top on a full-size pivot, so that turning it moves it along the ring.
RectTransform* RingMarker(RectTransform& parent, const char* name, Color color, float size) {
    RectTransform* pivot = Stretched(name, parent);
    RectTransform* dot = engine::ui::CreateRect("Dot", pivot);
    dot->SetAnchors({0.5f, 1}, {0.5f, 1});
    AddImage(*dot, "circle", color);
    SizeMarker(pivot, size);
    return pivot;
}

}  // namespace

PadLoader* PadLoader::Build(RectTransform& parent) {
    RectTransform* root = Stretched("PadLoader", parent, kRingInset);
    Parts parts;
    parts.innerCircle = AddImage(*Stretched("InnerCircle", *root, kInnerInset), "circle", LightColor);
    RadialRing(*root, "Track", {1, 1, 1, 0.25f}, true);
    parts.toleranceCircle = RadialRing(*root, "ToleranceCircle", kToleranceColor, false);
    parts.loader = RadialRing(*root, "Loader", LightColor, true);
    parts.toleranceStart = RingMarker(*root, "ToleranceStart", kToleranceColor, kToleranceDot);
    parts.handle = RingMarker(*root, "Handle", LightColor, kHandleDot);
    RectTransform* labelRect = Stretched("CentralLabel", *root, kLabelInset);
    auto* label = labelRect->gameObject().AddComponent<engine::ui::Text>();
    label->SetFontSize(static_cast<int>(kLabelFontSize));
    label->SetFontStyle(engine::ui::FontStyle::Bold);
    label->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    // FitLabel decides the width by changing the font size, so the text must not wrap by itself.
    label->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Overflow;
    label->SetRaycastTarget(false);
    parts.centralLabel = label;
    // The component copies the parts, so all of them have to be filled in before this.
    auto* loader = root->gameObject().AddComponent<PadLoader>(parts);
    loader->Reset();
    root->gameObject().SetActive(false);
    return loader;
}

void PadLoader::Show() {
    Reset();
    gameObject().SetActive(true);
}

void PadLoader::Hide() {
    gameObject().SetActive(false);
}

bool PadLoader::IsVisible() const {
    return gameObject().activeSelf();
}

// Stops the run and restores the start look. The handle is hidden until Fill asks for a run with a
// length.
void PadLoader::Reset() {
    SetFill(0.0f);
    _running = false;
    _reachedTolerance = false;
    _animSpeed = 0.0f;
    if (_parts.handle) _parts.handle->SetLocalRotation(0.0f);
    SetHandleVisible(false);
    SetCentralText(START_KEY, DarkColorText);
    if (_parts.innerCircle) _parts.innerCircle->SetColor(LightColor);
}

void PadLoader::Fill(float duration, float toleranceDuration, bool firstLessonStep) {
    if (firstLessonStep) {
        // The start state is a still picture: fill and tolerance arc are both whole, and with
        // _running off Update leaves them alone.
        SetFill(1.0f);
        SetTolerance(1.0f);
        SetCentralText(START_KEY, DarkColorText);
        if (_parts.innerCircle) _parts.innerCircle->SetColor(LightColor);
        SetHandleVisible(false);
        _running = false;
        return;
    }
    // With a duration of 2 s and a tolerance of 0.5 s the share is 0.25 and the speed 0.5 per
    // second, so the word changes at fill 0.75, after 1.5 s. A tolerance longer than the run is
    // cut to 1, and the word changes at the first update.
    SetTolerance(duration > 0.0f ? std::clamp(toleranceDuration / duration, 0.0f, 1.0f) : 0.0f);
    SetFill(0.0f);
    _reachedTolerance = false;
    SetCentralText(WAIT_KEY, LightColor);
    if (_parts.innerCircle) _parts.innerCircle->SetColor(DarkColorLoader);
    SetHandleVisible(duration > 0.0f);
    // A zero-length run has no speed to divide by: it is complete at the next frame.
    _animSpeed = duration > 0.0f ? 1.0f / duration : std::numeric_limits<float>::infinity();
    _running = true;
}

void PadLoader::SubtractDuration(float seconds) {
    // An infinite speed times 0 seconds would not be a number, so a zero-length run is completed
    // directly. Otherwise 0.4 s at speed 0.5 adds 0.2, even while the loader is frozen.
    if (std::isinf(_animSpeed)) {
        SetFill(1.0f);
    } else {
        SetFill(fill() + _animSpeed * seconds);
    }
    UpdateGauge();
}

void PadLoader::HandlePadResize(float scaleRatio) {
    if (scaleRatio <= 0) return;
    // The ring follows the pad through its anchors; its insets and markers keep their share of it.
    SetInset(rectTransform(), kRingInset * scaleRatio);
    if (_parts.innerCircle) SetInset(_parts.innerCircle->rectTransform(), kInnerInset * scaleRatio);
    SizeMarker(_parts.toleranceStart, kToleranceDot * scaleRatio);
    SizeMarker(_parts.handle, kHandleDot * scaleRatio);
    if (!_parts.centralLabel) return;
    SetInset(_parts.centralLabel->rectTransform(), kLabelInset * scaleRatio);
    // At ratio 0.5 the word would get 22 and is held at 34; at 1.2 it gets 53, rounded from 52.8.
    _labelFontSize = static_cast<int>(std::lround(std::max(kLabelFontSize * scaleRatio, kMinLabelFontSize)));
    FitLabel();
}

// The circle also changes width through its anchors alone, without HandlePadResize, and the word
// has to be measured again then.
void PadLoader::OnRectTransformDimensionsChange() {
    FitLabel();
}

void PadLoader::FitLabel() {
    engine::ui::Text* label = _parts.centralLabel;
    if (!label) return;
    // Back to the full size first: the preferred width below must be that of the unshrunk word, or
    // one shrink would build on another.
    label->SetFontSize(_labelFontSize);
    // The circle is narrower at the word's top and bottom than across its middle; a tenth of that
    // width stays clear, so that a long word ("Attendez") keeps off the ring and its handle.
    const float diameter = _parts.innerCircle ? _parts.innerCircle->rectTransform().rect().width
                                              : label->rectTransform().rect().width;
    // The room is the circle's chord at the word's top edge. For a diameter of 100 and size 34,
    // half the height is 12.75 and the room about 87; a word 120 wide then drops to size 24. A
    // circle without room yet keeps the full size.
    const float halfHeight = 0.375f * static_cast<float>(_labelFontSize);
    const float room = 0.9f * 2.0f * std::sqrt(std::max(0.0f, diameter * diameter / 4 - halfHeight * halfHeight));
    const float needed = label->preferredWidth();
    if (room <= 0 || needed <= room) return;
    label->SetFontSize(static_cast<int>(std::floor(static_cast<float>(_labelFontSize) * room / needed)));
}

// State None only halts the fill where it stands. _running is untouched, so Resume lets an
// unfinished run go on from the fill now shown.
void PadLoader::Freeze(LoaderFreezeState state) {
    _frozen = true;
    if (state == LoaderFreezeState::FreezeOnPerfect) {
        SetFill(0.0f);
        if (_parts.handle) _parts.handle->SetLocalRotation(-360.0f);
        SetHandleVisible(true);
    } else if (state == LoaderFreezeState::FreezeOnGood) {
        SetFill(_tolerance);
        if (_parts.handle) _parts.handle->SetLocalRotation((1.0f - fill()) * -360.0f);
    }
}

float PadLoader::fill() const {
    return _parts.loader ? _parts.loader->fillAmount() : 0.0f;
}

const std::string& PadLoader::centralText() const {
    // Gives the returned reference something lasting to point to when there is no label.
    static const std::string none;
    return _parts.centralLabel ? _parts.centralLabel->text() : none;
}

void PadLoader::Update() {
    if (!_running || _frozen) return;
    const float step = std::isinf(_animSpeed) ? 1.0f : engine::Time::deltaTime() * _animSpeed;
    // Held at a stop value below 1 the run stays on, so raising the stop lets the fill move again.
    SetFill(std::min(_stopValue, fill() + step));
    UpdateGauge();
}

void PadLoader::UpdateGauge() {
    const float value = fill();
    // The flag makes the change of word and colour happen once in a run instead of on each frame.
    // With a tolerance of 0 it falls together with the end of the run.
    if (!_reachedTolerance && value >= 1.0f - _tolerance) {
        _reachedTolerance = true;
        SetCentralText(TAP_KEY, DarkColorText);
        if (_parts.innerCircle) _parts.innerCircle->SetColor(LightColor);
    }
    if (value < 1.0f) {
        // At fill 0.25 the pivot turns by 270 degrees, the same place as a quarter turn the other
        // way.
        if (_parts.handle) _parts.handle->SetLocalRotation((1.0f - value) * 360.0f);
        return;
    }
    // Whatever the last step added, a finished run rests at exactly 1.
    SetFill(1.0f);
    SetHandleVisible(false);
    _running = false;
}

void PadLoader::SetTolerance(float tolerance) {
    _tolerance = tolerance;
    if (_parts.toleranceCircle) _parts.toleranceCircle->SetFillAmount(tolerance);
    // For a tolerance of 0.25 this is -270 degrees, the same place as 90, where the arc begins.
    if (_parts.toleranceStart) _parts.toleranceStart->SetLocalRotation((1.0f - tolerance) * -360.0f);
}

void PadLoader::SetFill(float value) {
    if (_parts.loader) _parts.loader->SetFillAmount(value);
}

void PadLoader::SetCentralText(const char* key, Color color) {
    if (!_parts.centralLabel) return;
    _parts.centralLabel->SetText(Localized(key));
    _parts.centralLabel->SetColor(color);
    // Another word has another width, so the size is worked out anew.
    FitLabel();
}

void PadLoader::SetHandleVisible(bool visible) {
    if (_parts.handle) _parts.handle->gameObject().SetActive(visible);
}

}  // namespace StompwellScripts::LessonWidgets
