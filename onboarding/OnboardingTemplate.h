#pragma once
// The onboarding's templates, phone and 4:3, built in code: the four slides over the progress
// dots and the next button, and the genre tiles from the generated genre assets.
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "onboarding/OnboardingCategorySelection.h"
#include "onboarding/OnboardingManager.h"

namespace StompwellScripts::Onboarding {

struct OnboardingTemplates {
    static constexpr const char* PhoneTemplateName = "CustomOnboarding";
    static constexpr const char* TabletTemplateName = "CustomOnboardingTablet";

    // The onboarding object under the parent; its container is laid out to fill the rectangle it
    // is moved into.
    static OnboardingManager* Build(engine::GameObject* parent, bool tablet,
                                    std::vector<OnboardingCategorySelectionSo> categories);
    // Both templates over the generated genres; released runs as an onboarding goes.
    static void Register(std::function<void()> released);
};

// The genres of the catalogue with their generated covers and music ("Onboarding/<key>.png"
// and ".opus"); a genre whose files are missing is left out, with an error in the log.
std::vector<OnboardingCategorySelectionSo> GeneratedCategories();

}  // namespace StompwellScripts::Onboarding
