// The physics service: trigger and contact events, removal while in contact, queries, bodies and their forces,
// colliders that follow their transforms, and world-space bounds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Writes "<label>:<event>:<other object>" for every trigger and contact event; "missing" when the other collider
// was destroyed. Reading the other's name on a stale collider would be caught by the address sanitizer.
class EventLog : public Component {
public:
    // Points at the fixture's log, which all listeners share. When null nothing is written, but
    // `onEvent` still runs.
    std::vector<std::string>* log = nullptr;
    std::string label;
    // Lets a test act in the middle of event delivery, for example by destroying the other object
    // or switching its collider.
    std::function<void(const std::string& event, Collider* other)> onEvent;
    // Overwritten by begin and end alike, so a test reading it has to know which of the two came
    // last.
    Contact lastContact;

    void OnTriggerEnter(Collider& other) override { Record("enter", &other); }
    void OnTriggerStay(Collider& other) override { Record("stay", &other); }
    void OnTriggerExit(Collider& other) override { Record("exit", &other); }
    void OnContactBegin(const Contact& contact) override {
        lastContact = contact;
        Record("begin", contact.other);
    }
    void OnContactEnd(const Contact& contact) override {
        lastContact = contact;
        Record("end", contact.other);
    }

private:
    // Writes the entry before calling the hook, so whatever the hook destroys or switches off, the
    // event that caused it is already in the log, and the name was read while the object was still
    // intact.
    void Record(const std::string& event, Collider* other) {
        if (log) log->push_back(label + ":" + event + ":" + (other ? other->gameObject().name : "missing"));
        if (onEvent) onEvent(event, other);
    }
};

// Hears every event through the handlers it inherits.
class InheritedEventLog final : public EventLog {};

// Has no event handlers of its own.
class Deaf final : public Component {};

// None gives an object with colliders alone, which the world treats as static.
enum class BodyKind { None, Dynamic, Kinematic };

// Names a parameterised case after its `name` field.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    // GoogleTest builds the test's name from this, so names must be unique within a suite and
    // contain only letters, digits or underscores.
    return param.param.name;
}

// Common ground for the physics tests: a world registered with the engine, helpers that build
// objects, colliders and bodies, and one log that receives the events of every listener in
// delivery order.
class PhysicsTest : public GameFixture {
protected:
    // One physics step per frame, so a frame is a step.
    PhysicsTest() {
        driver.SetFrameTime(Time::kPhysicsStep);
        // Registered before a test adds anything. Without a world, bodies and colliders can still
        // be made but are not simulated, as the last test of the suite shows.
        engine().AddService(&world);
    }

    // The object starts without a parent, so `position` is a world position. A later SetParent
    // with its default argument keeps that place; passing false makes the same numbers local to
    // the new parent.
    GameObject* Object(const std::string& name, const glm::vec3& position, int layer = 0) {
        GameObject* object = engine().CreateObject(name);
        object->layer = layer;
        object->transform.SetPosition(position);
        return object;
    }

    // `size` is the full extent, not half of it: a size of 2 reaches one unit to either side of
    // the centre.
    BoxCollider* AddBox(GameObject* object, const glm::vec3& size, bool trigger = false) {
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return box;
    }

    SphereCollider* AddSphere(GameObject* object, float radius, bool trigger = false) {
        auto* sphere = object->AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetTrigger(trigger);
        return sphere;
    }

    // Returns null for BodyKind::None, so callers that may pass it must check the result before
    // using it.
    RigidBody* AddBody(GameObject* object, BodyKind kind, bool gravity) {
        if (kind == BodyKind::None) return nullptr;
        auto* body = object->AddComponent<RigidBody>();
        body->SetKinematic(kind == BodyKind::Kinematic);
        body->SetUseGravity(gravity);
        return body;
    }

    // Several listeners may sit on one object; different labels then show which component heard an
    // event and in what order.
    EventLog* Listen(GameObject* object, const std::string& label) {
        auto* events = object->AddComponent<EventLog>();
        events->log = &log;
        events->label = label;
        return events;
    }

    // A ground slab whose top is at y = 0.
    GameObject* Ground(const std::string& name = "ground", int layer = 0) {
        GameObject* ground = Object(name, {0.0f, -0.5f, 0.0f}, layer);
        AddBox(ground, {20.0f, 1.0f, 40.0f});
        return ground;
    }

    // With the colon added, asking for "runner" leaves out entries that merely name the runner as
    // the other side, such as "coin:enter:runner".
    std::vector<std::string> Events(const std::string& label) const { return Filter(log, label + ":"); }
    // Counts entries equal to the whole text, not those that start with it.
    size_t Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }

    PhysicsWorld world;
};

// --- Trigger events --------------------------------------------------------------------------------------------

struct CrossingCase {
    const char* name;
    friend void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }
    // The volume never gets a body, so this alone decides whether either side of the pair has one.
    BodyKind moverBody;
    bool moverTrigger;
    bool volumeTrigger;
    // True in the cases below exactly where the mover has a body, whichever side is the trigger.
    bool expectEvents;
};

class TriggerCrossingTest : public PhysicsTest, public ::testing::WithParamInterface<CrossingCase> {};

// A sphere of radius 0.5 crosses a 2-unit box along x in steps of 0.3, from x = -3.01: at step 5 it is 0.01 short
// of the box (inside Bullet's contact threshold, but not overlapping), it overlaps from step 6 (x = -1.21) to step
// 15 (x = 1.49, 0.01 deep) and is clear again at step 16.
TEST_P(TriggerCrossingTest, EnterStayExitInOrderOnlyWithABodyOnOneSide) {
    const CrossingCase& c = GetParam();
    GameObject* volume = Object("volume", {0.0f, 0.0f, 0.0f});
    AddBox(volume, {2.0f, 2.0f, 2.0f}, c.volumeTrigger);
    Listen(volume, "volume");
    GameObject* mover = Object("mover", {-3.01f, 0.0f, 0.0f});
    RigidBody* body = AddBody(mover, c.moverBody, false);
    AddSphere(mover, 0.5f, c.moverTrigger);
    Listen(mover, "mover");

    // Step k places the mover at -3.01 + 0.3k, so the loop ends at x = 2.99, well past the box. It
    // needs to run beyond step 16 to show that nothing follows the exit.
    for (int k = 0; k <= 20; ++k) {
        const glm::vec3 target(-3.01f + 0.3f * static_cast<float>(k), 0.0f, 0.0f);
        if (body) {
            // A body is given its target and the step puts it there. A bare collider has only its
            // transform, and the world has to notice that it moved.
            body->MovePosition(target);
        } else {
            mover->transform.SetPosition(target);
        }
        Step();
    }

    if (!c.expectEvents) {
        // The message is built only when the check fails, so front() is not called on an empty
        // log.
        EXPECT_TRUE(log.empty()) << log.front();
        return;
    }
    // Expected entries seen from one side: enter at step 6, nine stays for steps 7 to 15, exit at
    // step 16. Both sides must hear the same eleven events, each naming the other.
    auto crossing = [](const std::string& own, const std::string& other) {
        std::vector<std::string> expected{own + ":enter:" + other};
        expected.insert(expected.end(), 9, own + ":stay:" + other);
        expected.push_back(own + ":exit:" + other);
        return expected;
    };
    EXPECT_EQ(Events("mover"), crossing("mover", "volume"));
    EXPECT_EQ(Events("volume"), crossing("volume", "mover"));
}

// A kinematic body is enough to make a pair report events, and so is a trigger on either side or
// on both. Two colliders without a body report nothing, even when both are triggers.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerCrossingTest,
    ::testing::Values(CrossingCase{"DynamicSolidThroughTrigger", BodyKind::Dynamic, false, true, true},
                      CrossingCase{"KinematicSolidThroughTrigger", BodyKind::Kinematic, false, true, true},
                      CrossingCase{"DynamicTriggerThroughSolid", BodyKind::Dynamic, true, false, true},
                      CrossingCase{"KinematicTriggerThroughSolid", BodyKind::Kinematic, true, false, true},
                      CrossingCase{"TriggerThroughTrigger", BodyKind::Dynamic, true, true, true},
                      CrossingCase{"StaticSolidThroughTrigger", BodyKind::None, false, true, false},
                      CrossingCase{"StaticTriggerThroughSolid", BodyKind::None, true, false, false},
                      CrossingCase{"StaticTriggerThroughTrigger", BodyKind::None, true, true, false}),
    CaseName<CrossingCase>);

TEST_F(PhysicsTest, CollidersOfOneBodyNeverMeetEachOther) {
    GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, false);
    AddSphere(runner, 0.5f);
    AddSphere(runner, 0.6f, true);
    GameObject* child = Object("child", {0.0f, 0.3f, 0.0f});
    // The child has no body of its own, so its collider belongs to the runner's body. All three
    // spheres overlap from the start, and an empty log shows that none of those pairs is reported,
    // trigger or not.
    child->SetParent(runner);
    AddSphere(child, 0.4f, true);
    Listen(runner, "runner");
    Listen(child, "child");
    Step(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, EventsReachEveryLiveComponentOfTheColliderAndOfItsBodysObject) {
    Ground();
    GameObject* runner = Object("runner", {0.0f, 2.0f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, true);
    Listen(runner, "body");
    GameObject* feet = Object("feet", {0.0f, -0.5f, 0.0f});
    // Passing false keeps the numbers as a local offset: the feet hang 0.5 below the runner, at y
    // = 1.5 in the world.
    feet->SetParent(runner, false);
    AddSphere(feet, 0.5f);
    Listen(feet, "feet");
    // Sits beside an enabled listener on the same object, so the empty result below can come only
    // from its being disabled.
    Listen(feet, "disabled")->SetEnabled(false);
    RunFor(2.0);

    EXPECT_EQ(Events("feet"), std::vector<std::string>{"feet:begin:ground"});
    // The body's object hears of the contact although the collider that touched is on its child.
    // There is one begin for each listener, and lying at rest adds no further entries.
    EXPECT_EQ(Events("body"), std::vector<std::string>{"body:begin:ground"});
    EXPECT_TRUE(Events("disabled").empty());
    // The child collider carried the body down: its sphere rests on the ground.
    EXPECT_NEAR(feet->transform.Position().y, 0.5f, 0.05f);
    // The runner's origin is 0.5 above the centre of the feet, which itself comes to rest one
    // radius above the ground.
    EXPECT_NEAR(runner->transform.Position().y, 1.0f, 0.05f);
}

// Events go only to the classes that handle them (the base class's hooks do nothing): handlers a class inherits count
// as its own, and a component without handlers among the listeners changes nothing.
TEST_F(PhysicsTest, EventsReachHandlersAClassInheritsPastComponentsWithoutHandlers) {
    Ground();
    GameObject* ball = Object("ball", {0.0f, 2.0f, 0.0f});
    AddBody(ball, BodyKind::Dynamic, true);
    AddSphere(ball, 0.5f);
    // One component without handlers goes before the listeners and another between them, so
    // delivery has to pass over both and still reach each listener once.
    ball->AddComponent<Deaf>();
    auto* inherited = ball->AddComponent<InheritedEventLog>();
    inherited->log = &log;
    inherited->label = "inherited";
    ball->AddComponent<Deaf>();
    Listen(ball, "own");
    RunFor(2.0);
    EXPECT_EQ(Events("inherited"), std::vector<std::string>{"inherited:begin:ground"});
    EXPECT_EQ(Events("own"), std::vector<std::string>{"own:begin:ground"});
    // True although the class itself declares no handler: the question is whether the base hook is
    // replaced anywhere up the class chain.
    EXPECT_TRUE(inherited->Overrides(Component::EventHook::ContactBegin));
    EXPECT_FALSE(ball->GetComponent<Deaf>()->Overrides(Component::EventHook::ContactBegin));
}

// --- Contacts ---------------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ABallFallingOnABoxBeginsOneContactAndEndsItWhenItLeaves) {
    Listen(Ground(), "ground");
    GameObject* ball = Object("ball", {0.0f, 3.0f, 0.0f});
    RigidBody* body = AddBody(ball, BodyKind::Dynamic, true);
    AddSphere(ball, 0.5f);
    EventLog* events = Listen(ball, "ball");
    // From 3 to 0.5 is a fall of 2.5 units, about 0.71 s under gravity, so two seconds leave time
    // to settle as well.
    RunFor(2.0);

    EXPECT_EQ(Events("ball"), std::vector<std::string>{"ball:begin:ground"});
    EXPECT_EQ(Events("ground"), std::vector<std::string>{"ground:begin:ball"});
    EXPECT_NEAR(ball->transform.Position().y, 0.5f, 0.05f);
    EXPECT_GT(events->lastContact.normal.y, 0.99f);  // from the ground toward the ball
    // Seen after the step that brought it there, so up to one step's fall (0.14 here) deep; the point lies midway.
    EXPECT_NEAR(events->lastContact.point.y, 0.0f, 0.08f);
    // Each listener gets the contact from its own side: `own` is the receiver's collider and
    // `other` the one it met.
    EXPECT_EQ(events->lastContact.own, ball->GetComponent<SphereCollider>());

    // At 6 units a second the ball is about 0.54 above its resting place after five steps, clear
    // of the ground, so the end has been reported.
    body->SetVelocity({0.0f, 6.0f, 0.0f});
    Step(5);
    EXPECT_EQ(Events("ball"), (std::vector<std::string>{"ball:begin:ground", "ball:end:ground"}));
    EXPECT_EQ(Count("ground:end:ball"), 1u);
    // The whole hop takes 2 * 6 / 9.81, about 1.2 s, so three seconds include the second landing.
    RunFor(3.0);
    EXPECT_EQ(Count("ball:begin:ground"), 2u);  // it came down again
}

TEST_F(PhysicsTest, AKinematicBodyTouchingStaticBoxesMakesNoContact) {
    Ground();
    // Half of the block's height is 0.5, so its underside is 0.1 inside the ground. Gravity is
    // switched on as well, and a kinematic body has to ignore both.
    GameObject* block = Object("block", {0.0f, 0.4f, 0.0f});
    AddBody(block, BodyKind::Kinematic, true);
    AddBox(block, {1.0f, 1.0f, 1.0f});
    Listen(block, "block");
    Step(10);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(block->transform.Position().y, 0.4f);  // nothing moves a kinematic body but its owner
}

// --- Removal while in contact -----------------------------------------------------------------------------------

struct DestroyCase {
    const char* name;
    friend void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }
    double frameTime;  // 0.04: a second step runs in the same frame, before the destroyed coin is swept
    bool coinFirst;    // the coin's own enter is delivered before the runner's
};

class DestroyInEnterTest : public PhysicsTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyInEnterTest, TheDestroyedTriggerIsNeverReportedAgain) {
    const DestroyCase& c = GetParam();
    driver.SetFrameTime(c.frameTime);
    GameObject* coin = nullptr;
    // Built by a lambda so that the coin can be created before or after the runner; the order of
    // creation decides which side hears of the pair first.
    auto makeCoin = [&] {
        coin = Object("coin", {0.0f, 0.0f, 0.0f});
        AddBox(coin, {1.0f, 1.0f, 1.0f}, true);
        Listen(coin, "coin");
    };
    if (c.coinFirst) makeCoin();
    GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, false);
    AddSphere(runner, 0.5f, true);
    EventLog* events = Listen(runner, "runner");
    if (!c.coinFirst) makeCoin();
    events->onEvent = [&](const std::string& event, Collider* other) {
        // Destroys the coin while the pair's events are still being delivered, the moment at which
        // a stale collider could most easily be used again.
        if (event == "enter" && other) engine().Destroy(&other->gameObject());
    };
    // Taken while both colliders are in the world. After the steps exactly one must be missing,
    // the coin's.
    const size_t colliders = world.ColliderCount();
    Step(6);

    // No stay and no exit follow the enter: a trigger that was destroyed is dropped without a word
    // to the survivor.
    EXPECT_EQ(Events("runner"), std::vector<std::string>{"runner:enter:coin"});
    // When the runner is told first, its handler has destroyed the coin before the coin's turn
    // comes, so the coin hears nothing at all.
    EXPECT_EQ(Events("coin"), c.coinFirst ? std::vector<std::string>{"coin:enter:runner"} : std::vector<std::string>{});
    EXPECT_EQ(world.ColliderCount(), colliders - 1);
}

INSTANTIATE_TEST_SUITE_P(Physics, DestroyInEnterTest,
                         ::testing::Values(DestroyCase{"OneStepPerFrameCoinFirst", 0.02, true},
                                           DestroyCase{"OneStepPerFrameRunnerFirst", 0.02, false},
                                           DestroyCase{"TwoStepsPerFrameCoinFirst", 0.04, true},
                                           DestroyCase{"TwoStepsPerFrameRunnerFirst", 0.04, false}),
                         CaseName<DestroyCase>);

TEST_F(PhysicsTest, DestroyingTheOtherDuringStayEndsItsEventsWithoutAnExit) {
    driver.SetFrameTime(0.04);  // two steps a frame: the coin stays in the world, dying, for one more step
    // Runs through both creation orders in one test, so each round must leave the world as it
    // found it.
    for (const bool coinFirst : {true, false}) {
        log.clear();
        GameObject* coin = nullptr;
        auto makeCoin = [&] {
            coin = Object("coin", {0.0f, 0.0f, 0.0f});
            AddBox(coin, {1.0f, 1.0f, 1.0f}, true);
            Listen(coin, "coin");
        };
        if (coinFirst) makeCoin();
        GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
        AddBody(runner, BodyKind::Dynamic, false);
        AddSphere(runner, 0.5f, true);
        EventLog* events = Listen(runner, "runner");
        if (!coinFirst) makeCoin();
        int stays = 0;
        events->onEvent = [&](const std::string& event, Collider* other) {
            // Counts the runner's stays only, since the hook is on the runner. With two steps a
            // frame, the first frame brings the enter and stay one; stay two comes in the first
            // step of the second frame, and the coin is still in the world, dying, for the step
            // that follows.
            if (event == "stay" && ++stays == 2) engine().Destroy(&other->gameObject());
        };
        Step(4);

        // The runner's second stay destroyed the coin: nothing after it mentions the coin.
        size_t destroyedAt = log.size();
        for (size_t i = 0, seen = 0; i < log.size(); ++i) {
            // Finds the index of the runner's second stay. The start value, the size of the log,
            // stands for not found and is caught by the assertion after the loop.
            if (log[i] == "runner:stay:coin" && ++seen == 2) destroyedAt = i;
        }
        ASSERT_LT(destroyedAt, log.size()) << "coinFirst " << coinFirst;
        for (size_t i = destroyedAt + 1; i < log.size(); ++i) {
            // Searches the whole entry, so it catches both events the coin hears and events that
            // name the coin to the runner.
            EXPECT_EQ(log[i].find("coin"), std::string::npos) << log[i] << " after the coin was destroyed";
        }
        EXPECT_EQ(Count("runner:exit:coin"), 0u);
        // Removes the runner and runs a frame to sweep it, so the next round does not meet a
        // leftover body at the origin.
        engine().Destroy(runner);
        Step();
    }
}

struct RemovalCase {
    const char* name;
    friend void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }
    // Called between two steps, never from inside a handler. Disabling, deactivating and
    // destroying go through the same checks.
    std::function<void(GameObject& volume)> remove;
    std::function<void(GameObject& volume)> restore;  // null when the volume is gone for good
    // True when the collider still exists after the removal. OnTriggerExit takes a reference and
    // so needs a collider to refer to; a contact's end passes a pointer, which may be null.
    bool survivorHearsExit;
};

class RemovalTest : public PhysicsTest, public ::testing::WithParamInterface<RemovalCase> {};

// A runner with a trigger sphere sits inside a static solid volume; the volume's collider goes away between two
// steps. Only the runner may hear of it, once, after the next step; a volume that comes back is entered again.
TEST_P(RemovalTest, RemovalEndsThePairForTheSurvivorOnly) {
    const RemovalCase& c = GetParam();
    GameObject* volume = Object("volume", {0.0f, 0.0f, 0.0f});
    AddBox(volume, {2.0f, 2.0f, 2.0f});
    Listen(volume, "volume");
    GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, false);
    AddSphere(runner, 0.5f, true);
    Listen(runner, "runner");
    Step(3);
    // Three steps give one enter and two stays. This must hold before the removal, or the missing
    // exit in the destroy cases would prove nothing.
    ASSERT_EQ(Events("runner"),
              (std::vector<std::string>{"runner:enter:volume", "runner:stay:volume", "runner:stay:volume"}));
    log.clear();

    c.remove(*volume);
    EXPECT_TRUE(log.empty());  // nothing is dispatched from inside the removal
    Step();
    const std::vector<std::string> exitOnly{"runner:exit:volume"};
    // The comparison covers the whole log, so it also shows that the volume's own listener heard
    // nothing about its removal.
    EXPECT_EQ(log, c.survivorHearsExit ? exitOnly : std::vector<std::string>{});
    Step(3);
    // Three further steps add no entry: the exit is not repeated and no stay slips through.
    EXPECT_EQ(log, c.survivorHearsExit ? exitOnly : std::vector<std::string>{});

    if (!c.restore) return;
    log.clear();
    c.restore(*volume);
    Step(2);
    // A volume that returns starts a new pair, with an enter first, even though the runner never
    // moved.
    EXPECT_EQ(Events("runner"), (std::vector<std::string>{"runner:enter:volume", "runner:stay:volume"}));
}

// The first two cases switch the collider off and can switch it on again; the last two destroy it
// and pass a null `restore`, which ends the test early.
INSTANTIATE_TEST_SUITE_P(
    Physics, RemovalTest,
    ::testing::Values(RemovalCase{"DisableCollider",
                                  [](GameObject& v) { v.GetComponent<BoxCollider>()->SetEnabled(false); },
                                  [](GameObject& v) { v.GetComponent<BoxCollider>()->SetEnabled(true); }, true},
                      RemovalCase{"DeactivateObject", [](GameObject& v) { v.SetActive(false); },
                                  [](GameObject& v) { v.SetActive(true); }, true},
                      RemovalCase{"DestroyCollider",
                                  [](GameObject& v) { v.engine().Destroy(v.GetComponent<BoxCollider>()); }, nullptr,
                                  false},
                      RemovalCase{"DestroyObject", [](GameObject& v) { v.engine().Destroy(&v); }, nullptr, false}),
    CaseName<RemovalCase>);

TEST_F(PhysicsTest, DeactivatedAndReactivatedBeforeTheStepExitsAndEntersAgain) {
    GameObject* volume = Object("volume", {0.0f, 0.0f, 0.0f});
    AddBox(volume, {2.0f, 2.0f, 2.0f}, true);
    GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, false);
    AddSphere(runner, 0.5f);
    Listen(runner, "runner");
    Step(2);
    log.clear();
    // Off and on again with no step between leaves the overlap as it was, but the pair was still
    // broken. The next step reports the exit first and then the new enter, not a stay.
    volume->SetActive(false);
    volume->SetActive(true);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"runner:exit:volume", "runner:enter:volume"}));
}

TEST_F(PhysicsTest, AContactEndAboutADestroyedColliderCarriesNoOther) {
    GameObject* ground = Ground();
    // With radius 0.5 at y = 0.5 the ball just touches the ground's top, so the contact begins
    // without a fall.
    GameObject* ball = Object("ball", {0.0f, 0.5f, 0.0f});
    AddBody(ball, BodyKind::Dynamic, true);
    AddSphere(ball, 0.5f);
    EventLog* events = Listen(ball, "ball");
    Step(10);
    ASSERT_EQ(log, std::vector<std::string>{"ball:begin:ground"});

    engine().Destroy(ground);
    Step(3);
    // The contact's end is still reported, unlike a trigger's exit, but the ground is gone by
    // then. The log therefore says "missing" and the contact holds no other collider, while the
    // survivor's own one is filled in.
    EXPECT_EQ(log, (std::vector<std::string>{"ball:begin:ground", "ball:end:missing"}));
    EXPECT_EQ(events->lastContact.other, nullptr);
    EXPECT_EQ(events->lastContact.own, ball->GetComponent<SphereCollider>());
    EXPECT_LT(ball->transform.Position().y, 0.5f);  // nothing holds it up any more
}

TEST_F(PhysicsTest, AHandlerThatDestroysItsOwnObjectStopsTheEventForTheRestOfIt) {
    GameObject* volume = Object("volume", {0.0f, 0.0f, 0.0f});
    AddBox(volume, {2.0f, 2.0f, 2.0f}, true);
    // Added before "second", and the volume is created before the runner, so this listener is the
    // first to be told of the pair.
    EventLog* first = Listen(volume, "first");
    Listen(volume, "second");
    GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, false);
    AddSphere(runner, 0.5f);
    Listen(runner, "runner");
    // The receiver destroys its own object here, so delivery has to notice this between one
    // component and the next, not only between one pair and the next.
    first->onEvent = [&](const std::string&, Collider*) { engine().Destroy(volume); };
    Step(4);
    // The volume's pair is delivered to it first; once it is dying, neither its second component nor the runner
    // hears of it.
    EXPECT_EQ(log, std::vector<std::string>{"first:enter:runner"});
}

TEST_F(PhysicsTest, HandlersMayDeactivateManyCollidersMidDispatch) {
    GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, false);
    // The coins' centres run from x = -2 to 2 and their far sides reach 2.25, so a radius of 3
    // overlaps all five in the first step.
    AddSphere(runner, 3.0f, true);
    EventLog* events = Listen(runner, "runner");
    std::vector<GameObject*> coins;
    for (int i = 0; i < 5; ++i) {
        coins.push_back(Object("coin" + std::to_string(i), {static_cast<float>(i) - 2.0f, 0.0f, 0.0f}));
        AddBox(coins.back(), {0.5f, 0.5f, 0.5f}, true);
        Listen(coins.back(), "coin");
    }
    events->onEvent = [&](const std::string& event, Collider*) {
        if (event != "enter") return;
        // The very first enter switches off all five coins, including those whose own enters are
        // still waiting to be delivered.
        for (GameObject* coin : coins) coin->SetActive(false);
    };
    Step(3);
    // Every enter that was delivered is matched by one exit after the next step; the coins heard nothing once
    // they were inactive.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "coin" + std::to_string(i);
        EXPECT_EQ(Count("runner:enter:" + name), Count("runner:exit:" + name)) << name;
        // Together with the check before it this means one enter and one exit for every coin: the
        // runner's remaining enters were delivered although the coins had gone inactive in the
        // meantime.
        EXPECT_EQ(Count("runner:exit:" + name), 1u) << name;
    }
    // All coins share the label "coin", and rfind with position 0 tests only the start of an
    // entry, so "runner:enter:coin0" does not count as one of theirs.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& e) { return e.rfind("coin:", 0) == 0; }));
    EXPECT_EQ(Count("runner:stay:coin0"), 0u);
}

// --- Switching between trigger and solid -----------------------------------------------------------------------

TEST_F(PhysicsTest, ASolidBoxSwitchedToTriggerEndsItsContactAndLetsTheBallFallThrough) {
    GameObject* ground = Ground();
    GameObject* ball = Object("ball", {0.0f, 0.5f, 0.0f});
    AddBody(ball, BodyKind::Dynamic, true);
    AddSphere(ball, 0.5f);
    Listen(ball, "ball");
    Step(10);
    ASSERT_EQ(log, std::vector<std::string>{"ball:begin:ground"});

    // Changes the kind of the pair while the ball is resting on it. The contact has to end before
    // the trigger's enter, or a listener would see the two overlap.
    ground->GetComponent<BoxCollider>()->SetTrigger(true);
    RunFor(1.5);
    const std::vector<std::string> events = Events("ball");
    ASSERT_GE(events.size(), 3u);
    // Entry 0 is the begin from before the switch, so the end is at 1 and the enter at 2. The
    // number of stays after them depends on the fall, which is why the exit is looked for at the
    // back.
    EXPECT_EQ(events[1], "ball:end:ground");
    EXPECT_EQ(events[2], "ball:enter:ground");
    EXPECT_EQ(events.back(), "ball:exit:ground");
    // The slab's underside is at y = -1, and a ball of radius 0.5 is clear of it once its centre
    // is below -1.5.
    EXPECT_LT(ball->transform.Position().y, -1.5f);
}

TEST_F(PhysicsTest, ATriggerSwitchedToSolidExitsAndPushesTheBallOut) {
    GameObject* box = Object("box", {0.0f, 0.0f, 0.0f});
    BoxCollider* collider = AddBox(box, {2.0f, 2.0f, 2.0f}, true);
    Listen(box, "box");
    // The box's top is at y = 1 and the ball's lowest point at 0.1, so the ball is deep inside.
    // Nothing pushes it while the box is a trigger.
    GameObject* ball = Object("ball", {0.0f, 0.6f, 0.0f});
    AddBody(ball, BodyKind::Dynamic, false);
    AddSphere(ball, 0.5f);
    Listen(ball, "ball");
    Step(2);
    ASSERT_EQ(Events("ball"), (std::vector<std::string>{"ball:enter:box", "ball:stay:box"}));

    collider->SetTrigger(false);
    Step();
    // One step brings both the exit of the trigger pair and the begin of the contact, in that
    // order, and both sides see the same sequence.
    EXPECT_EQ(Events("ball"),
              (std::vector<std::string>{"ball:enter:box", "ball:stay:box", "ball:exit:box", "ball:begin:box"}));
    EXPECT_EQ(Events("box"),
              (std::vector<std::string>{"box:enter:ball", "box:stay:ball", "box:exit:ball", "box:begin:ball"}));
    RunFor(1.0);
    // Resting clear of the box would put the centre at 1 + 0.5 = 1.5. There is no gravity here, so
    // only the contact can have moved the ball.
    EXPECT_GT(ball->transform.Position().y, 1.4f);  // the solver pushed it out of the box
}

TEST_F(PhysicsTest, SwitchingTheOtherToTriggerInsideEnterKeepsATriggerPairGoing) {
    GameObject* bush = Object("bush", {0.0f, 0.0f, 0.0f});
    AddBox(bush, {1.0f, 1.0f, 1.0f});
    GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, false);
    AddSphere(runner, 0.5f, true);
    EventLog* events = Listen(runner, "runner");
    events->onEvent = [](const std::string& event, Collider* other) {
        // The runner's sphere is a trigger already, so the pair is a trigger pair before and after
        // the switch. It goes on with stays, with no exit and no second enter.
        if (event == "enter") other->SetTrigger(true);
    };
    Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"runner:enter:bush", "runner:stay:bush", "runner:stay:bush"}));
    EXPECT_TRUE(bush->GetComponent<BoxCollider>()->IsTrigger());
}

TEST_F(PhysicsTest, ABodysOwnColliderSwitchedToTriggerDropsThroughTheGround) {
    Ground();
    GameObject* runner = Object("runner", {0.0f, 0.5f, 0.0f});
    AddBody(runner, BodyKind::Dynamic, true);
    SphereCollider* solid = AddSphere(runner, 0.5f);
    Listen(runner, "runner");
    Step(10);
    ASSERT_EQ(log, std::vector<std::string>{"runner:begin:ground"});
    // Here the collider that belongs to the moving body changes, not the ground's. Without a solid
    // collider the body has nothing left to rest on.
    solid->SetTrigger(true);
    RunFor(1.5);
    // The begin is entry 0; the contact's end must be the first thing reported after the switch.
    EXPECT_EQ(Events("runner")[1], "runner:end:ground");
    EXPECT_LT(runner->transform.Position().y, -1.5f);
}

// --- Long boxes --------------------------------------------------------------------------------------------------

struct LongFloorCase {
    const char* name;
    friend void PrintTo(const LongFloorCase& c, std::ostream* os) { *os << c.name; }
    // Adds the collider under test to an object that already has its body, leaving everything it
    // does not set at the defaults.
    std::function<void(GameObject&)> addShape;
    float restingY;  // where the object's origin settles on a floor whose top is y = 0
};

class LongFloorTest : public PhysicsTest, public ::testing::WithParamInterface<LongFloorCase> {};

// The track's floor is one box 40,000 units long, its centre 20,000 units from where the runner stands.
TEST_P(LongFloorTest, ShapesRestOnALongFloorWithoutDriftingAndCastsFindIt) {
    const LongFloorCase& c = GetParam();
    // Length 40,000 around z = 19,950 covers -50 to 39,950, so the object at z = 2 stands near one
    // end, far from the box's centre, where rounding in single precision is at its coarsest for
    // the calculation.
    GameObject* floor = Object("floor", {0.0f, -0.5f, -50.0f + 20000.0f});
    AddBox(floor, {9.0f, 1.0f, 40000.0f});
    // Starts 0.3 above its resting height so that it really lands, and away from x = 0 and z = 0
    // so that a sideways drift in either direction would show.
    GameObject* resting = Object("resting", {1.0f, c.restingY + 0.3f, 2.0f});
    AddBody(resting, BodyKind::Dynamic, true);
    c.addShape(*resting);
    RunFor(2.0);
    const glm::vec3 p = resting->transform.Position();
    EXPECT_NEAR(p.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p.z, 2.0f, 1e-3f);
    EXPECT_NEAR(p.y, c.restingY, 0.05f);
    // From near the floor's end at -50 to close to its centre. One long face must answer at the
    // same height everywhere.
    for (const float z : {-45.0f, -3.0f, 0.0f, 17.5f, 700.0f, 19990.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast({-2.0f, 0.75f, z}, 0.1f, {0.0f, -1.0f, 0.0f}, 1.1f, &hit)) << "at z " << z;
        // The distance is how far the sphere's centre travels: from 0.75 down to 0.1, one radius
        // above the floor, makes 0.65.
        EXPECT_NEAR(hit.distance, 0.65f, 1e-3f) << "at z " << z;
    }
}

// The resting heights follow from the shapes. A capsule of default height 2 with its centre raised
// by 1 has its lowest point at the object's origin, so it settles at 0; the default sphere and the
// default box both reach 0.5 below theirs.
INSTANTIATE_TEST_SUITE_P(
    Physics, LongFloorTest,
    ::testing::Values(LongFloorCase{"RunnerCapsule",
                                    [](GameObject& o) {
                                        auto* capsule = o.AddComponent<CapsuleCollider>();
                                        capsule->SetRadius(0.4f);
                                        capsule->SetCenter({0.0f, 1.0f, 0.0f});
                                    },
                                    0.0f},
                      LongFloorCase{"Sphere", [](GameObject& o) { o.AddComponent<SphereCollider>(); }, 0.5f},
                      LongFloorCase{"Box", [](GameObject& o) { o.AddComponent<BoxCollider>(); }, 0.5f}),
    CaseName<LongFloorCase>);

TEST_F(PhysicsTest, ShapesRestOnAThinPlate) {
    // Half the thickness is 0.005, so the plate's top face is at exactly y = 0 and the expected
    // heights can be read off directly.
    GameObject* plate = Object("plate", {0.0f, -0.005f, 0.0f});
    AddBox(plate, {4.0f, 0.01f, 4.0f});  // thinner than Bullet's usual collision margin
    GameObject* ball = Object("ball", {0.0f, 1.0f, 0.0f});
    AddBody(ball, BodyKind::Dynamic, true);
    AddSphere(ball, 0.5f);
    // The three bodies stand at different corners of the plate, so they land on it and not on one
    // another.
    GameObject* runner = Object("runner", {1.0f, 0.2f, -1.0f});
    AddBody(runner, BodyKind::Dynamic, true);
    runner->AddComponent<CapsuleCollider>()->SetCenter({0.0f, 1.0f, 0.0f});
    GameObject* crate = Object("crate", {-1.0f, 0.8f, 1.0f});
    AddBody(crate, BodyKind::Dynamic, true);
    AddBox(crate, {0.5f, 0.5f, 0.5f});
    RunFor(1.5);
    EXPECT_NEAR(ball->transform.Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(runner->transform.Position().y, 0.0f, 0.02f);
    EXPECT_NEAR(runner->transform.Position().x, 1.0f, 1e-3f);
    // A crate 0.5 on a side has its centre 0.25 above the face it rests on.
    EXPECT_NEAR(crate->transform.Position().y, 0.25f, 0.02f);
    RaycastHit hit;
    // Cast at a corner none of the three bodies occupies. The centre travels from 1 down to 0.1,
    // which is 0.9.
    ASSERT_TRUE(Physics::SphereCast({1.5f, 1.0f, 1.5f}, 0.1f, {0.0f, -1.0f, 0.0f}, 2.0f, &hit));
    EXPECT_NEAR(hit.distance, 0.9f, 0.005f);
}

// --- Sphere cast and overlap -----------------------------------------------------------------------------------

constexpr int kGroundLayer = 8;
// Layers are bit positions: a mask holds 1 << layer for each one wanted, so this layer is mask 8
// and the ground's is mask 256.
constexpr int kObstacleLayer = 3;

TEST_F(PhysicsTest, SphereCastHitsTheGroundOfItsMaskAtTheRightDistance) {
    GameObject* ground = Ground("ground", kGroundLayer);
    struct Cast {
        // `reach` limits how far the sphere's centre may travel, not how far its surface gets.
        float height, radius, reach;
        bool hits;
    };
    // The last row misses by its reach alone: from height 2 the centre has to travel 1.9 before a
    // sphere of radius 0.1 touches, and it may go only 1.5.
    for (const Cast& c : {Cast{2.0f, 0.1f, 3.0f, true}, Cast{5.0f, 0.5f, 10.0f, true}, Cast{0.75f, 0.1f, 1.1f, true},
                          Cast{2.0f, 0.1f, 1.5f, false}}) {
        RaycastHit hit;
        // The direction has length 2 on purpose. Reach and distance are still measured in world
        // units, so the first row reports 1.9 and not half of that.
        const bool found = Physics::SphereCast({1.0f, c.height, 2.0f}, c.radius, {0.0f, -2.0f, 0.0f}, c.reach, &hit,
                                               1u << kGroundLayer);
        ASSERT_EQ(found, c.hits) << "from " << c.height;
        if (!found) continue;
        EXPECT_EQ(hit.collider, ground->GetComponent<BoxCollider>());
        EXPECT_NEAR(hit.distance, c.height - c.radius, 0.01f);
        EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
        EXPECT_NEAR(hit.point.x, 1.0f, 0.01f);
        EXPECT_GT(hit.normal.y, 0.99f);
    }
}

// Asked only whether there is ground, the cast answers boxes met on the flat of a face in closed form and leaves
// edges, corners and starts inside to Bullet: it must agree with the full cast everywhere, over a floor, a long
// floor far from the origin, a ramp, a roof's edge and a vehicle's box.
TEST_F(PhysicsTest, SphereCastAskedOnlyWhetherItHitsAgreesWithTheFullCast) {
    GameObject* floor = Object("floor", {0.0f, -0.5f, 0.0f}, kGroundLayer);
    AddBox(floor, {9.0f, 1.0f, 30.0f});
    // Begins at z = 30 and so leaves a gap after the first floor, which ends at 15.
    GameObject* longFloor = Object("long floor", {0.0f, -0.5f, 20030.0f}, kGroundLayer);
    AddBox(longFloor, {9.0f, 1.0f, 40000.0f});
    GameObject* ramp = Object("ramp", {3.0f, 1.0f, 5.0f}, kGroundLayer);
    ramp->transform.SetLocalEulerDegrees({-20.0f, 0.0f, 0.0f});
    AddBox(ramp, {2.0f, 0.2f, 6.0f});
    // Its top is at y = 3. The height 3.05 used below starts the sphere of radius 0.1 already
    // overlapping that face, which is one of the cases left to the full cast.
    GameObject* roof = Object("roof", {-3.0f, 1.5f, -8.0f}, kGroundLayer);
    AddBox(roof, {2.0f, 3.0f, 10.0f});
    GameObject* vehicle = Object("vehicle", {0.0f, 1.5f, 12.0f}, kGroundLayer);
    AddBody(vehicle, BodyKind::Kinematic, false);
    AddBox(vehicle, {2.0f, 3.0f, 6.0f});
    engine().Frame(Time::kPhysicsStep);
    int hits = 0;
    int misses = 0;
    // Roughly fifteen thousand casts over a grid that crosses every edge of the boxes. The steps
    // of 0.3 and 0.6 are fine enough to land near edges and corners as well as on flat faces.
    for (float x = -4.4f; x <= 4.4f; x += 0.3f) {
        for (float z = -14.0f; z <= 16.0f; z += 0.6f) {
            // Over bare floor the radius of 0.1 comes off the height: 0.75 needs 0.65 and hits at
            // both reaches, 1.3 needs 1.2 and misses at both.
            for (const float height : {0.75f, 1.3f, 2.5f, 3.05f, 3.9f}) {
                for (const float reach : {0.75f, 1.1f}) {
                    const glm::vec3 origin(x, height, z);
                    RaycastHit hit;
                    const bool full =
                        Physics::SphereCast(origin, 0.1f, {0.0f, -1.0f, 0.0f}, reach, &hit, 1u << kGroundLayer);
                    // The same cast with a null result pointer, which is what selects the quicker
                    // answer.
                    const bool quick =
                        Physics::SphereCast(origin, 0.1f, {0.0f, -1.0f, 0.0f}, reach, nullptr, 1u << kGroundLayer);
                    // Stops at the first disagreement and names the cast, since one wrong rule
                    // would otherwise fail thousands of times.
                    ASSERT_EQ(quick, full) << "from " << x << ", " << height << ", " << z << " over " << reach;
                    (full ? hits : misses) += 1;
                }
            }
        }
    }
    // Far along the long floor, where single precision leaves a millimetre.
    for (const float z : {19990.0f, 20000.25f, 39000.0f}) {
        for (const float height : {0.6f, 0.75f, 1.1f, 1.5f}) {
            const glm::vec3 origin(1.0f, height, z);
            RaycastHit hit;
            const bool full = Physics::SphereCast(origin, 0.1f, {0.0f, -1.0f, 0.0f}, 1.1f, &hit, 1u << kGroundLayer);
            EXPECT_EQ(Physics::SphereCast(origin, 0.1f, {0.0f, -1.0f, 0.0f}, 1.1f, nullptr, 1u << kGroundLayer), full)
                << "at z " << z << " from " << height;
            // Here the right answer is known without either cast: 1.1 needs 1.0 and hits, 1.5
            // needs 1.4 and misses. Comparing the two casts alone would not notice both being
            // wrong.
            EXPECT_EQ(full, height - 0.1f <= 1.1f) << "at z " << z << " from " << height;
        }
    }
    // Agreement means little if nearly every cast ends the same way, so both outcomes have to
    // occur often.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

TEST_F(PhysicsTest, SphereCastRespectsTheLayerMask) {
    GameObject* ground = Ground("ground", kGroundLayer);
    GameObject* crate = Object("crate", {0.0f, 1.0f, 0.0f}, kObstacleLayer);
    // Its top is at 1.5, between the cast's start and the ground, so the crate is what an
    // unfiltered cast meets first.
    AddBox(crate, {1.0f, 1.0f, 1.0f});
    struct Cast {
        uint32_t mask;
        GameObject* expected;
    };
    // A mask of 0 matches no layer, and layer 5 has no objects. With the ground's mask the cast
    // has to pass through the crate and go on to what lies below.
    for (const Cast& c : {Cast{1u << kGroundLayer, ground}, Cast{1u << kObstacleLayer, crate},
                          Cast{Physics::kAllLayers, crate}, Cast{0u, nullptr}, Cast{1u << 5, nullptr}}) {
        RaycastHit hit;
        const bool found = Physics::SphereCast({0.0f, 4.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit, c.mask);
        EXPECT_EQ(found, c.expected != nullptr) << c.mask;
        if (found) {
            EXPECT_EQ(&hit.collider->gameObject(), c.expected) << c.mask;
        }
    }
    crate->layer = kGroundLayer;  // layers are read when the query runs
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0.0f, 4.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit, 1u << kGroundLayer));
    EXPECT_EQ(&hit.collider->gameObject(), crate);
}

TEST_F(PhysicsTest, SphereCastSkipsTriggersWhenAsked) {
    Ground("ground", kGroundLayer);
    GameObject* coin = Object("coin", {0.0f, 1.0f, 0.0f}, kGroundLayer);
    AddBox(coin, {1.0f, 1.0f, 1.0f}, true);
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::SphereCast({0.0f, 4.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit, Physics::kAllLayers, true));
    EXPECT_EQ(hit.collider->gameObject().name, "ground");
    ASSERT_TRUE(
        Physics::SphereCast({0.0f, 4.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit, Physics::kAllLayers, false));
    EXPECT_EQ(hit.collider, coin->GetComponent<BoxCollider>());
    // The coin's top is at 1.5, and the sphere stops one radius above it.
    EXPECT_NEAR(hit.distance, 4.0f - 1.5f - 0.1f, 0.01f);
}

TEST_F(PhysicsTest, SphereCastIgnoresTheCastersOwnBody) {
    Ground("ground", kGroundLayer);
    // Clear of the ground, so nothing nudges it.
    const float lift = 0.05f;
    GameObject* runner = Object("runner", {0.0f, 1.0f + lift, 0.0f}, kGroundLayer);
    RigidBody* body = AddBody(runner, BodyKind::Dynamic, false);
    auto* capsule = runner->AddComponent<CapsuleCollider>();
    AddSphere(runner, 0.6f, true);
    GameObject* hand = Object("hand", {0.0f, 2.2f + lift, 0.0f}, kGroundLayer);
    // Set while its position is already the world position, so the hand stays at y = 2.25, above
    // the capsule, whose top is at 2.05.
    hand->SetParent(runner);
    AddSphere(hand, 0.2f);
    Step();

    RaycastHit hit;
    // Ignoring a body leaves out every collider attached to it, including the one on its child.
    // The ground is then the first hit, at 4 - 0.1.
    ASSERT_TRUE(Physics::SphereCast({0.0f, 4.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit, Physics::kAllLayers,
                                    true, body));
    EXPECT_EQ(hit.collider->gameObject().name, "ground");
    EXPECT_NEAR(hit.distance, 3.9f, 0.01f);
    // Its trigger too, when triggers count.
    ASSERT_TRUE(Physics::SphereCast({0.0f, 4.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit, Physics::kAllLayers,
                                    false, body));
    EXPECT_EQ(hit.collider->gameObject().name, "ground");
    // Without `ignore`, the body's colliders are there: its child first, then (below the hand) its capsule.
    ASSERT_TRUE(Physics::SphereCast({0.0f, 4.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit));
    EXPECT_EQ(&hit.collider->gameObject(), hand);
    // The hand's centre is at 2.2 + lift and its radius is 0.2, which puts its top at 2.4 + lift.
    EXPECT_NEAR(hit.distance, 4.0f - (2.4f + lift) - 0.1f, 0.01f);
    // The hand reaches only to x = 0.2, and this thinner sphere's near side is at 0.25. It passes
    // beside the hand and meets the capsule.
    ASSERT_TRUE(Physics::SphereCast({0.3f, 4.0f, 0.0f}, 0.05f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit));
    EXPECT_EQ(hit.collider, capsule);
    // The ground check the runner makes: from inside its own capsule, 0.75 above its feet.
    ASSERT_TRUE(Physics::SphereCast({0.0f, 0.75f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 1.1f, &hit, 1u << kGroundLayer,
                                    true, body));
    EXPECT_EQ(hit.collider->gameObject().name, "ground");
    EXPECT_NEAR(hit.distance, 0.65f, 0.01f);
}

TEST_F(PhysicsTest, OverlapSphereFindsTheCollidersWithinItsRadius) {
    GameObject* near = Object("near", {5.0f, 0.0f, 0.0f}, kObstacleLayer);
    AddBox(near, {1.0f, 1.0f, 1.0f});
    GameObject* edge = Object("edge", {0.0f, 0.0f, 15.4f}, kObstacleLayer);
    // The distance that counts is to the nearest surface, not to the centre: the centre at 15.4 is
    // out of reach, but the face is within 15.
    AddBox(edge, {1.0f, 1.0f, 1.0f});  // its near face is at 14.9
    GameObject* far = Object("far", {0.0f, 0.0f, -16.0f}, kObstacleLayer);
    far->AddComponent<CapsuleCollider>();  // 15.5 away
    GameObject* coin = Object("coin", {0.0f, 10.0f, 0.0f}, kObstacleLayer);
    AddSphere(coin, 0.5f, true);
    // Well within the radius but on another layer, so it appears only in the search without a
    // mask.
    GameObject* other = Object("other", {1.0f, 0.0f, 0.0f}, kGroundLayer);
    AddBox(other, {1.0f, 1.0f, 1.0f});
    GameObject* cart = Object("cart", {-10.0f, 0.0f, 0.0f}, kObstacleLayer);
    AddBody(cart, BodyKind::Kinematic, false);
    AddBox(cart, {1.0f, 1.0f, 1.0f});
    // A second collider on the same object. Results are colliders, not objects, so the cart may
    // appear twice.
    AddSphere(cart, 1.0f, true);
    Step();

    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> result;
        // The star marks a trigger, which tells the cart's two colliders apart. The names are
        // sorted because the test does not rely on an order of results.
        for (Collider* c : found) result.push_back(c->gameObject().name + (c->IsTrigger() ? "*" : ""));
        std::sort(result.begin(), result.end());
        return result;
    };
    std::vector<Collider*> found{nullptr};  // results are appended
    // The return value counts what this call added, 5, although the list already held one entry
    // and now has six.
    EXPECT_EQ(Physics::OverlapSphere({0.0f, 0.0f, 0.0f}, 15.0f, found, 1u << kObstacleLayer), 5);
    found.erase(found.begin());
    EXPECT_EQ(names(found), (std::vector<std::string>{"cart", "cart*", "coin*", "edge", "near"}));
    found.clear();
    // Without triggers the coin and the cart's sphere drop out, leaving three of the five.
    EXPECT_EQ(Physics::OverlapSphere({0.0f, 0.0f, 0.0f}, 15.0f, found, 1u << kObstacleLayer, false), 3);
    EXPECT_EQ(names(found), (std::vector<std::string>{"cart", "edge", "near"}));
    found.clear();
    // With every layer included, "other" joins the five from the obstacle layer.
    EXPECT_EQ(Physics::OverlapSphere({0.0f, 0.0f, 0.0f}, 15.0f, found), 6);
    found.clear();
    near->GetComponent<BoxCollider>()->SetEnabled(false);
    // The sphere surrounds the box's centre, so only the disabled collider can explain an empty
    // result.
    EXPECT_EQ(Physics::OverlapSphere({5.0f, 0.0f, 0.0f}, 1.0f, found), 0);
}

// --- Bodies ------------------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ACapsuleMovedEachStepLandsAndStandsOnABox) {
    GameObject* box = Object("box", {0.0f, 1.0f, 0.0f});
    AddBox(box, {4.0f, 2.0f, 4.0f});  // top at y = 2
    GameObject* runner = Object("runner", {0.5f, 6.0f, 0.5f});
    RigidBody* body = AddBody(runner, BodyKind::Dynamic, true);
    runner->AddComponent<CapsuleCollider>();  // radius 0.5, height 2
    for (int i = 0; i < 100; ++i) {
        // Moves the body to where it already is. This must not cancel the speed it has gathered,
        // or the runner would hang in the air and never land.
        body->MovePosition(runner->transform.Position());
        Step();
    }
    float low = 1e9f, high = -1e9f;
    // The first hundred steps were for landing; this second hundred records the extremes, so
    // bouncing or slow sinking shows even when the final position happens to be right.
    for (int i = 0; i < 100; ++i) {
        body->MovePosition(runner->transform.Position());
        Step();
        low = std::min(low, runner->transform.Position().y);
        high = std::max(high, runner->transform.Position().y);
    }
    // The box's top is at 2 and the capsule's centre is half its height, 1, above that.
    EXPECT_NEAR(low, 3.0f, 0.05f);
    EXPECT_NEAR(high, 3.0f, 0.05f);
    EXPECT_NEAR(runner->transform.Position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(runner->transform.Position().z, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, ACapsuleMovedForwardEachStepClimbsARampOntoAPlatform) {
    Ground();
    const float height = 2.0f;
    const float slope = glm::radians(15.0f);
    // For a rise of 2 at 15 degrees the ramp covers about 7.46 along z, so the platform begins
    // near z = 17.46.
    const float run = height / std::tan(slope);
    const float rampStart = 10.0f;
    const float thickness = 0.5f;
    // Points out of the ramp's upper face: upward and back toward the approaching runner. It is
    // needed to place the box by that face and not by its centre.
    const glm::vec3 normal(0.0f, std::cos(slope), -std::sin(slope));
    GameObject* ramp =
        Object("ramp", glm::vec3(0.0f, height * 0.5f, rampStart + run * 0.5f) - normal * thickness * 0.5f);
    // The negative angle about x lifts the end at larger z, so the runner moving along +z goes
    // uphill.
    ramp->transform.SetLocalRotation(glm::angleAxis(-slope, glm::vec3(1.0f, 0.0f, 0.0f)));
    // The slope itself is 2 / sin 15 degrees, about 7.73 long. The extra 0.2 extends it 0.1 past
    // each end, so no gap opens at the ground or at the platform.
    AddBox(ramp, {3.0f, thickness, height / std::sin(slope) + 0.2f});
    const float platformStart = rampStart + run;
    // The platform is 1 thick, so a centre 0.5 below `height` puts its top level with the end of
    // the ramp.
    GameObject* platform = Object("platform", {0.0f, height - 0.5f, platformStart + 10.0f});
    AddBox(platform, {3.0f, 1.0f, 20.0f});

    GameObject* runner = Object("runner", {0.0f, 1.0f, 5.0f});
    RigidBody* body = AddBody(runner, BodyKind::Dynamic, true);
    runner->AddComponent<CapsuleCollider>();
    const float speed = 7.0f;
    float highest = 0.0f;
    while (runner->transform.Position().z < platformStart + 8.0f) {
        const glm::vec3 p = runner->transform.Position();
        // Moves 0.14 forward each step and passes the current height through unchanged, so any
        // climb comes from the contact with the ramp.
        body->MovePosition({p.x, p.y, p.z + speed * Time::kPhysicsStep});
        Step();
        highest = std::max(highest, runner->transform.Position().y);
        // Ends the loop if the runner gets stuck. The way of about 20.5 units takes near 3 s at
        // this speed, so the limit leaves ample room.
        ASSERT_LT(Time::Now(), 10.0) << "stuck at z " << runner->transform.Position().z;
    }
    EXPECT_NEAR(runner->transform.Position().y, height + 1.0f, 0.1f);
    EXPECT_LT(highest, height + 1.5f);  // climbed, not launched
}

struct ForceCase {
    const char* name;
    friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }
    ForceMode mode;
    // With the 0.02 s step of these tests, a continuous mode is multiplied by the step and an
    // instant one is not.
    float expectedSpeed;  // after one step, for 10 along x on a body of mass 2
};

class ForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTest, EachModeChangesTheVelocityAsDocumented) {
    const ForceCase& c = GetParam();
    GameObject* object = Object("body", {0.0f, 0.0f, 0.0f});
    RigidBody* body = AddBody(object, BodyKind::Dynamic, false);
    body->SetMass(2.0f);
    AddSphere(object, 0.5f);
    body->AddForce({10.0f, 0.0f, 0.0f}, c.mode);
    Step();
    EXPECT_NEAR(body->Velocity().x, c.expectedSpeed, 1e-4f);
    // The position has already moved by the new speed, so a step updates the velocity first: an
    // impulse of 10 gives speed 5 and a shift of 0.1.
    EXPECT_NEAR(object->transform.Position().x, c.expectedSpeed * Time::kPhysicsStep, 1e-5f);
    Step();  // a continuous force lasted one step only
    EXPECT_NEAR(body->Velocity().x, c.expectedSpeed, 1e-4f);
}

// Force and Impulse are divided by the mass of 2, the other two modes ignore it. The speeds are
// thus 0.1, 0.2, 5 and 10, all different, so mixing up two modes cannot pass.
INSTANTIATE_TEST_SUITE_P(Physics, ForceTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2.0f * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         CaseName<ForceCase>);

TEST_F(PhysicsTest, GravityPullsBodiesThatUseItAndCanBeChanged) {
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
    GameObject* falling = Object("falling", {0.0f, 0.0f, 0.0f});
    RigidBody* withGravity = AddBody(falling, BodyKind::Dynamic, true);
    AddSphere(falling, 0.5f);
    GameObject* floating = Object("floating", {10.0f, 0.0f, 0.0f});
    RigidBody* without = AddBody(floating, BodyKind::Dynamic, false);
    AddSphere(floating, 0.5f);
    Step(50);
    // Fifty steps of 0.02 s make one second, so the speed equals the acceleration.
    EXPECT_NEAR(withGravity->Velocity().y, -9.81f, 1e-3f);
    EXPECT_EQ(without->Velocity(), glm::vec3(0.0f));
    // Compared exactly: a body at rest without gravity must not be touched at all, not even by
    // rounding.
    EXPECT_EQ(floating->transform.Position(), glm::vec3(10.0f, 0.0f, 0.0f));

    Physics::SetGravity({0.0f, -2.0f, 0.0f});
    Step(10);
    // Ten steps make 0.2 s, adding 2 * 0.2 = 0.4 to the speed already reached. Changing gravity
    // does not reset the velocity.
    EXPECT_NEAR(withGravity->Velocity().y, -9.81f - 2.0f * 0.2f, 1e-3f);
    withGravity->SetUseGravity(false);
    without->SetUseGravity(true);
    Step(10);
    // Switching gravity off keeps the speed it had. The body that gets gravity now starts from
    // rest, so it reaches just 0.4.
    EXPECT_NEAR(withGravity->Velocity().y, -9.81f - 0.4f, 1e-3f);
    EXPECT_NEAR(without->Velocity().y, -0.4f, 1e-3f);
}

TEST_F(PhysicsTest, MovePositionPlacesTheBodyAndKeepsItsVelocity) {
    GameObject* object = Object("body", {0.0f, 0.0f, 0.0f});
    RigidBody* body = AddBody(object, BodyKind::Dynamic, false);
    AddSphere(object, 0.5f);
    body->SetVelocity({0.0f, 0.0f, 3.0f});
    body->MovePosition({5.0f, 1.0f, 0.0f});
    EXPECT_EQ(object->transform.Position(), glm::vec3(0.0f));  // the transform follows after the step
    Step();
    EXPECT_NEAR(object->transform.Position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(object->transform.Position().y, 1.0f, 1e-5f);
    // The step also applies the velocity after placing the body: 3 * 0.02 = 0.06 beyond the target
    // of z = 0.
    EXPECT_NEAR(object->transform.Position().z, 3.0f * Time::kPhysicsStep, 1e-5f);
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f, 0.0f, 3.0f));
    // Moving the transform directly teleports the body too.
    object->transform.SetPosition({-4.0f, 0.0f, 0.0f});
    Step();
    EXPECT_NEAR(object->transform.Position().x, -4.0f, 1e-5f);
    // The velocity survives the teleport too, so z is again one step's travel from the new place.
    EXPECT_NEAR(object->transform.Position().z, 3.0f * Time::kPhysicsStep, 1e-5f);
}

TEST_F(PhysicsTest, AKinematicBodyIgnoresForcesAndGravityAndFollowsMovePosition) {
    GameObject* object = Object("body", {0.0f, 0.0f, 0.0f});
    RigidBody* body = AddBody(object, BodyKind::Dynamic, true);
    AddSphere(object, 0.5f);
    // Lets the body gather speed first, so that the later checks can show it being dropped.
    Step(5);
    body->SetKinematic(true);
    const glm::vec3 start = object->transform.Position();
    // Applied while kinematic, this must neither move the body now nor be kept for when it turns
    // dynamic again.
    body->AddForce({0.0f, 100.0f, 0.0f}, ForceMode::VelocityChange);
    Step(5);
    EXPECT_EQ(object->transform.Position(), start);
    body->MovePosition({2.0f, 3.0f, 4.0f});
    Step();
    EXPECT_EQ(object->transform.Position(), glm::vec3(2.0f, 3.0f, 4.0f));
    body->SetKinematic(false);
    Step();
    EXPECT_LT(object->transform.Position().y, 3.0f);  // falls again, from rest
    // The speed is one step of gravity, about -0.196. The earlier fall, the ignored push and the
    // jump to the new position have left nothing behind.
    EXPECT_NEAR(body->Velocity().y, -9.81f * Time::kPhysicsStep, 1e-3f);
}

TEST_F(PhysicsTest, ClonesOfATemplateSimulateOnTheirOwn) {
    GameObject* prototype = engine().CreateTemplate("crate");
    engine().BeginBatch();
    RigidBody* templateBody = prototype->AddComponent<RigidBody>();
    templateBody->SetUseGravity(false);
    templateBody->SetMass(3.0f);
    AddSphere(prototype, 0.5f);
    GameObject* lid = engine().CreateObject("lid", prototype);
    AddBox(lid, {1.0f, 0.1f, 1.0f}, true);
    engine().EndBatch();
    // A template takes no part in the simulation: its body and colliders stay out of the world,
    // and only its clones enter it.
    EXPECT_EQ(world.BodyCount(), 0u);
    EXPECT_EQ(world.ColliderCount(), 0u);

    GameObject* a = engine().Instantiate(*prototype);
    GameObject* b = engine().Instantiate(*prototype);
    b->transform.SetPosition({5.0f, 0.0f, 0.0f});
    EXPECT_EQ(world.BodyCount(), 2u);
    // Two clones, each with the sphere on the root and the box on its lid.
    EXPECT_EQ(world.ColliderCount(), 4u);
    auto* bodyA = a->GetComponent<RigidBody>();
    EXPECT_EQ(bodyA->Mass(), 3.0f);
    EXPECT_FALSE(bodyA->UseGravity());
    bodyA->SetVelocity({0.0f, 1.0f, 0.0f});
    Step(50);
    EXPECT_NEAR(a->transform.Position().y, 1.0f, 1e-3f);
    // The lid has no body of its own, so its collider has to travel with the root's body to the
    // same height, 1 unit a second for one second.
    EXPECT_NEAR(a->Child(0)->GetComponent<BoxCollider>()->WorldBounds().Center().y, 1.0f, 1e-3f);
    EXPECT_EQ(b->transform.Position(), glm::vec3(5.0f, 0.0f, 0.0f));

    engine().Destroy(a);
    Step();
    EXPECT_EQ(world.BodyCount(), 1u);
    // One body and two colliders leave with the first clone, and the other one keeps its own
    // state.
    EXPECT_EQ(world.ColliderCount(), 2u);
    EXPECT_EQ(b->GetComponent<RigidBody>()->Velocity(), glm::vec3(0.0f));
}

TEST_F(PhysicsTest, ABodyAddedAfterItsCollidersTakesThemOverAndGivesThemBackWhenItGoes) {
    Ground();
    GameObject* crate = Object("crate", {0.0f, 2.0f, 0.0f});
    AddBox(crate, {1.0f, 1.0f, 1.0f});
    GameObject* tag = Object("tag", {0.0f, 1.0f, 0.0f});
    tag->SetParent(crate);
    AddSphere(tag, 0.2f, true);
    // Null while no body exists at or above the collider's object; the collider is static until
    // then.
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->AttachedBody(), nullptr);
    auto* body = crate->AddComponent<RigidBody>();
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->AttachedBody(), body);
    // The new body takes over colliders further down the hierarchy as well, not just those on its
    // own object.
    EXPECT_EQ(tag->GetComponent<SphereCollider>()->AttachedBody(), body);
    RunFor(1.5);
    EXPECT_NEAR(crate->transform.Position().y, 0.5f, 0.05f);

    // A disabled body lets go of its colliders, which stay in the world as static ones and do not
    // vanish with it.
    body->SetEnabled(false);
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->AttachedBody(), nullptr);
    crate->transform.SetPosition({0.0f, 5.0f, 0.0f});
    Step(20);
    EXPECT_EQ(crate->transform.Position(), glm::vec3(0.0f, 5.0f, 0.0f));  // static now: it hangs where put
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0.0f, 10.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 20.0f, &hit));
    // The cast finds the crate at the height it was moved to, so it went back into the world at
    // its new place.
    EXPECT_EQ(hit.collider, crate->GetComponent<BoxCollider>());
}

// --- Colliders that follow their transforms ---------------------------------------------------------------------

// Queries skip the sync when nothing physics follows moved since Bullet last matched it; whatever did move in
// between is still where its transform says: a body moved through its transform, its trigger, and a kinematic body
// carried along below a falling dynamic one (whose write-back moved the child's transform too).
TEST_F(PhysicsTest, QueriesBetweenStepsSeeWhatMovedSinceTheLastOne) {
    GameObject* cart = Object("cart", {0.0f, 0.0f, 0.0f});
    AddBody(cart, BodyKind::Kinematic, false);
    AddBox(cart, {2.0f, 2.0f, 2.0f});
    GameObject* sensor = Object("sensor", {0.0f, 0.0f, 0.0f});
    sensor->SetParent(cart);
    // The cart ends at z = 1 and the sensor begins at 2.5, so a query around the sensor's centre
    // meets that one box alone.
    sensor->transform.SetLocalPosition({0.0f, 0.0f, 3.0f});
    AddBox(sensor, {1.0f, 1.0f, 1.0f}, true);
    GameObject* faller = Object("faller", {10.0f, 5.0f, 0.0f});
    AddBody(faller, BodyKind::Dynamic, true);
    AddSphere(faller, 0.5f);
    GameObject* rider = Object("rider", {0.0f, 0.0f, 0.0f});
    rider->SetParent(faller);
    rider->transform.SetLocalPosition({0.0f, -2.0f, 0.0f});
    AddBody(rider, BodyKind::Kinematic, false);
    AddBox(rider, {1.0f, 0.2f, 1.0f});
    Step();
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    RaycastHit hit;
    std::vector<Collider*> found;
    for (int round = 0; round < 3; ++round) {
        // Each round moves the cart another 20 units on, to 20, 40 and 60, far enough that the old
        // and the new place cannot both be hit.
        const float z = 20.0f * static_cast<float>(round + 1);
        cart->transform.SetPosition({0.0f, 0.0f, z});
        for (int again = 0; again < 2; ++again) {  // the second query finds nothing moved since the first
            ASSERT_TRUE(Physics::SphereCast({0.0f, 5.0f, z}, 0.1f, down, 10.0f, &hit)) << round;
            EXPECT_EQ(&hit.collider->gameObject(), cart);
            // The place just left must be empty. A stale copy of the cart would still answer here.
            EXPECT_FALSE(Physics::SphereCast({0.0f, 5.0f, z - 20.0f}, 0.1f, down, 10.0f, nullptr)) << round;
            found.clear();
            EXPECT_EQ(Physics::OverlapSphere({0.0f, 0.0f, z + 3.0f}, 0.3f, found), 1) << round;
        }
        Step();
        // The rider hangs two units under the falling sphere, wherever the step left it.
        const float riderY = faller->transform.Position().y - 2.0f;
        // Starts between the two shapes: the falling sphere ends 1.5 above the rider's centre and
        // the cast begins at 1. Its centre has to travel 0.8 to reach the rider's top, so a reach
        // of 0.95 leaves little room for a rider that lagged behind.
        ASSERT_TRUE(Physics::SphereCast({10.0f, riderY + 1.0f, 0.0f}, 0.1f, down, 0.95f, &hit)) << round;
        EXPECT_EQ(&hit.collider->gameObject(), rider);
        EXPECT_NEAR(hit.point.y, riderY + 0.1f, 0.01f);
    }
}

TEST_F(PhysicsTest, AStaticBoxShiftedBackIsFoundAtItsNewPlaceByQueriesAndTriggers) {
    GameObject* block = Object("block", {0.0f, 0.0f, 0.0f});
    AddBox(block, {2.0f, 2.0f, 2.0f});
    GameObject* gate = Object("gate", {0.0f, 0.0f, 0.0f});
    AddBox(gate, {2.0f, 2.0f, 2.0f}, true);
    GameObject* waiting = Object("waiting", {1.3f, 0.0f, -100.0f});  // reaches 0.2 into the gate's new place
    AddBody(waiting, BodyKind::Kinematic, false);
    AddSphere(waiting, 0.5f);
    Listen(waiting, "waiting");
    Step();
    RaycastHit hit;
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    // Triggers are left out because the gate sits in the same place as the block and would make
    // the answer ambiguous.
    ASSERT_TRUE(Physics::SphereCast({0.0f, 5.0f, 0.0f}, 0.1f, down, 10.0f, &hit, Physics::kAllLayers, true));
    EXPECT_FALSE(Physics::SphereCast({0.0f, 5.0f, -100.0f}, 0.1f, down, 10.0f, &hit, Physics::kAllLayers, true));

    block->transform.Translate({0.0f, 0.0f, -100.0f});
    gate->transform.Translate({0.0f, 0.0f, -100.0f});
    // Queries see the move at once, before any step.
    EXPECT_FALSE(Physics::SphereCast({0.0f, 5.0f, 0.0f}, 0.1f, down, 10.0f, &hit, Physics::kAllLayers, true));
    ASSERT_TRUE(Physics::SphereCast({0.0f, 5.0f, -100.0f}, 0.1f, down, 10.0f, &hit, Physics::kAllLayers, true));
    EXPECT_EQ(hit.collider, block->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 3.9f, 0.01f);
    std::vector<Collider*> found;
    // Both boxes end at z = -101, half a unit from the query's centre, so both are found; the
    // waiting sphere is too far to the side.
    EXPECT_EQ(Physics::OverlapSphere({0.0f, 0.0f, -101.5f}, 0.6f, found), 2);
    Step();
    // Only the gate is reported. The solid block now reaches the waiting sphere just as far, but a
    // kinematic body makes no contact with a static one.
    EXPECT_EQ(log, std::vector<std::string>{"waiting:enter:gate"});

    gate->transform.Translate({0.0f, 0.0f, 100.0f});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"waiting:enter:gate", "waiting:exit:gate"}));
    // The static colliders stayed static: no step moved them.
    EXPECT_EQ(block->transform.Position(), glm::vec3(0.0f, 0.0f, -100.0f));
    // Only the waiting sphere's body counts; moving static colliders through their transforms
    // gives them none.
    EXPECT_EQ(world.BodyCount(), 1u);
}

TEST_F(PhysicsTest, SizeAndCentreChangesApplyAtOnce) {
    GameObject* runner = Object("runner", {0.0f, 0.0f, 0.0f});
    AddBody(runner, BodyKind::Kinematic, false);
    auto* capsule = runner->AddComponent<CapsuleCollider>();
    capsule->SetCenter({0.0f, 1.0f, 0.0f});
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0.0f, 5.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit));
    // The capsule is 2 tall and centred at 1, so its top is at 2 and the cast stops 0.1 above it.
    EXPECT_NEAR(hit.distance, 5.0f - 2.0f - 0.1f, 0.01f);
    // A roll halves height and centre.
    capsule->SetHeight(1.0f);
    capsule->SetCenter({0.0f, 0.5f, 0.0f});
    // No step runs between the change and this cast, so the new size must reach the world by the
    // time of the query. The top is now at 0.5 + 0.5 = 1.
    ASSERT_TRUE(Physics::SphereCast({0.0f, 5.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit));
    EXPECT_NEAR(hit.distance, 5.0f - 1.0f - 0.1f, 0.01f);
    runner->transform.SetLocalScale({1.0f, 2.0f, 1.0f});
    ASSERT_TRUE(Physics::SphereCast({0.0f, 5.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit));
    // Doubling the scale in y stretches both the height and the centre's offset, which brings the
    // top back to 2.
    EXPECT_NEAR(hit.distance, 5.0f - 2.0f - 0.1f, 0.01f);
}

// --- Bounds ------------------------------------------------------------------------------------------------------

struct BoundsCase {
    const char* name;
    friend void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }
    // Adds and returns the collider after the object has been placed, scaled, turned and given its
    // parent.
    std::function<Collider*(GameObject&)> make;
    glm::vec3 position;
    glm::vec3 scale;
    glm::vec3 eulerDegrees;
    // The expected corners in world space, axis aligned even when the object is turned.
    glm::vec3 min;
    glm::vec3 max;
};

class WorldBoundsTest : public PhysicsTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(WorldBoundsTest, IncludeScaleCentreAndRotation) {
    const BoundsCase& c = GetParam();
    GameObject* parent = Object("parent", {0.0f, 0.0f, 0.0f});
    GameObject* object = Object("object", c.position);
    object->transform.SetLocalScale(c.scale);
    object->transform.SetLocalEulerDegrees(c.eulerDegrees);
    object->SetParent(parent);
    Collider* collider = c.make(*object);
    // The first pass asks before any step, the second after the world has processed the collider;
    // both must give the same box.
    for (int pass = 0; pass < 2; ++pass) {
        const Bounds b = collider->WorldBounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(b.min[axis], c.min[axis], 1e-4f) << "axis " << axis;
            EXPECT_NEAR(b.max[axis], c.max[axis], 1e-4f) << "axis " << axis;
        }
        // Moving the parent carries the bounds along.
        parent->transform.SetPosition({0.0f, 0.0f, 100.0f});
        const Bounds moved = collider->WorldBounds();
        EXPECT_NEAR(moved.Center().z - b.Center().z, 100.0f, 1e-3f);
        // Put back before the step, or the second pass would be 100 units off along z.
        parent->transform.SetPosition({0.0f, 0.0f, 0.0f});
        Step();  // the same once the world has it
    }
}

// Capsules here keep the default radius of 0.5. The one lying along x has the default height of 2
// and is turned by 90 degrees about z, so it reaches one unit each way along x and half a unit
// along y and z.
INSTANTIATE_TEST_SUITE_P(Physics, WorldBoundsTest,
                         ::testing::Values(BoundsCase{"ScaledBoxWithCentre",
                                                      [](GameObject& o) {
                                                          auto* box = o.AddComponent<BoxCollider>();
                                                          box->SetSize({1.0f, 2.0f, 3.0f});
                                                          // The scale applies to the centre as well: 0.5 * 2
                                                          // moves the box by 1 to x = 11, and its width of 1
                                                          // becomes 2, which gives 10 to 12.
                                                          box->SetCenter({0.5f, 0.0f, 0.0f});
                                                          return box;
                                                      },
                                                      {10.0f, 0.0f, 0.0f},
                                                      {2.0f, 1.0f, 1.0f},
                                                      {0.0f, 0.0f, 0.0f},
                                                      {10.0f, -1.0f, -1.5f},
                                                      {12.0f, 1.0f, 1.5f}},
                                           BoundsCase{"BoxTurnedAboutY",
                                                      [](GameObject& o) {
                                                          auto* box = o.AddComponent<BoxCollider>();
                                                          // Turned by 90 degrees about y, the long side of 4
                                                          // lies along x, so the bounds are 4 wide there and 1
                                                          // along z.
                                                          box->SetSize({1.0f, 1.0f, 4.0f});
                                                          return box;
                                                      },
                                                      {0.0f, 0.0f, 0.0f},
                                                      {1.0f, 1.0f, 1.0f},
                                                      {0.0f, 90.0f, 0.0f},
                                                      {-2.0f, -0.5f, -0.5f},
                                                      {2.0f, 0.5f, 0.5f}},
                                           BoundsCase{"WideCapsule",
                                                      [](GameObject& o) {
                                                          auto* capsule = o.AddComponent<CapsuleCollider>();
                                                          // The radius takes the horizontal scale, 0.5 * 2 =
                                                          // 1, and the height the vertical one, 3 * 1. Around
                                                          // y = 1 that reaches from -0.5 to 2.5.
                                                          capsule->SetHeight(3.0f);
                                                          return capsule;
                                                      },
                                                      {0.0f, 1.0f, 0.0f},
                                                      {2.0f, 1.0f, 2.0f},
                                                      {0.0f, 0.0f, 0.0f},
                                                      {-1.0f, -0.5f, -1.0f},
                                                      {1.0f, 2.5f, 1.0f}},
                                           BoundsCase{"CapsuleShorterThanItsCaps",
                                                      [](GameObject& o) {
                                                          auto* capsule = o.AddComponent<CapsuleCollider>();
                                                          // Less than twice the radius, so the two caps would
                                                          // overlap. The shape then counts as a plain sphere
                                                          // of radius 0.5 and does not shrink to a height of
                                                          // 0.4.
                                                          capsule->SetHeight(0.4f);
                                                          return capsule;
                                                      },
                                                      {0.0f, 0.0f, 0.0f},
                                                      {1.0f, 1.0f, 1.0f},
                                                      {0.0f, 0.0f, 0.0f},
                                                      {-0.5f, -0.5f, -0.5f},
                                                      {0.5f, 0.5f, 0.5f}},
                                           BoundsCase{"CapsuleLyingAlongX",
                                                      [](GameObject& o) { return o.AddComponent<CapsuleCollider>(); },
                                                      {0.0f, 0.0f, 0.0f},
                                                      {1.0f, 1.0f, 1.0f},
                                                      {0.0f, 0.0f, 90.0f},
                                                      {-1.0f, -0.5f, -0.5f},
                                                      {1.0f, 0.5f, 0.5f}},
                                           BoundsCase{"StretchedSphereWithCentre",
                                                      [](GameObject& o) {
                                                          auto* sphere = o.AddComponent<SphereCollider>();
                                                          // A sphere stays round under uneven scale and takes
                                                          // the largest factor, 3, for its radius of 1.5. Its
                                                          // centre follows the y scale to 3, which gives 1.5
                                                          // to 4.5 in y.
                                                          sphere->SetCenter({0.0f, 1.0f, 0.0f});
                                                          return sphere;
                                                      },
                                                      {0.0f, 0.0f, 0.0f},
                                                      {1.0f, 3.0f, 2.0f},
                                                      {0.0f, 0.0f, 0.0f},
                                                      {-1.5f, 1.5f, -1.5f},
                                                      {1.5f, 4.5f, 1.5f}}),
                         CaseName<BoundsCase>);

TEST_F(PhysicsTest, BoundsOfAChildFollowTheScaleOfItsParent) {
    GameObject* parent = Object("parent", {0.0f, 0.0f, 5.0f});
    parent->transform.SetLocalScale({2.0f, 2.0f, 2.0f});
    GameObject* child = engine().CreateObject("child", parent);
    child->transform.SetLocalPosition({1.0f, 0.0f, 0.0f});
    BoxCollider* box = AddBox(child, {1.0f, 1.0f, 1.0f});
    const Bounds b = box->WorldBounds();
    // The parent's scale of 2 doubles both the child's offset, 1 to 2, and the box's size, 1 to 2.
    EXPECT_EQ(b.Center(), glm::vec3(2.0f, 0.0f, 5.0f));
    EXPECT_EQ(b.Size(), glm::vec3(2.0f));
    // The world builds its shape at that size too.
    std::vector<Collider*> found;
    // The box ends at x = 3. A sphere of radius 0.05 at 2.9 lies inside it, while the one at 3.1
    // starts at 3.05 and misses.
    EXPECT_EQ(Physics::OverlapSphere({2.9f, 0.0f, 5.0f}, 0.05f, found), 1);
    EXPECT_EQ(Physics::OverlapSphere({3.1f, 0.0f, 5.0f}, 0.05f, found), 0);
}

// --- Without a world ---------------------------------------------------------------------------------------------

class PhysicsWithoutWorldTest : public GameFixture {};

// This fixture registers no world, so components have to cope with having nothing to join. Setters
// and getters still work, only the simulation and the queries are idle.
TEST_F(PhysicsWithoutWorldTest, CollidersAndBodiesWorkWithoutBeingSimulated) {
    ASSERT_EQ(PhysicsWorld::Current(), nullptr);
    GameObject* object = engine().CreateObject("object");
    auto* body = object->AddComponent<RigidBody>();
    auto* sphere = object->AddComponent<SphereCollider>();
    body->SetVelocity({1.0f, 0.0f, 0.0f});
    body->AddForce({5.0f, 0.0f, 0.0f});
    body->MovePosition({3.0f, 0.0f, 0.0f});
    Step(5);
    // MovePosition has gone straight to the transform, and the velocity of 1 along x is not
    // applied: five steps later the object is still at exactly 3.
    EXPECT_EQ(object->transform.Position(), glm::vec3(3.0f, 0.0f, 0.0f));
    // The stored velocity is returned as set; the force was not turned into speed.
    EXPECT_EQ(body->Velocity(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(sphere->AttachedBody(), body);
    EXPECT_EQ(sphere->WorldBounds().Center(), glm::vec3(3.0f, 0.0f, 0.0f));
    RaycastHit hit;
    // Aimed straight at the sphere, the cast still reports no hit, because without a world there
    // is nothing to search.
    EXPECT_FALSE(Physics::SphereCast({3.0f, 5.0f, 0.0f}, 0.1f, {0.0f, -1.0f, 0.0f}, 10.0f, &hit));
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapSphere({3.0f, 0.0f, 0.0f}, 1.0f, found), 0);
}

}  // namespace
}  // namespace lr::test
