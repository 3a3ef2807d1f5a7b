/*
 * Turns a raw score into stars, clamping it first so that 1.2 counts as 1.0, and a percentage into
 * text.
 */
#include "lessons/ui/Scores.h"

#include <algorithm>

#include "lessons/engine/Lesson.h"
#include "shell/utils/ui/UiUtils.h"

namespace StompwellScripts::Lessons {

int StarsOf(float score) {
    return LessonUtils::ConvertToNumberOfStars(std::clamp(score, 0.0f, 1.0f));
}

std::string PercentText(float percent) {
    return Utils::FormatCustomNumber(percent, "0") + "%";
}

}  // namespace StompwellScripts::Lessons
