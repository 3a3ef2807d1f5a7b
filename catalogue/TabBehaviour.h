#pragma once
// The catalogue's tab views share the screens' tab base.
#include "shell/screens/TabBehaviour.h"

namespace StompwellScripts::Catalogue {

using TabBehaviour = Screen::TabBehaviour;

}  // namespace StompwellScripts::Catalogue
