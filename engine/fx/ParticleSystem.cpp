/*
 * Simulates particles in a vector of slots that are reused, not erased: a dead slot keeps its
 * hidden child object for the next spawn. Each frame Update passes the delta to Step, which first
 * ages, moves and draws the living and then emits, so a particle spawned there is first moved in
 * the following step.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine::fx {

float ParticleSystem::Range(float low, float high) {
    // Equal or reversed bounds give low and use up no random number.
    if (!(high > low)) return low;
    return std::uniform_real_distribution<float>(low, high)(_random);
}

int ParticleSystem::AliveCount() const {
    return static_cast<int>(
        std::count_if(_particles.begin(), _particles.end(), [](const Particle& p) { return p.alive; }));
}

void ParticleSystem::Play() {
    _emitting = true;
    _emitted = 0;
    _owed = 0;
    for (int i = 0; i < _settings.burst; ++i) Spawn();
}

void ParticleSystem::Stop(bool clear) {
    _emitting = false;
    if (!clear) return;
    for (Particle& p : _particles) {
        p.alive = false;
        if (GameObject* object = p.object.Get()) object->SetActive(false);
    }
}

void ParticleSystem::Spawn() {
    if (AliveCount() >= _settings.maxParticles) return;
    auto slot =
        std::find_if(_particles.begin(), _particles.end(), [](const Particle& p) { return !p.alive; });
    if (slot == _particles.end()) {
        // Reached only when every slot is alive, so growth never takes the pool past the cap. It
        // may move the particles in memory, so no reference to one can be held across a Spawn.
        _particles.push_back({});
        slot = std::prev(_particles.end());
    }
    Particle& p = *slot;
    if (!p.object) {
        GameObject* object = ui::CreateUIObject("Particle", &gameObject());
        auto* image = object->AddComponent<ui::Image>();
        image->SetRaycastTarget(false);
        image->SetSprite(_settings.sprite);
        p.object = object;
    }
    const float radians = (_settings.angle + Range(-_settings.spread / 2, _settings.spread / 2)) *
                          std::numbers::pi_v<float> / 180.0f;
    const float speed = Range(_settings.speedMin, _settings.speedMax);
    p.position = {0, 0};
    p.velocity = {std::cos(radians) * speed, std::sin(radians) * speed};
    p.age = 0;
    // The floor keeps Draw from dividing by zero.
    p.lifetime = std::max(0.01f, Range(_settings.lifetimeMin, _settings.lifetimeMax));
    p.alive = true;
    p.object->SetActive(true);
    // Drawn at once, or a reused object would show the size and colour last drawn in its previous
    // life.
    Draw(p);
}

void ParticleSystem::Draw(Particle& p) {
    GameObject* object = p.object.Get();
    if (!object) return;
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    ui::RectTransform& rect = ui::RectTransform::Of(*object);
    const float size = _settings.startSize + (_settings.endSize - _settings.startSize) * t;
    rect.SetSizeDelta({size, size});
    rect.SetAnchoredPosition(p.position);
    const ui::Color& a = _settings.startColor;
    const ui::Color& b = _settings.endColor;
    if (auto* image = object->GetComponent<ui::Image>())
        image->SetColor(
            {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t});
}

void ParticleSystem::Step(float seconds) {
    if (seconds <= 0) return;
    for (Particle& p : _particles) {
        if (!p.alive) continue;
        p.age += seconds;
        if (p.age >= p.lifetime) {
            p.alive = false;
            if (GameObject* object = p.object.Get()) object->SetActive(false);
            continue;
        }
        p.velocity.y -= _settings.gravity * seconds;
        p.position = p.position + p.velocity * seconds;
        Draw(p);
    }
    if (!_emitting) return;
    _emitted += seconds;
    // Fractions carry over: a rate of 10 over 0.25 s owes 2.5, so two spawn and 0.5 waits. Spawns
    // dropped at the cap are still paid off, so no backlog builds up.
    _owed += _settings.rate * seconds;
    while (_owed >= 1) {
        _owed -= 1;
        Spawn();
    }
    if (_emitted >= _settings.duration) {
        if (_settings.looping) {
            // The overshoot counts towards the next round: 0.75 s into a 0.5 s duration leaves
            // 0.25. The floor avoids a zero divisor, for which fmod gives NaN.
            _emitted = std::fmod(_emitted, std::max(_settings.duration, 0.001f));
            for (int i = 0; i < _settings.burst; ++i) Spawn();
        } else {
            _emitting = false;
        }
    }
}

void ParticleSystem::Update() {
    Step(Time::deltaTime());
}

}  // namespace engine::fx
