#pragma once
// The onboarding's templates over the composition roots' services: the chosen genre's first pack
// becomes the pack the pad scene's launch lands on.
#include "onboarding/OnboardingSlide.h"

namespace StompwellScripts::Onboarding {

void RegisterOnboardingTemplates();
// The onboarding's set over the application graph's services, which must be initialised.
OnboardingServices ApplicationServices();

}  // namespace StompwellScripts::Onboarding
