/*
 * Drives the square cursor frame of a pad target by one progress value, 0 at the outer padding and
 * 1 on the target square. Animate sets only a speed, which Update turns into progress frame by
 * frame until End pins the cursor on the target. Animate goes on from the current progress, so a
 * fresh approach needs Reset first.
 */
#include "pad/lessonwidgets/PadTarget.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "pad/lessonwidgets/WidgetShapes.h"

namespace StompwellScripts::LessonWidgets {

using engine::ui::RectTransform;

PadTargetBehaviour::Built PadTargetBehaviour::Build(RectTransform& parent) {
    RectTransform* root = Stretched("PadTarget", parent);
    RectTransform* target = engine::ui::CreateRect("Target", root);
    target->SetAnchors({MaxCursorPadding, MaxCursorPadding}, {1 - MaxCursorPadding, 1 - MaxCursorPadding});
    target->SetOffsetMin({0, 0});
    target->SetOffsetMax({0, 0});
    AddFrame(*target, 0.12f, {1, 1, 1, 0.9f});
    RectTransform* cursor = engine::ui::CreateRect("Cursor", root);
    cursor->SetOffsetMin({0, 0});
    cursor->SetOffsetMax({0, 0});
    AddFrame(*cursor, 0.035f, {1, 1, 1, 1});
    Built built;
    built.behaviour = root->gameObject().AddComponent<PadTargetBehaviour>(cursor, target);
    built.target = &target->gameObject();
    built.cursor = &cursor->gameObject();
    built.behaviour->Reset();
    built.target->SetActive(false);
    built.cursor->SetActive(false);
    return built;
}

void PadTargetBehaviour::Reset() {
    _progress = 0.0f;
    Place(0.0f);
}

void PadTargetBehaviour::Animate(float duration) {
    if (duration <= 0.0f) {
        End();
        return;
    }
    _runningSpeed = 1.0f / duration;
}

// The frames are drawn as shares of the pad, so they follow its size without a scale of their
// own.
void PadTargetBehaviour::HandlePadResize(float) {}

void PadTargetBehaviour::Freeze(LoaderFreezeState state) {
    _runningSpeed.reset();
    if (state == LoaderFreezeState::FreezeOnPerfect) End();
}

// The stop value is not taken over: this cursor goes on obeying its own.
void PadTargetBehaviour::Copy(const PadTarget& original) {
    _progress = original.ReadProgress();
    Place(_progress);
    _runningSpeed = original.ReadRunningSpeed();
}

void PadTargetBehaviour::Update() {
    if (!_runningSpeed) return;
    // The speed survives a pause at the stop value, so raising that value lets the cursor move on
    // by itself. Only reaching 1 ends the run.
    _progress = std::min(_stopValue, _progress + engine::Time::deltaTime() * *_runningSpeed);
    if (_progress >= 1.0f) {
        End();
        return;
    }
    Place(_progress);
}

void PadTargetBehaviour::Place(float progress) {
    if (!_cursor) return;
    // Halfway, the padding is 0.116 + 0.245 * 0.5 = 0.2385, so the frame spans 0.2385 to 0.7615 of
    // the pad on both axes.
    const float min = MinCursorPadding + (MaxCursorPadding - MinCursorPadding) * progress;
    _cursor->SetAnchors({min, min}, {1 - min, 1 - min});
}

void PadTargetBehaviour::End() {
    Place(1.0f);
    _progress = 1.0f;
    _runningSpeed.reset();
}

}  // namespace StompwellScripts::LessonWidgets
