/*
 * Takes game objects through frames and checks the exact order in which their hooks run. A
 * Recorder writes its tag and the hook's name into the running test's trace, which it reaches
 * through g_trace. A test acts on the objects, takes the trace, which empties it, and compares it
 * with the expected list. The trace has to be there for as long as the engine can call a hook.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::GameObject;

// Set between SetUp and TearDown. Note uses it without a check, so no Recorder hook may run
// outside that span.
std::vector<std::string>* g_trace = nullptr;

class Recorder : public engine::Behaviour {
public:
    explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
    std::string tag_;
    bool throwInUpdate = false;

protected:
    void Note(const std::string& hook) const { g_trace->push_back(tag_ + "." + hook); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        // Thrown after the note, so a failing call still shows in the trace.
        if (throwInUpdate) throw std::runtime_error("update failed");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Unfocus"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
};

// Has no Update: the engine must leave it out of the update loop.
class Quiet : public engine::Behaviour {};

class LifecycleTest : public engine::testing::EngineTest {
protected:
    std::vector<std::string> trace;
    void SetUp() override { g_trace = &trace; }
    void TearDown() override {
        // The engine goes first: if its teardown runs Recorder hooks, they still write through
        // g_trace.
        engine.reset();
        g_trace = nullptr;
    }
    // Leaves the trace empty, so each check sees only what happened since the one before.
    std::vector<std::string> Take() { return std::exchange(trace, {}); }
};

using Trace = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInOrderAcrossFrames) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    // Both hooks run inside AddComponent, before any frame; Start waits for the first frame.
    EXPECT_EQ(Take(), (Trace{"r.Awake", "r.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Trace{"r.Start", "r.Update", "r.LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Trace{"r.Update", "r.LateUpdate"}));
    engine->SetApplicationFocus(false);
    engine->SetApplicationPause(true);
    EXPECT_EQ(Take(), (Trace{"r.Unfocus", "r.Pause"}));
    GameObject::Destroy(go);
    // These two run inside Destroy and do not wait for the next frame.
    EXPECT_EQ(Take(), (Trace{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_TRUE(go->IsDestroyed());  // still readable until the frame's cleanup
    Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndDisabledBehavioursSkipUpdates) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent);
    auto* r = child->AddComponent<Recorder>();
    Frame();
    EXPECT_TRUE(Take().empty()) << "nothing runs under an inactive parent, not even Awake";

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Trace{"r.Awake", "r.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Trace{"r.Start", "r.Update", "r.LateUpdate"}));

    r->SetEnabled(false);
    Frame();
    // OnDisable came from SetEnabled; the frame after it added nothing.
    EXPECT_EQ(Take(), (Trace{"r.OnDisable"}));
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Trace{"r.OnEnable", "r.Update", "r.LateUpdate"})) << "Start runs once only";

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Trace{"r.OnDisable"}));
    // Hiding the parent leaves the child's own flag as it was; only the state combined with its
    // parents turns false.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, ExceptionInAHookEndsOnlyThatCall) {
    GameObject* go = GameObject::Create("a");
    auto* bad = go->AddComponent<Recorder>("bad");
    go->AddComponent<Recorder>("good");
    bad->throwInUpdate = true;
    Frame();
    // Drops the first frame, which has the Start calls in it, so that the next check covers a
    // plain frame.
    Take();
    Frame();
    // The throw neither disables bad, which still gets its LateUpdate, nor keeps good from its
    // Update. Both updates come before the first LateUpdate.
    EXPECT_EQ(Take(), (Trace{"bad.Update", "good.Update", "bad.LateUpdate", "good.LateUpdate"}));
    EXPECT_TRUE(log.ContainsError("update failed"));
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsSafe) {
    // Destroys another object and then its own from inside Update, so the update loop loses the
    // entry it is at and one that may still be ahead.
    struct Killer : engine::Behaviour {
        GameObject* victim = nullptr;
        void Update() override {
            GameObject::Destroy(victim);
            GameObject::Destroy(&gameObject());
        }
    };
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    a->AddComponent<Killer>()->victim = b;
    b->AddComponent<Recorder>();
    Frame();
    Take();  // b was awake and started this frame; it may not update after being destroyed
    Frame();
    EXPECT_TRUE(Take().empty());
    // With the cleanup done, neither a nor b is left among the scene's roots.
    EXPECT_EQ(engine->scenes().GetActiveScene().rootCount(), 0u);
}

TEST_F(LifecycleTest, WeakRefAndHierarchy) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root);
    engine::WeakRef<GameObject> ref(child);
    EXPECT_EQ(root->Find("child"), child);
    // An object cannot go under its own descendant, as that would close the tree into a loop.
    EXPECT_THROW(root->SetParent(child), engine::InvalidOperationException);
    child->SetParent(nullptr);
    EXPECT_EQ(root->childCount(), 0u);
    // Without a parent, child is a root of the scene beside root, which makes 2.
    EXPECT_EQ(engine->scenes().GetActiveScene().rootCount(), 2u);
    GameObject::Destroy(child);
    // The reference turns empty with Destroy itself, a frame before the cleanup.
    EXPECT_FALSE(ref);
    Frame();
    EXPECT_FALSE(ref);
}

// Reshapes its object from its hooks, as widgets do when they are shown or hidden.
class Reshaper : public Recorder {
public:
    Reshaper() : Recorder("a") {}
    std::function<void()> onEnable, onDisable;

protected:
    void OnEnable() override {
        // The base notes the hook first, so it stands in the trace ahead of everything the
        // callback sets off.
        Recorder::OnEnable();
        if (onEnable) onEnable();
    }
    void OnDisable() override {
        Recorder::OnDisable();
        if (onDisable) onDisable();
    }
};

// SetActive visits the object's components in order and then its children. Here the first
// component changes both lists while that walk is under way.
TEST_F(LifecycleTest, AWalkSkipsWhatItsHooksDestroyAndVisitsEachComponentOnce) {
    GameObject* go = GameObject::Create("go");
    auto* a = go->AddComponent<Reshaper>();
    go->AddComponent<Recorder>("b");
    auto* c = go->AddComponent<Recorder>("c");
    GameObject* kid = GameObject::Create("kid", go);
    kid->AddComponent<Recorder>("k");
    GameObject::Create("kid2", go)->AddComponent<Recorder>("k2");
    // c and kid are destroyed while the walk is still at a. Their last hooks run inside Destroy,
    // hence before b's, and the walk then passes them over.
    a->onDisable = [&] {
        GameObject::Destroy(c);
        GameObject::Destroy(kid);
    };
    // The new components get Awake and OnEnable as they are added, inside a's hook. When the walk
    // goes on it does not enable them a second time.
    a->onEnable = [&] {
        go->AddComponent<Recorder>("added");
        GameObject::Create("late", go)->AddComponent<Recorder>("l");
    };
    Take();
    go->SetActive(false);
    EXPECT_EQ(Take(), (Trace{"a.OnDisable", "c.OnDisable", "c.OnDestroy", "k.OnDisable", "k.OnDestroy",
                             "b.OnDisable", "k2.OnDisable"}));
    go->SetActive(true);
    EXPECT_EQ(Take(), (Trace{"a.OnEnable", "added.Awake", "added.OnEnable", "l.Awake", "l.OnEnable",
                             "b.OnEnable", "k2.OnEnable"}));
    // A hook that hides its own object ends the walk's activations there.
    a->onEnable = [&] { go->SetActive(false); };
    // a's onDisable runs again here and hands c and kid to Destroy once more. They can still be
    // read because no frame has run since they were destroyed; a Frame() in between would break
    // that.
    go->SetActive(false);
    Take();
    go->SetActive(true);
    // a.OnDisable comes from the inner SetActive(false). b, the later components and the children
    // get no OnEnable, since the outer walk stops once the object is hidden.
    EXPECT_EQ(Take(), (Trace{"a.OnEnable", "a.OnDisable"}));
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(go->GetChild(0)->activeInHierarchy());
}

TEST_F(LifecycleTest, BehavioursWithoutUpdateAreSkipped) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Quiet>();
    Frames(3);
    // Nothing observable but the absence of a crash and of a trace; the update loop prunes it.
    EXPECT_TRUE(Take().empty());
}

}  // namespace

namespace {

// Looked up first as nothing, then found: the object remembers its lookups, and must forget
// them as components come and go, including in their own Awake.
class Finder : public engine::Behaviour {
public:
    Recorder* seenInAwake = nullptr;

protected:
    void Awake() override { seenInAwake = gameObject().GetComponent<Recorder>(); }
};

}  // namespace

// The same questions are asked again after each change, so an answer kept too long would show, a
// remembered null included.
TEST_F(LifecycleTest, ComponentLookupsFollowComponentsThatComeAndGo) {
    GameObject* go = GameObject::Create("a");
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(go->GetComponents<engine::Behaviour>().empty());
    auto* first = go->AddComponent<Recorder>("first");
    EXPECT_EQ(go->GetComponent<Recorder>(), first);
    EXPECT_EQ(go->GetComponents<engine::Behaviour>().size(), 1u);
    auto* finder = go->AddComponent<Finder>();
    // Finder's Awake runs inside its AddComponent, when first is already on the object.
    EXPECT_EQ(finder->seenInAwake, first);
    EXPECT_EQ(go->GetComponent<engine::Behaviour>(), first);  // the first in order, as a base
    auto* second = go->AddComponent<Recorder>("second");
    GameObject::Destroy(first);
    EXPECT_EQ(go->GetComponent<Recorder>(), second);
    EXPECT_EQ(go->GetComponents<Recorder>(), (std::vector<Recorder*>{second}));
    // With first gone, finder is the earliest Behaviour left, since second was added after it.
    EXPECT_EQ(go->GetComponent<engine::Behaviour>(), finder);
    // An object destroyed with its tree answers with none of them.
    GameObject* child = GameObject::Create("child", go);
    EXPECT_NE(child->AddComponent<Recorder>("c"), nullptr);
    EXPECT_NE(child->GetComponent<Recorder>(), nullptr);
    GameObject::Destroy(go);
    // Only go was passed to Destroy, yet child ends with it and its lookups turn up nothing,
    // although child itself can still be read before the next frame.
    EXPECT_EQ(child->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(child->GetComponents<Recorder>().empty());
}
