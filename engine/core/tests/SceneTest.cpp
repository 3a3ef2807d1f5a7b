#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;

class SceneTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine->scenes().RegisterScene(0, "Launch", [](engine::Scene&) {
            GameObject::Create("launch-root");
            GameObject* kept = GameObject::Create("kept");
            engine::Engine::Current().scenes().DontDestroyOnLoad(*kept);
        });
        engine->scenes().RegisterScene(1, "Pad", [](engine::Scene&) { GameObject::Create("pad-root"); });
    }
};

TEST_F(SceneTest, LoadsAdditivelyUnloadsAndKeepsPersistentObjects) {
    auto& scenes = engine->scenes();
    auto op = scenes.LoadSceneAsync(0, LoadSceneMode::Single);
    EXPECT_FALSE(op->isDone()) << "loads happen in a later frame";
    Frame();
    ASSERT_TRUE(op->isDone());
    engine::Scene* launch = scenes.GetSceneByBuildIndex(0);
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(&scenes.GetActiveScene(), launch);
    EXPECT_EQ(launch->rootCount(), 1u);
    EXPECT_EQ(scenes.dontDestroyOnLoadScene().rootCount(), 1u);

    auto pad = scenes.LoadSceneAsync(1, LoadSceneMode::Additive);
    Frame();
    EXPECT_TRUE(pad->isDone());
    EXPECT_EQ(scenes.LoadedScenes().size(), 2u);
    EXPECT_EQ(&scenes.GetActiveScene(), launch) << "an additive load keeps the active scene";

    engine::WeakRef<GameObject> launchRoot(launch->GetRootGameObjects()[0]);
    auto unload = scenes.UnloadSceneAsync(0);
    ASSERT_NE(unload, nullptr);
    Frame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_FALSE(launchRoot);
    EXPECT_EQ(scenes.GetSceneByBuildIndex(0), nullptr);
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(scenes.dontDestroyOnLoadScene().rootCount(), 1u) << "kept across the unload";

    EXPECT_THROW(scenes.LoadSceneAsync(7), engine::ArgumentException);
    EXPECT_EQ(scenes.UnloadSceneAsync(5), nullptr);
}

TEST_F(SceneTest, TemplatesInstantiateUnderAParent) {
    engine::Templates::Register("Pad", [](GameObject* parent) {
        GameObject* pad = GameObject::Create("Pad", parent);
        GameObject::Create("Label", pad);
        return pad;
    });
    GameObject* grid = GameObject::Create("Grid");
    GameObject* pad = engine::Templates::Instantiate("Pad", grid);
    EXPECT_EQ(pad->parent(), grid);
    EXPECT_NE(pad->Find("Label"), nullptr);
    EXPECT_THROW(engine::Templates::Instantiate("Nope", grid), engine::ArgumentException);
}

TEST_F(SceneTest, MainThreadQueueRunsPostedActionsAtFrameStart) {
    int runs = 0;
    std::thread worker([&] { engine->mainThread().Post([&] { ++runs; }); });
    worker.join();
    EXPECT_EQ(runs, 0);
    engine->mainThread().Post([] { throw std::runtime_error("bad action"); });
    Frame();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.ContainsError("bad action"));
}

}  // namespace
