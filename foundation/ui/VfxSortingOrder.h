#pragma once
// A scene-editing aid: when its settings are validated in the editor it gives the renderer of a
// visual effect its drawing order, which is then saved with the scene. It does nothing while
// the application runs.
#include "engine/ui/Renderer.h"

namespace Orvix::Kit::UIKit {

class VfxSortingOrder final : public engine::ui::UIBehaviour {
public:
    int _sortingOrder = 0;
    engine::WeakRef<engine::ui::Renderer> _renderer;

    // The editor's validation step; scene tools call it when they build a scene description.
    void OnValidate();

    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const engine::ui::CloneMap& map) override;
};

}  // namespace Orvix::Kit::UIKit
