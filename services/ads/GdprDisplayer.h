#pragma once
// The pad scene's component through which the ads kit shows its consent dialog. The ads
// manager's current form asks for no consent, so the component holds nothing yet.
#include "engine/core/Component.h"

namespace StompwellScripts::Ads {

class GdprDisplayer : public engine::Behaviour {};

}  // namespace StompwellScripts::Ads
