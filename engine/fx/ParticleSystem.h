#pragma once
// A small particle system for the UI: an emitter that spawns sprites at its centre (a burst, a
// rate, or both) for a duration or looping, each particle with its own lifetime and velocity
// under gravity, its colour and size blended from start to end over its life. Particles are
// pooled child images, so the UI renderer draws them with the rest of the canvas.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Math.h"

namespace engine::fx {

struct ParticleSettings {
    float duration = 1.0f;  // seconds of emission per play
    bool looping = false;   // emission starts again after each duration
    int burst = 0;          // particles spawned at once when playing starts
    float rate = 0;         // particles per second while emitting
    int maxParticles = 64;  // alive at once; spawns beyond are dropped
    float lifetimeMin = 0.6f, lifetimeMax = 1.0f;
    float speedMin = 200, speedMax = 400;  // units per second
    float angle = 90;                      // degrees of the emission direction (90 is up)
    float spread = 360;                    // degrees around it
    float gravity = 0;                     // units per second squared, downwards
    ui::Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
    float startSize = 40, endSize = 0;
    std::shared_ptr<ui::Sprite> sprite;
    std::uint32_t seed = 1;
};

class ParticleSystem : public Behaviour {
public:
    struct Particle {
        ui::Vector2 position;
        ui::Vector2 velocity;
        float age = 0;
        float lifetime = 1;
        WeakRef<GameObject> object;
        bool alive = false;
    };

    ParticleSystem() = default;
    explicit ParticleSystem(ParticleSettings settings)
        : _settings(std::move(settings)), _random(_settings.seed) {}

    // Starts emitting (the burst first); a play while playing starts the emission again.
    void Play();
    // Ends the emission; the particles alive finish their lives unless cleared.
    void Stop(bool clear = false);
    bool isPlaying() const { return _emitting; }
    bool isAlive() const { return _emitting || AliveCount() > 0; }
    int AliveCount() const;

    // Moves the system on by the given seconds (Update does it with the frame's delta).
    void Step(float seconds);

    ParticleSettings& settings() { return _settings; }
    const std::vector<Particle>& particles() const { return _particles; }

protected:
    void Update() override;
    void OnDisable() override { Stop(true); }

private:
    void Spawn();
    void Draw(Particle& particle);
    float Range(float low, float high);

    ParticleSettings _settings;
    std::mt19937 _random{1};
    std::vector<Particle> _particles;
    bool _emitting = false;
    float _emitted = 0;  // seconds of the current emission
    float _owed = 0;     // fractional particles due from the rate
};

}  // namespace engine::fx
