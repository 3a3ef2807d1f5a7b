#pragma once
// A scene renderer outside the UI draw list (a particle effect), with the drawing order it is
// sorted by among the canvases.
#include <string>

#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class Renderer : public UIBehaviour {
public:
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    engine::Component* CloneOnto(engine::GameObject& target) const override;
};

}  // namespace engine::ui
