// The tutorial run of a fresh profile: the lesson volumes on the tutorial track hold the runner until the move
// they teach comes, the hints show and hide, and the finish stores "TutorialPlayed" and ends the run as a game
// over. Driven through the real game scene, with swipes and keys as a player gives them.
#include <string>
#include <vector>

#include "game/ProfileKeys.h"
#include "game/autoplay/MenuPilot.h"
#include "game/autoplay/RunPilot.h"
#include "platform/animation/Animator.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"
#include "world/EnvironmentGenerator.h"
#include "world/TutorialManagerCollider.h"

namespace lr::test {
namespace {

// The shipped track's lessons in their order: the four moves, a second right lesson before the last train, then
// open-all and the finish.
enum Lesson { kRight, kLeft, kUp, kDown, kRightAgain, kOpenAll, kFinish, kLessons };

constexpr glm::vec2 kLeftSwipe{-200.0f, 0.0f};
constexpr glm::vec2 kRightSwipe{200.0f, 0.0f};
constexpr glm::vec2 kUpSwipe{0.0f, 200.0f};
constexpr glm::vec2 kDownSwipe{0.0f, -200.0f};

class TutorialTest : public MenuFixture {
protected:
    TutorialTest() : MenuFixture(MenuOptions{.tutorialPlayed = false}) {}

    void SetUp() override {
        LoadMenus();
        std::vector<TutorialManagerCollider*> found;
        EnvironmentGenerator::ins->latestEnvironment->GetComponentsInChildren(found, true);
        ASSERT_EQ(found.size(), static_cast<size_t>(kLessons));
        lessons = found;
    }

    TutorialManagerCollider& lesson(Lesson which) { return *lessons[which]; }
    float LessonZ(Lesson which) { return lesson(which).transform().Position().z; }
    bool Held() { return runner().isStopController && runner().stopInputForTutorial; }
    float RunnerZ() { return runner().transform().Position().z; }
    Collider& RunnerCollider() { return *runner().gameObject().GetComponent<CapsuleCollider>(); }
    bool HintShown(const std::vector<Ref<GameObject>>& hints) {
        return !hints.empty() && hints[0] && hints[0]->ActiveSelf();
    }
    std::string_view HintAnimation() { return ui().TutorialAnimation->CurrentStateName(); }
    bool RunUntilHeld(double seconds = 20.0) {
        return RunUntil([&] { return Held(); }, seconds);
    }

    std::vector<TutorialManagerCollider*> lessons;
};

TEST_F(TutorialTest, TheTutorialTrackCarriesItsLessonsInTeachingOrder) {
    const TutorialManagerCollider& right = lesson(kRight);
    EXPECT_TRUE(right.isRight);
    EXPECT_TRUE(lesson(kLeft).isLeft);
    EXPECT_TRUE(lesson(kUp).isUp);
    EXPECT_TRUE(lesson(kDown).isDown);
    EXPECT_TRUE(lesson(kRightAgain).isRight);
    EXPECT_TRUE(lesson(kOpenAll).isDoubleTap);
    EXPECT_TRUE(lesson(kFinish).isFinish);
    for (int i = 1; i < kLessons; ++i) {
        EXPECT_LT(LessonZ(static_cast<Lesson>(i - 1)), LessonZ(static_cast<Lesson>(i))) << "lesson " << i;
    }
    // The hints are in the interface, hidden until a lesson shows them.
    for (const auto* hints : {&ui().rightObjectsUI, &ui().leftObjectsUI, &ui().JumpObjectsUI, &ui().DownObjectsUI,
                              &ui().FinishedObjectsUI}) {
        ASSERT_FALSE(hints->empty());
        EXPECT_FALSE(HintShown(*hints));
    }
    ASSERT_TRUE(ui().TutorialAnimation);
    // The tutorial run has no pause control.
    ASSERT_TRUE(ui().pauseControl);
    EXPECT_FALSE(ui().pauseControl->gameObject().ActiveSelf());
}

TEST_F(TutorialTest, SwipesAndKeysBeforeTheFirstLessonAreIgnored) {
    StartRun();
    ASSERT_LT(RunnerZ(), LessonZ(kRight));
    EXPECT_FALSE(controller().canInputSwipe);
    Swipe(kRightSwipe);
    Press(Key::Left);
    Press(Key::Up);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    EXPECT_FALSE(runner().InJump);
}

// Each wrong move while the right lesson holds the runner, by swipe and by key.
struct WrongMove {
    const char* name;
    glm::vec2 swipe;
    Key key;
};

TEST_F(TutorialTest, TheRightLessonHoldsTheRunnerUntilTheRightSwipe) {
    StartRun();
    ASSERT_TRUE(RunUntilHeld());
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    EXPECT_TRUE(controller().tutRight);
    EXPECT_TRUE(controller().canInputSwipe);
    EXPECT_TRUE(HintShown(ui().rightObjectsUI));
    EXPECT_EQ(HintAnimation(), "SwipeRightAnim");
    const float heldAt = RunnerZ();
    RunFor(1.0);
    EXPECT_NEAR(RunnerZ(), heldAt, 1e-3f);

    const WrongMove wrong[] = {{"left swipe", kLeftSwipe, Key::Count},
                               {"up swipe", kUpSwipe, Key::Count},
                               {"down swipe", kDownSwipe, Key::Count},
                               {"left key", {}, Key::Left},
                               {"up key", {}, Key::Up},
                               {"down key", {}, Key::S}};
    for (const WrongMove& move : wrong) {
        if (move.key == Key::Count) {
            Swipe(move.swipe);
        } else {
            Press(move.key);
        }
        Step(5);
        EXPECT_TRUE(Held()) << move.name;
        EXPECT_EQ(runner().m_Side, Character::SIDE::Mid) << move.name;
        EXPECT_FALSE(runner().InJump || runner().InRoll) << move.name;
        EXPECT_NEAR(RunnerZ(), heldAt, 1e-3f) << move.name;
    }

    Swipe(kRightSwipe);
    EXPECT_FALSE(Held());
    EXPECT_FALSE(controller().tutRight);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
    RunFor(1.0);
    // Out of the volume the hints are hidden and swipes close again until the next lesson.
    EXPECT_FALSE(HintShown(ui().rightObjectsUI));
    EXPECT_GT(RunnerZ(), heldAt + 3.0f);
    EXPECT_NEAR(runner().transform().Position().x, 3.0f, 0.1f);
    EXPECT_FALSE(controller().canInputSwipe);
}

TEST_F(TutorialTest, AnArrowKeyCountsAsTheAwaitedSwipe) {
    StartRun();
    ASSERT_TRUE(RunUntilHeld());
    Press(Key::Right);
    EXPECT_FALSE(Held());
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
}

TEST_F(TutorialTest, TheLeftLessonMetInTheMiddleLaneHoldsNothingAndSetsTimeScaleOne) {
    StartRun();
    Time::SetScale(0.5f);
    lesson(kLeft).OnTriggerEnter(RunnerCollider());
    EXPECT_FALSE(Held());
    EXPECT_FALSE(controller().tutLeft);
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    EXPECT_TRUE(HintShown(ui().leftObjectsUI));
    EXPECT_EQ(HintAnimation(), "SwipeLeftAnim");
}

// The lane lessons by the lane the runner meets them in: only the lane the lesson expects holds the runner.
TEST_F(TutorialTest, TheLaneLessonsHoldOnlyInTheLaneTheyTeachFrom) {
    struct Case {
        Lesson lesson;
        Character::SIDE side;
        bool held;
    };
    const Case cases[] = {
        {kRight, Character::SIDE::Left, false},  {kRight, Character::SIDE::Mid, true},
        {kRight, Character::SIDE::Right, false}, {kLeft, Character::SIDE::Left, false},
        {kLeft, Character::SIDE::Mid, false},    {kLeft, Character::SIDE::Right, true},
    };
    StartRun();
    for (const Case& c : cases) {
        const std::string name = std::string(c.lesson == kRight ? "right" : "left") + " lesson, lane " +
                                 std::to_string(static_cast<int>(c.side));
        runner().m_Side = c.side;
        lesson(c.lesson).OnTriggerEnter(RunnerCollider());
        EXPECT_EQ(Held(), c.held) << name;
        EXPECT_EQ(controller().tutRight, c.held && c.lesson == kRight) << name;
        EXPECT_EQ(controller().tutLeft, c.held && c.lesson == kLeft) << name;
        EXPECT_TRUE(HintShown(c.lesson == kRight ? ui().rightObjectsUI : ui().leftObjectsUI)) << name;
        EXPECT_TRUE(controller().canInputSwipe) << name;
        lesson(c.lesson).OnTriggerExit(RunnerCollider());
        EXPECT_FALSE(controller().canInputSwipe) << name;
        EXPECT_FALSE(HintShown(ui().rightObjectsUI) || HintShown(ui().leftObjectsUI)) << name;
        runner().isStopController = runner().stopInputForTutorial = false;
        controller().tutRight = controller().tutLeft = false;
    }
}

TEST_F(TutorialTest, OnlyTheRunnerTriggersALesson) {
    StartRun();
    GameObject* other = driver.engine().CreateObject("crate");
    other->tag = "Obstacles";
    auto* box = other->AddComponent<BoxCollider>();
    lesson(kRight).OnTriggerEnter(*box);
    lesson(kUp).OnTriggerEnter(*box);
    EXPECT_FALSE(controller().canInputSwipe);
    EXPECT_FALSE(controller().tutRight || controller().tutUp);
    EXPECT_FALSE(Held());
    EXPECT_TRUE(lesson(kUp).gameObject().GetComponent<BoxCollider>()->Enabled());
}

// The lessons in the order a run meets them, each given its move, up to the finish and the game over.
TEST_F(TutorialTest, AWholeTutorialRunEndsInAGameOverAndMarksTheTutorialPlayed) {
    StartRun();
    ASSERT_TRUE(RunUntilHeld()) << "right lesson";
    Swipe(kRightSwipe);

    ASSERT_TRUE(RunUntilHeld()) << "left lesson";
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
    EXPECT_TRUE(controller().tutLeft);
    EXPECT_TRUE(HintShown(ui().leftObjectsUI));
    EXPECT_FALSE(HintShown(ui().rightObjectsUI));
    Swipe(kRightSwipe);  // wrong: still held
    EXPECT_TRUE(Held());
    Swipe(kLeftSwipe);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);

    ASSERT_TRUE(RunUntilHeld()) << "up lesson";
    EXPECT_TRUE(controller().tutUp);
    EXPECT_TRUE(HintShown(ui().JumpObjectsUI));
    EXPECT_EQ(HintAnimation(), "SwipeUpAnim");
    BoxCollider* upBox = lesson(kUp).gameObject().GetComponent<BoxCollider>();
    EXPECT_FALSE(upBox->Enabled());  // it fires only once
    Swipe(kUpSwipe);
    EXPECT_FALSE(Held());
    EXPECT_TRUE(runner().InJump);

    ASSERT_TRUE(RunUntilHeld()) << "down lesson";
    EXPECT_TRUE(controller().tutDown);
    EXPECT_TRUE(HintShown(ui().DownObjectsUI));
    EXPECT_FALSE(HintShown(ui().JumpObjectsUI));
    EXPECT_FALSE(lesson(kDown).gameObject().GetComponent<BoxCollider>()->Enabled());
    Swipe(kDownSwipe);
    EXPECT_FALSE(Held());
    EXPECT_TRUE(runner().InRoll);
    EXPECT_FALSE(runner().Dead);

    // The last train has a right lesson of its own.
    ASSERT_TRUE(RunUntilHeld()) << "second right lesson";
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    EXPECT_TRUE(controller().tutRight);
    EXPECT_TRUE(HintShown(ui().rightObjectsUI));
    EXPECT_FALSE(HintShown(ui().DownObjectsUI));
    Swipe(kRightSwipe);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);

    // The open-all lesson: every direction passes, and nothing holds the runner any more.
    ASSERT_TRUE(RunUntil([&] { return controller().tutAllInput; }, 10.0)) << "open-all lesson";
    EXPECT_FALSE(runner().Dead);
    EXPECT_TRUE(controller().canInputSwipe);
    EXPECT_FALSE(lesson(kOpenAll).gameObject().GetComponent<BoxCollider>()->Enabled());
    Swipe(kLeftSwipe);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    Swipe(kUpSwipe);
    EXPECT_TRUE(runner().InJump);
    EXPECT_TRUE(controller().tutAllInput);

    // The finish: the finished hint, then 1.5 s later the tutorial is stored as played and the run ends.
    ASSERT_TRUE(RunUntil([&] { return HintShown(ui().FinishedObjectsUI); }, 10.0)) << "finish";
    EXPECT_FALSE(runner().Dead);
    EXPECT_FALSE(driver.profile()->HasKey(keys::kTutorialPlayed));
    EXPECT_TRUE(ui().IsInvoking("FailedGameTut"));
    RunFor(UIManager::kTutorialEndDelay - 0.1);
    EXPECT_FALSE(driver.profile()->HasKey(keys::kTutorialPlayed));
    EXPECT_EQ(ShownEndPanel(), "");
    RunFor(0.2);
    EXPECT_EQ(driver.profile()->GetInt(keys::kTutorialPlayed), 1);
    EXPECT_TRUE(controller().isGameEnd);
    EXPECT_FALSE(controller().isInGame);
    EXPECT_NE(ShownEndPanel(), "");
    EXPECT_FALSE(runner().Dead);
}

// A player who does exactly what the hints say and nothing more, a second after each hint shows: every obstacle
// of the track is taught, so the runner reaches the finish and the tutorial counts as played.
TEST_F(TutorialTest, APlayerWhoDoesOnlyWhatTheHintsSayReachesTheFinish) {
    StartRun();
    int lessonsAnswered = 0;
    const auto heldOrOver = [&] { return Held() || runner().Dead || HintShown(ui().FinishedObjectsUI); };
    while (RunUntil(heldOrOver, 60.0) && Held() && lessonsAnswered < kLessons) {
        RunFor(1.0);
        Swipe(controller().tutRight  ? kRightSwipe
              : controller().tutLeft ? kLeftSwipe
              : controller().tutUp   ? kUpSwipe
                                     : kDownSwipe);
        ++lessonsAnswered;
    }
    const bool died = runner().Dead;
    EXPECT_FALSE(died);
    EXPECT_EQ(lessonsAnswered, 5);
    RunFor(UIManager::kTutorialEndDelay + 0.1);
    EXPECT_FALSE(runner().Dead);
    EXPECT_EQ(driver.profile()->GetInt(keys::kTutorialPlayed), 1);
    EXPECT_NE(ShownEndPanel(), "");
}

TEST_F(TutorialTest, ALaterLaunchStartsOnTheNormalTrackWithSwipesOpen) {
    ui().FailedGameTut();  // the tutorial's end, as its finish schedules it
    ASSERT_EQ(driver.profile()->GetInt(keys::kTutorialPlayed), 1);
    LoadGame();
    Step();
    EXPECT_EQ(EnvironmentGenerator::ins->activeEnvironments.size(), 4u);
    EXPECT_TRUE(controller().canInputSwipe);
    // The hint operations do nothing once the tutorial is played.
    ui().RightTutObjects();
    ui().FinishedTutObjects();
    EXPECT_FALSE(HintShown(ui().rightObjectsUI));
    EXPECT_FALSE(HintShown(ui().FinishedObjectsUI));
    EXPECT_FALSE(ui().IsInvoking("FailedGameTut"));
    StartRun();
    Swipe(kLeftSwipe);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Left);
}

TEST_F(TutorialTest, TheAutopilotPlaysTheTutorialAndGoesOnToANormalRun) {
    MenuPilot& menus = MenuPilot::AddTo(driver.engine());
    RunPilot pilot(driver.engine(), input());
    pilot.runSeconds = 30.0;
    bool diedInTutorial = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!driver.profile()->HasKey(keys::kTutorialPlayed) && Character::main && Character::main->Dead) {
                diedInTutorial = true;
            }
            return menus.runsEnded >= 1 && GameController::manager && GameController::manager->isInGame;
        },
        120.0));
    EXPECT_FALSE(diedInTutorial);
    EXPECT_EQ(driver.profile()->GetInt(keys::kTutorialPlayed), 1);
    EXPECT_EQ(EnvironmentGenerator::ins->activeEnvironments.size(), 4u);
    EXPECT_TRUE(controller().canInputSwipe);
    EXPECT_EQ(menus.revivesByKey + menus.revivesDeclined, 0);
}

}  // namespace
}  // namespace lr::test
