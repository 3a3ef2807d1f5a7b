/*
 * Steps the engine one frame at a time to pin down when a requested scene load or unload takes
 * effect. The fixture registers two scenes by build index; a test asks for an operation, calls
 * Frame(), then reads the returned operation, the loaded scenes or the names recorded by a render
 * hook. Small behaviours let a request come from inside a frame. Templates and the main-thread
 * queue are checked in the same style.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;

class SceneTest : public engine::testing::EngineTest {
protected:
    // Scene 0 creates two roots but hands one to the persistent scene, so after its load each of
    // those two scenes holds a single root.
    void SetUp() override {
        engine->scenes().RegisterScene(0, "Launch", [](engine::Scene&) {
            GameObject::Create("launch-root");
            GameObject* kept = GameObject::Create("kept");
            engine::Engine::Current().scenes().DontDestroyOnLoad(*kept);
        });
        engine->scenes().RegisterScene(1, "Pad", [](engine::Scene&) { GameObject::Create("pad-root"); });
    }
    // The loaded scenes' names at each frame's render, from now on.
    const std::vector<std::string>& ScenesAtEachRender() {
        // The returned reference is to the live list, so a caller takes it once and reads back()
        // after each Frame(). Every name is followed by a space, which gives "Launch Pad " for two
        // scenes. A second call would add a second hook and record each frame twice.
        engine->AddHook(engine::FrameHook::Render, [this] {
            std::string names;
            for (engine::Scene* s : engine->scenes().LoadedScenes()) names += s->name() + " ";
            drawn_.push_back(names);
        });
        return drawn_;
    }

private:
    std::vector<std::string> drawn_;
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

    // The two failures differ: loading an index nobody registered throws, while unloading a scene
    // that is not loaded returns null.
    EXPECT_THROW(scenes.LoadSceneAsync(7), engine::ArgumentException);
    EXPECT_EQ(scenes.UnloadSceneAsync(5), nullptr);
}

struct Asker : engine::Behaviour {
    std::function<void()> onUpdate;
    void Update() override {
        // The callback is cleared before it is called, so it runs once and may set a new one while
        // running.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};

TEST_F(SceneTest, ALoadOrUnloadAskedDuringAFrameIsDoneBeforeThatFrameIsDrawn) {
    auto& scenes = engine->scenes();
    scenes.LoadSceneAsync(0, LoadSceneMode::Single);
    Frame();
    const std::vector<std::string>& drawn = ScenesAtEachRender();
    GameObject* keeper = GameObject::Create("asker");
    // Moved to the persistent scene so that the asker and its routine outlive the unload of scene
    // 0 below.
    scenes.DontDestroyOnLoad(*keeper);
    auto* asker = keeper->AddComponent<Asker>();
    Frame();

    engine::AsyncOperationPtr load;
    asker->onUpdate = [&] { load = scenes.LoadSceneAsync(1, LoadSceneMode::Additive); };
    Frame();
    ASSERT_TRUE(load && load->isDone());
    EXPECT_EQ(drawn.back(), "Launch Pad ");

    // From a routine, as the launch unloads its scene.
    auto unload = [&]() -> engine::Routine {
        co_await engine::WaitForNextFrame{};
        scenes.UnloadSceneAsync(0);
    };
    // The closure has a name because a coroutine reads its captures through the lambda object,
    // which must still exist when the routine resumes in a later frame.
    asker->StartRoutine(unload());
    Frame();
    EXPECT_EQ(drawn.back(), "Pad ");

    // Asked while the frame is drawn: the next frame's scenes step.
    engine::AsyncOperationPtr late;
    const int hook = engine->AddHook(engine::FrameHook::Render, [&] {
        if (!late) late = scenes.LoadSceneAsync(0, LoadSceneMode::Additive);
    });
    Frame();
    // Removed before the test returns, as the hook refers to its local variables.
    engine->RemoveHook(hook);
    ASSERT_TRUE(late && !late->isDone());
    EXPECT_EQ(drawn.back(), "Pad ");
    Frame();
    EXPECT_TRUE(late->isDone());
    EXPECT_EQ(drawn.back(), "Pad Launch ");
}

// The launch's hand-over: a routine asks for a load and looks at the frame's end, where the
// scene is built and its behaviours started; the unload it asks for there is carried out before
// the frame is drawn, which shows the new scene alone.
struct Starter : engine::Behaviour {
    // The scene's builder creates the instance out of the test's reach, so Awake leaves it here
    // for the routine to find.
    static inline Starter* last = nullptr;
    bool started = false;
    void Awake() override { last = this; }
    void Start() override { started = true; }
};

TEST_F(SceneTest, ALoadAskedByARoutineIsStartedAndHandedOverInThatFrame) {
    auto& scenes = engine->scenes();
    scenes.RegisterScene(2, "Next",
                         [](engine::Scene&) { GameObject::Create("next")->AddComponent<Starter>(); });
    scenes.LoadSceneAsync(0, LoadSceneMode::Single);
    Frame();
    const std::vector<std::string>& drawn = ScenesAtEachRender();
    GameObject* keeper = GameObject::Create("keeper");
    scenes.DontDestroyOnLoad(*keeper);
    // The routine writes its findings here and the test checks them after the frame; equal frame
    // numbers mean the request and the hand-over shared one frame.
    std::uint64_t askedAt = 0, handedOverAt = 0;
    bool loadedAtTheEnd = false, startedAtTheEnd = false;
    auto handOver = [&]() -> engine::Routine {
        co_await engine::WaitForNextFrame{};
        askedAt = engine::Engine::Current().time().frameCount;
        auto load = scenes.LoadSceneAsync(2, LoadSceneMode::Additive);
        co_await engine::WaitForEndOfFrame{};
        loadedAtTheEnd = load->isDone();
        startedAtTheEnd = Starter::last && Starter::last->started;
        handedOverAt = engine::Engine::Current().time().frameCount;
        scenes.UnloadSceneAsync(0);
    };
    keeper->AddComponent<Asker>()->StartRoutine(handOver());
    Frame();
    EXPECT_EQ(handedOverAt, askedAt);
    EXPECT_TRUE(loadedAtTheEnd);
    EXPECT_TRUE(startedAtTheEnd);
    EXPECT_EQ(drawn.back(), "Next ");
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
    // Joining first makes sure the post is complete, so a count of 0 shows the action is waiting
    // for the frame and not for the thread.
    worker.join();
    EXPECT_EQ(runs, 0);
    // A throwing action must end up in the log and not escape Frame().
    engine->mainThread().Post([] { throw std::runtime_error("bad action"); });
    Frame();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.ContainsError("bad action"));
}

}  // namespace
