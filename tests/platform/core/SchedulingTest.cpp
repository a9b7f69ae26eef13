// Delayed named calls and timed routines.
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Exercises two ways for a component to put work off: a member function called by name after a
// delay, and a coroutine that suspends at timed waits. Small components append to a log as they
// run; a fixture puts one on a new object, and the tests schedule work, advance simulated time
// with RunFor or Step, and compare the log. A delayed call reaches the log only as frames run,
// while a routine's first stretch runs inside StartRoutine itself.
class Caller : public Component {
public:
    std::vector<std::string> log;
    int chainLeft = 0;

    const NamedCalls& Calls() const override {
        static const NamedCalls calls = NamedCalls::Of<Caller>({
            {"A", &Caller::A},
            {"B", &Caller::B},
            {"Chain", &Caller::Chain},
            {"CancelB", &Caller::CancelB},
        });
        return calls;
    }
    void A() { log.push_back("A"); }
    void B() { log.push_back("B"); }
    void Chain() {
        log.push_back("Chain");
        // The count drops before it is tested, so 3 gives three runs in all: 3 to 2 and 2 to 1
        // schedule another, 1 to 0 does not.
        if (--chainLeft > 0) Invoke("Chain", 0.1f);
    }
    void CancelB() {
        log.push_back("CancelB");
        CancelInvoke("B");
    }
};

class SchedulingTest : public GameFixture {
protected:
    Caller* caller = engine().CreateObject("caller")->AddComponent<Caller>();
};

TEST_F(SchedulingTest, CallsRunInDueOrderAndCanBeCancelledByNameOrAll) {
    caller->Invoke("B", 0.2f);
    caller->Invoke("A", 0.1f);
    caller->Invoke("A", 0.3f);
    EXPECT_TRUE(caller->IsInvoking("A"));
    RunFor(0.25);
    // B was scheduled first but is due later, so due time decides the order. The A due at 0.3 is
    // still pending here, and the next cancel removes it.
    EXPECT_EQ(caller->log, (std::vector<std::string>{"A", "B"}));

    caller->CancelInvoke("A");
    EXPECT_FALSE(caller->IsInvoking("A"));
    caller->Invoke("B", 0.1f);
    caller->Invoke("A", 0.1f);
    caller->CancelInvoke();
    EXPECT_FALSE(caller->IsInvoking("B"));
    RunFor(1.0);
    EXPECT_EQ(caller->log, (std::vector<std::string>{"A", "B"}));
}

TEST_F(SchedulingTest, ACallCanScheduleAndCancelOthers) {
    caller->chainLeft = 3;
    caller->Invoke("Chain", 0.1f);
    caller->Invoke("CancelB", 0.15f);
    caller->Invoke("B", 0.5f);
    RunFor(1.0);
    // Chain runs at about 0.1, 0.2 and 0.3 with CancelB between at 0.15; B, due at 0.5, is gone by
    // then.
    EXPECT_EQ(caller->log, (std::vector<std::string>{"Chain", "CancelB", "Chain", "Chain"}));
}

TEST_F(SchedulingTest, CallsKeepRunningWhileInactiveAndEndWithTheComponent) {
    caller->Invoke("A", 0.1f);
    caller->gameObject().SetActive(false);
    RunFor(0.2);
    EXPECT_EQ(caller->log, (std::vector<std::string>{"A"}));

    caller->Invoke("B", 0.1f);
    // Taken before the destruction, because afterwards the raw pointer must not be used and only
    // the handle can tell that the component is gone.
    Ref<Caller> held(caller);
    engine().Destroy(&caller->gameObject());
    RunFor(0.5);  // the call would fire on a freed component if destruction did not cancel it
    EXPECT_FALSE(held);
}

TEST_F(SchedulingTest, CallsStandStillAtTimeScaleZero) {
    caller->Invoke("A", 0.1f);
    Time::SetScale(0.0f);
    RunFor(1.0);
    EXPECT_TRUE(caller->log.empty());
    Time::SetScale(1.0f);
    RunFor(0.2);
    EXPECT_EQ(caller->log, (std::vector<std::string>{"A"}));
}

TEST_F(SchedulingTest, AnUnknownNameFailsWhereItIsScheduled) {
    // This style runs the statement in a freshly started process, not in a bare fork, which
    // matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(caller->Invoke("Typo", 1.0f), "no operation 'Typo'");
}

// A routine that logs each step, to see where it stopped.
class Stepper : public Component {
public:
    std::vector<std::string> log;
    bool stopSelfMidway = false;

    Routine Steps() {
        log.push_back("start");
        co_await WaitSeconds{0.1f};
        log.push_back("after game wait");
        // Stopping does not unwind the body that is running: the next entry is still logged, and
        // the routine ends at the co_await after it.
        if (stopSelfMidway) StopAllRoutines();
        log.push_back("still running to the next wait");
        co_await WaitRealSeconds{0.1f};
        log.push_back("after real wait");
        co_await NextFrame{};
        log.push_back("end");
    }
};

class RoutineTest : public GameFixture {
protected:
    Stepper* stepper = engine().CreateObject("stepper")->AddComponent<Stepper>();
};

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenStepByStep) {
    EXPECT_NE(stepper->StartRoutine(stepper->Steps()), 0u);
    EXPECT_EQ(stepper->log, (std::vector<std::string>{"start"}));
    RunFor(0.5);
    EXPECT_EQ(stepper->log.back(), "end");
}

TEST_F(RoutineTest, StoppingAllEndsEachAtItsCurrentWait) {
    stepper->StartRoutine(stepper->Steps());
    stepper->StartRoutine(stepper->Steps());
    RunFor(0.15);  // both are in their real-time wait
    stepper->StopAllRoutines();
    RunFor(0.5);
    // Two routines with three entries each: start, after game wait, still running. One more would
    // mean a stopped wait had resumed.
    EXPECT_EQ(stepper->log.size(), 6u);
    EXPECT_EQ(stepper->log.back(), "still running to the next wait");
}

TEST_F(RoutineTest, StoppingFromInsideTheRoutineEndsItAtItsNextWait) {
    stepper->stopSelfMidway = true;
    stepper->StartRoutine(stepper->Steps());
    RunFor(0.5);
    EXPECT_EQ(stepper->log, (std::vector<std::string>{"start", "after game wait", "still running to the next wait"}));
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedAndCannotStartWhileInactive) {
    stepper->StartRoutine(stepper->Steps());
    stepper->gameObject().SetActive(false);
    RunFor(0.5);
    EXPECT_EQ(stepper->log, (std::vector<std::string>{"start"}));
    // An id of 0 means not started: not even "start" is logged, so the size stays 1.
    EXPECT_EQ(stepper->StartRoutine(stepper->Steps()), 0u);
    EXPECT_EQ(stepper->log.size(), 1u);
}

TEST_F(RoutineTest, AZeroWaitLastsOneFrame) {
    struct OneFrame : Component {
        uint64_t resumedAt = 0;
        Routine Run() {
            co_await WaitRealSeconds{0.0f};
            resumedAt = Time::FrameCount();
        }
    };
    auto* probe = engine().CreateObject("probe")->AddComponent<OneFrame>();
    Step();
    const uint64_t started = Time::FrameCount();
    probe->StartRoutine(probe->Run());
    Step();
    // Had a zero wait not suspended, the body would have finished inside StartRoutine and recorded
    // `started` itself.
    EXPECT_EQ(probe->resumedAt, started + 1);
}

TEST_F(RoutineTest, AStoppedRoutineByIdLeavesTheOthersRunning) {
    uint32_t first = stepper->StartRoutine(stepper->Steps());
    stepper->StartRoutine(stepper->Steps());
    stepper->StopRoutine(first);
    RunFor(0.5);
    EXPECT_EQ(std::count(stepper->log.begin(), stepper->log.end(), "end"), 1);
}

}  // namespace
}  // namespace lr::test
