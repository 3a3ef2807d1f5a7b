#pragma once
// Base of every tab view inside a tab screen: showing and hiding are the view's activation.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace StompwellScripts::Screen {

class TabBehaviour : public engine::Behaviour {
public:
    virtual void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }
};

}  // namespace StompwellScripts::Screen
