#pragma once
// The onboarding's templates over the composition roots' services: the chosen genre's first pack
// becomes the pack the pad scene's launch lands on.
namespace StompwellScripts::Onboarding {

void RegisterOnboardingTemplates();

}  // namespace StompwellScripts::Onboarding
