#pragma once
// Base of the UI components: a behaviour on an object with a rectangle, told when that
// rectangle's size changes.
#include "engine/core/Component.h"
#include "engine/ui/Clone.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class UIBehaviour : public engine::Behaviour, public Cloneable {
public:
    RectTransform& rectTransform() const { return RectTransform::Of(gameObject()); }

protected:
    friend class RectTransform;
    virtual void OnRectTransformDimensionsChange() {}
    // Copies the enabled flag; subclasses copy their own settings after calling it.
    void CopyBase(const UIBehaviour& from) { SetEnabled(from.enabled()); }
};

}  // namespace engine::ui
