/*
 * Ties a behaviour's enabled flag, destruction and routines to the engine. Enabling and disabling
 * go through the owning GameObject, which runs the hooks, while the destructor and the base update
 * hooks take the behaviour out of the engine's lists directly.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

const std::string& Component::name() const {
    return gameObject_->name();
}

// A behaviour freed while still live leaves the engine's lists here, or they would keep a dangling
// pointer; OnDisable is not called.
Behaviour::~Behaviour() {
    if (!Engine::HasCurrent()) return;
    if (live_) {
        live_ = false;
        GameObject::HierarchyChanged();
        Engine::Current().LeftLive(*this);
    }
    if (!routines_.empty()) StopAllRoutines();
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject_ || IsDestroyed()) return;
    if (value) {
        if (gameObject_->activeInHierarchy()) gameObject_->Activate(*this);
    } else {
        gameObject_->Deactivate(*this);
    }
}

void Behaviour::Update() {
    // Clearing the flag keeps BecameLive from listing it again after a later enable.
    wantsUpdate_ = false;
    Engine::Current().DropFromUpdates(*this, false);
}

void Behaviour::LateUpdate() {
    wantsLateUpdate_ = false;
    Engine::Current().DropFromUpdates(*this, true);
}

bool Behaviour::isActiveAndEnabled() const {
    return live_;
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (IsDestroyed() || !gameObject_ || !gameObject_->activeInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '" +
                   (gameObject_ ? gameObject_->name() : std::string("?")) + "' is inactive");
        return {};
    }
    return Engine::Current().routines().Start(std::move(routine), this);
}

void Behaviour::StopAllRoutines() {
    if (!routines_.empty() && Engine::HasCurrent()) Engine::Current().routines().StopAll(*this);
}

}  // namespace engine
