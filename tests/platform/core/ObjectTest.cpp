// Scene objects: hierarchy, activation, templates, destruction and safe references.
#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Checks the engine's object model by building small trees, stepping the engine and comparing the
// outcome. The components declared here carry the evidence: some hold fields and references to
// inspect after cloning, others count frames or destroy objects while a frame is running. Hook
// order is read from a text log, which several tests clear after their setup so that only the
// action under test is left in it. The last part builds engines of its own and checks data
// attached to an engine, which has to outlive the objects that use it.
class Target : public Component {
public:
    int value = 0;
};

// A component with references inside and outside its tree, as a track patch template has.
class Linked : public Component {
public:
    Ref<GameObject> child;
    Ref<Target> target;
    // Points at an object that is not under the template's root, so a clone must keep the same
    // pointer instead of remapping it.
    Ref<GameObject> outside;
    // Mixes inner, outer and null entries, so remapping has to decide element by element.
    std::vector<Ref<GameObject>> list;
    int number = 0;
};

class ObjectTest : public GameFixture {
protected:
    // The log and label are assigned only after AddComponent returns, so a hook that runs during
    // AddComponent cannot see them. Tests on live objects therefore clear the log before the
    // action they check.
    HookRecorder* Recorded(GameObject* object, const char* label) {
        auto* recorder = object->AddComponent<HookRecorder>();
        recorder->log = &log;
        recorder->label = label;
        return recorder;
    }
};

TEST_F(ObjectTest, CloneOfATemplateRemapsInternalReferencesAndCopiesFields) {
    GameObject* outside = engine().CreateObject("outside");
    GameObject* root = engine().CreateTemplate("patch");
    // Created with the template as its parent, which makes it part of the template's tree: it is
    // cloned along with the root and stays inactive with it.
    GameObject* child = engine().CreateObject("obstacle", root);
    child->tag = "Obstacles";
    child->layer = 8;
    child->transform.SetLocalPosition({0, 0, 12});
    auto* target = child->AddComponent<Target>();
    target->value = 7;
    auto* linked = root->AddComponent<Linked>();
    linked->child = child;
    linked->target = target;
    linked->outside = outside;
    linked->list = {child, outside, nullptr};
    linked->number = 42;

    GameObject* clone = engine().Instantiate(*root);
    auto* copy = clone->GetComponent<Linked>();
    ASSERT_NE(copy, nullptr);
    GameObject* clonedChild = clone->Child(0);
    ASSERT_NE(clonedChild, nullptr);
    EXPECT_NE(clonedChild, child);
    // References into the source tree must land on the matching object of the new tree. If they
    // were copied as they are, the clone would act on the template's child.
    EXPECT_EQ(copy->child.Get(), clonedChild);
    EXPECT_EQ(copy->target.Get(), clonedChild->GetComponent<Target>());
    EXPECT_EQ(copy->target->value, 7);
    EXPECT_EQ(copy->outside.Get(), outside);
    EXPECT_EQ(copy->list[0].Get(), clonedChild);
    EXPECT_EQ(copy->list[1].Get(), outside);
    EXPECT_FALSE(copy->list[2]);
    EXPECT_EQ(copy->number, 42);
    EXPECT_EQ(clonedChild->tag, "Obstacles");
    EXPECT_EQ(clonedChild->layer, 8);
    // The clone's root has no offset, so the child's local (0, 0, 12) is also its world position.
    EXPECT_EQ(clonedChild->transform.Position(), glm::vec3(0, 0, 12));
    // The template itself stays out of the scene; the clone is live.
    EXPECT_FALSE(root->ActiveInHierarchy());
    EXPECT_TRUE(clonedChild->ActiveInHierarchy());
    // Remapping writes to the copy only; the template must keep its own references or the next
    // clone would point into this one.
    EXPECT_EQ(linked->child.Get(), child);
}

TEST_F(ObjectTest, CreationHooksOfACloneSeeItsFieldsAndRunOnlyWhenActive) {
    GameObject* root = engine().CreateTemplate("pickup");
    // The recorder is set up on the template alone. The clone's entries carry the label "pickup",
    // which works only if fields are copied before the create hook runs.
    auto* recorder = Recorded(root, "pickup");
    (void)recorder;
    EXPECT_TRUE(log.empty());  // templates never run hooks

    GameObject* pool = engine().CreateObject("pool");
    pool->SetActive(false);
    GameObject* clone = engine().Instantiate(*root, pool);
    EXPECT_TRUE(log.empty());  // created into an inactive parent: waits for its first activation
    pool->SetActive(true);
    // One activation of the parent triggers both delayed hooks, create before activate.
    EXPECT_EQ(log, (std::vector<std::string>{"pickup:create", "pickup:activate"}));
    Step();
    EXPECT_EQ(log.back(), "pickup:late");
    EXPECT_TRUE(clone->ActiveInHierarchy());
}

TEST_F(ObjectTest, DeactivatingAParentDeactivatesItsTreeAndCallsTheHooks) {
    GameObject* parent = engine().CreateObject("parent");
    GameObject* child = engine().CreateObject("child", parent);
    GameObject* grandchild = engine().CreateObject("grandchild", child);
    // Sits beside the active branch and is switched off by its own flag, so switching the parent
    // must produce no hook for it in either direction.
    GameObject* off = engine().CreateObject("off", parent);
    Recorded(parent, "parent");
    Recorded(grandchild, "grandchild");
    Recorded(off, "off");
    off->SetActive(false);
    // Drops the setup entries, including the one from switching "off" itself.
    log.clear();

    parent->SetActive(false);
    EXPECT_FALSE(grandchild->ActiveInHierarchy());
    // ActiveSelf reports the object's own flag, which a parent's change leaves alone. That is what
    // lets the tree come back in its earlier state.
    EXPECT_TRUE(grandchild->ActiveSelf());
    // Hooks run from the parent down. The middle object has no recorder, so it leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"parent:deactivate", "grandchild:deactivate"}));
    log.clear();
    Step();
    EXPECT_TRUE(log.empty());  // nothing inactive ticks

    parent->SetActive(true);
    EXPECT_TRUE(grandchild->ActiveInHierarchy());
    EXPECT_FALSE(off->ActiveInHierarchy());  // its own flag still holds it
    EXPECT_EQ(log, (std::vector<std::string>{"parent:activate", "grandchild:activate"}));
}

TEST_F(ObjectTest, DisablingAComponentStopsItsHooksButNotItsObject) {
    GameObject* object = engine().CreateObject("object");
    HookRecorder* recorder = Recorded(object, "r");
    Step();
    log.clear();
    recorder->SetEnabled(false);
    Step();
    // The single entry comes from SetEnabled; the step after it adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"r:deactivate"}));
    EXPECT_TRUE(object->ActiveInHierarchy());
    EXPECT_FALSE(recorder->IsActiveAndEnabled());
}

// Destroys its victims from inside its frame hook.
class Destroyer : public Component {
public:
    std::vector<GameObject*> victims;
    int frames = 0;
    void OnFrame() override {
        ++frames;
        // A victim may be this component's own object, and the loop and the clear below still use
        // the member list afterwards. Destroy must therefore leave the component's memory valid
        // until the hook returns.
        for (GameObject* victim : victims) engine().Destroy(victim);
        victims.clear();
    }
    Engine& engine() { return gameObject().engine(); }
};

class Counter : public Component {
public:
    int* frames = nullptr;  // outside the component, so it can be read after the component is gone
    void OnFrame() override { ++*frames; }
};

TEST_F(ObjectTest, DestroyingDuringTheFrameIsSafeAndHeldReferencesReadMissing) {
    // The destroyer ticks between its victims, so it removes one that already ran and one that has not.
    int beforeFrames = 0, afterFrames = 0, survivorFrames = 0;
    // Creation order matters here, since objects tick in that order: before, destroyer, after with
    // its child, then survivor.
    GameObject* before = engine().CreateObject("before");
    before->AddComponent<Counter>()->frames = &beforeFrames;
    auto* destroyer = engine().CreateObject("destroyer")->AddComponent<Destroyer>();
    GameObject* after = engine().CreateObject("after");
    GameObject* afterChild = engine().CreateObject("afterChild", after);
    auto* counterAfter = afterChild->AddComponent<Counter>();
    counterAfter->frames = &afterFrames;
    engine().CreateObject("survivor")->AddComponent<Counter>()->frames = &survivorFrames;
    Recorded(afterChild, "afterChild");
    // A full step with nobody destroyed brings each counter to 1, the base for the counts below.
    Step();
    log.clear();

    Ref<GameObject> heldBefore(before);
    // Refers to a component on a child of a victim, so it reads missing only if destruction
    // reaches down the tree.
    Ref<Counter> heldChildCounter(counterAfter);
    // The destroyer lists itself last, which also covers an object destroyed from inside its own
    // hook.
    destroyer->victims = {before, after, &destroyer->gameObject()};
    Step();

    EXPECT_EQ(beforeFrames, 2);  // it had ticked before it was destroyed
    EXPECT_EQ(afterFrames, 1);   // destroyed before its turn: no hook after Destroy
    EXPECT_EQ(survivorFrames, 2);
    EXPECT_FALSE(heldBefore);
    EXPECT_FALSE(heldChildCounter);
    // Its physics step came before the destroyer's frame hook; no frame hook after it.
    EXPECT_EQ(log, (std::vector<std::string>{"afterChild:physics", "afterChild:deactivate", "afterChild:destroyed"}));
    Step();
    EXPECT_EQ(survivorFrames, 3);
    // Four of the five objects are gone: before, destroyer, after and afterChild.
    EXPECT_EQ(engine().ObjectCount(), 1u);
}

TEST_F(ObjectTest, AReferenceToAReusedSlotStillReadsMissing) {
    GameObject* first = engine().CreateObject("first");
    Ref<GameObject> held(first);
    engine().Destroy(first);
    // Lets the destruction finish before the next object is created, so that the slot can be free
    // for reuse.
    Step();
    GameObject* second = engine().CreateObject("second");  // likely takes the freed slot
    EXPECT_FALSE(held);
    // Comparing addresses alone would let an old reference pick up the newcomer; it must stay
    // missing for good.
    EXPECT_NE(held.Get(), second);
}

TEST_F(ObjectTest, FindComponentSearchesActiveObjectsUnlessToldOtherwise) {
    GameObject* hidden = engine().CreateObject("hidden");
    auto* target = hidden->AddComponent<Target>();
    hidden->SetActive(false);
    EXPECT_EQ(engine().FindComponent<Target>(), nullptr);
    EXPECT_EQ(engine().FindComponent<Target>(true), target);
    // Adds a second Target that lives in a template, outside the scene; the search must still
    // return the one on the scene object.
    engine().CreateTemplate("template")->AddComponent<Target>();
    hidden->SetActive(true);
    EXPECT_EQ(engine().FindComponent<Target>(), target);
}

TEST_F(ObjectTest, WorldTransformsFollowTheHierarchy) {
    GameObject* parent = engine().CreateObject("parent");
    GameObject* child = engine().CreateObject("child", parent);
    parent->transform.SetLocalPosition({10, 0, 0});
    parent->transform.SetLocalRotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)));
    parent->transform.SetLocalScale(glm::vec3(2));
    child->transform.SetLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), a quarter
    // turn about Y makes it (2, 0, 0), and the parent's offset gives (12, 0, 0).
    const glm::vec3 world = child->transform.Position();
    EXPECT_NEAR(world.x, 12, 1e-5);
    EXPECT_NEAR(world.z, 0, 1e-5);

    // The version lets a reader notice that a world transform changed, so it must rise for a
    // parent's move even though the child's local values stay the same.
    const uint64_t version = child->transform.Version();
    parent->transform.SetLocalPosition({0, 0, 0});
    EXPECT_GT(child->transform.Version(), version);  // moved through its parent

    // Reparenting keeps the world position unless told otherwise.
    const glm::vec3 before = child->transform.Position();
    child->SetParent(nullptr);
    EXPECT_NEAR(glm::distance(child->transform.Position(), before), 0, 1e-5);
    child->SetParent(parent, false);
    // With false the local numbers are kept and the world position may jump. The child was a root,
    // so its local position equalled its world position, (2, 0, 0); under the turned and doubled
    // parent it now lies near (0, 0, -4).
    EXPECT_EQ(child->transform.LocalPosition(), before);
    // Leaving and returning must not leave a stale or double entry in the child list.
    EXPECT_EQ(parent->Children().size(), 1u);
    // Children keep their order.
    GameObject* second = engine().CreateObject("second", parent);
    EXPECT_EQ(parent->Child(1), second);
    EXPECT_EQ(parent->FindChild("second"), second);
}

TEST_F(ObjectTest, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject* off = engine().CreateObject("off");
    off->SetActive(false);
    GameObject* object = engine().CreateObject("object");
    Recorded(object, "o");
    log.clear();
    object->SetParent(off);
    // The object's own flag was never touched; the new parent's state alone causes the hook.
    EXPECT_EQ(log, (std::vector<std::string>{"o:deactivate"}));
}

}  // namespace
}  // namespace lr::test

namespace lr::test {
namespace {

// Layer state kept on the engine: what the renderer's list of drawn objects is to the render layer.
struct Registry {
    // Belongs to the test, not to the registry, and must outlive the engine because the destructor
    // writes to it.
    std::vector<std::string>* log = nullptr;
    int members = 0;
    ~Registry() {
        if (log) log->push_back("registry gone with " + std::to_string(members) + " members");
    }
};

class Member : public Component {
public:
    void OnCreate() override { ++Engine::Current().Extension<Registry>().members; }
    // Reads the registry while the engine is being torn down, so objects must be destroyed before
    // extensions. The other order would lose the count or make a fresh registry.
    void OnDestroyed() override {
        Registry& registry = Engine::Current().Extension<Registry>();
        --registry.members;
        if (registry.log) registry.log->push_back("member left");
    }
};

TEST(EngineExtensionTest, MadeOnFirstUseAndGoneAfterTheLastObjectLeftIt) {
    std::vector<std::string> log;
    {
        Engine engine;
        // FindExtension only looks and returns null when there is none, while Extension creates
        // the object on first use.
        EXPECT_EQ(engine.FindExtension<Registry>(), nullptr);
        engine.Extension<Registry>().log = &log;
        EXPECT_EQ(engine.FindExtension<Registry>(), &engine.Extension<Registry>());
        engine.CreateObject("a")->AddComponent<Member>();
        engine.CreateObject("b")->AddComponent<Member>();
        EXPECT_EQ(engine.Extension<Registry>().members, 2);
    }
    // The count goes from 2 to 1 to 0 as the members leave, and only then does the registry's
    // destructor report it.
    EXPECT_EQ(log, (std::vector<std::string>{"member left", "member left", "registry gone with 0 members"}));
    // A new engine starts with none: nothing leaks from one engine to the next.
    Engine next;
    EXPECT_EQ(next.FindExtension<Registry>(), nullptr);
    EXPECT_EQ(next.Extension<Registry>().members, 0);
}

}  // namespace
}  // namespace lr::test
