// The particle system on the manual clock: a burst, a rate over a duration, lives that end,
// colour and size over life, stop and clear.
#include "engine/fx/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/RectTransform.h"

namespace engine::fx {
namespace {

class ParticleSystemTest : public testing::EngineTest {
protected:
    GameObject* root = ui::CreateUIObject("Fx", nullptr);
    void TearDown() override { GameObject::Destroy(root); }
    ParticleSystem* Make(ParticleSettings s) { return root->AddComponent<ParticleSystem>(s); }
};

TEST_F(ParticleSystemTest, ABurstLivesItsLifetimeWhileItsColourAndSizeBlend) {
    ParticleSettings s;
    s.burst = 5;
    s.lifetimeMin = s.lifetimeMax = 1.0f;
    s.speedMin = s.speedMax = 100;
    s.angle = 90;
    s.spread = 0;
    s.startColor = {1, 0, 0, 1};
    s.endColor = {0, 0, 1, 0};
    s.startSize = 40;
    s.endSize = 0;
    ParticleSystem* fx = Make(s);
    fx->Play();
    EXPECT_EQ(fx->AliveCount(), 5);
    fx->Step(0.5f);
    const ParticleSystem::Particle& p = fx->particles().front();
    EXPECT_NEAR(p.position.y, 50, 0.01f);
    EXPECT_NEAR(p.position.x, 0, 0.01f);
    auto* image = p.object->GetComponent<ui::Image>();
    EXPECT_NEAR(image->color().r, 0.5f, 1e-4f);
    EXPECT_NEAR(image->color().a, 0.5f, 1e-4f);
    EXPECT_NEAR(ui::RectTransform::Of(*p.object).sizeDelta().x, 20, 1e-3f);
    // The burst does not repeat after a non-looping duration: all are gone past their lives.
    fx->Step(0.6f);
    EXPECT_EQ(fx->AliveCount(), 0);
    EXPECT_FALSE(fx->isAlive());
    EXPECT_FALSE(p.object->activeSelf());
}

TEST_F(ParticleSystemTest, ARateEmitsOverItsDurationAndStopKeepsOrClearsTheLiving) {
    ParticleSettings s;
    s.rate = 10;
    s.duration = 1;
    s.lifetimeMin = s.lifetimeMax = 5;
    s.gravity = 100;
    ParticleSystem* fx = Make(s);
    fx->Play();
    for (int i = 0; i < 20; ++i) fx->Step(0.1f);
    EXPECT_EQ(fx->AliveCount(), 10);
    EXPECT_FALSE(fx->isPlaying());
    fx->Play();
    fx->Step(0.35f);
    fx->Stop();
    EXPECT_EQ(fx->AliveCount(), 13);
    fx->Step(0.3f);
    EXPECT_EQ(fx->AliveCount(), 13);  // no new ones after a stop
    fx->Stop(true);
    EXPECT_EQ(fx->AliveCount(), 0);
}

TEST_F(ParticleSystemTest, TheCapDropsSpawnsAndALoopRepeatsItsBurst) {
    ParticleSettings s;
    s.burst = 4;
    s.maxParticles = 6;
    s.looping = true;
    s.duration = 0.5f;
    s.lifetimeMin = s.lifetimeMax = 10;
    ParticleSystem* fx = Make(s);
    fx->Play();
    fx->Step(0.5f);
    EXPECT_EQ(fx->AliveCount(), 6);
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_EQ(root->childCount(), 6u);  // pooled: never more objects than the cap
}

}  // namespace
}  // namespace engine::fx
