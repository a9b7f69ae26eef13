// The swipe recogniser: what counts as a swipe, its direction, the double tap and the second finger.
#include "ads/_ads_manager.h"
#include "support/RunFixture.h"

namespace lr::test {
namespace {

TEST(SwipeDirection, HorizontalOnlyWhenWiderThanTall) {
    using D = SwipeControl::Direction;
    struct Case {
        glm::vec2 delta;
        D expected;
    };
    for (const Case& c :
         {Case{{-60, 10}, D::Left}, Case{{60, -10}, D::Right}, Case{{10, 60}, D::Up}, Case{{-10, -60}, D::Down},
          Case{{50, 50}, D::Up}, Case{{-50, -50}, D::Down}, Case{{50, -50}, D::Down}, Case{{0, 0}, D::Up}}) {
        EXPECT_EQ(SwipeControl::Classify(c.delta), c.expected) << c.delta.x << "," << c.delta.y;
    }
}

class SwipeControlTest : public RunFixture {
protected:
    void SetUp() override {
        LoadGame();
        StartRun();
        runner().curDistance = 5.0f;
        ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 2.0));
    }
    // Drags one finger right by `pixels` and reports whether a right swipe was seen in any frame.
    bool SawRightSwipe(float pixels) {
        const glm::vec2 start{300, 600};
        bool seen = false;
        input().TouchDown(0, start);
        Step();
        input().TouchMove(0, start + glm::vec2(pixels, 0));
        Step();
        seen = seen || swipe().swipeRight;
        input().TouchUp(0, start + glm::vec2(pixels, 0));
        Step();
        return seen;
    }
};

TEST_F(SwipeControlTest, FiftyPixelsIsASwipeFortyNineIsNot) {
    EXPECT_EQ(swipe().SwipeMagnitudeLimit(), 50);
    EXPECT_FALSE(SawRightSwipe(49));
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    RunFor(0.3);
    EXPECT_TRUE(SawRightSwipe(50));
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
}

TEST_F(SwipeControlTest, AFlickThatWentDownMovedAndLiftedBetweenTwoFramesIsASwipe) {
    // A fast flick, or a slow frame: the whole stroke arrives at once, as the window hands it over.
    const struct {
        const char* what;
        void (*flick)(InputFeed& feed, glm::vec2 from, glm::vec2 to);
    } cases[] = {
        {"finger",
         [](InputFeed& f, glm::vec2 from, glm::vec2 to) {
             f.TouchDown(0, from);
             f.TouchMove(0, (from + to) * 0.5f);
             f.TouchMove(0, to);
             f.TouchUp(0, to);
         }},
        {"mouse",
         [](InputFeed& f, glm::vec2 from, glm::vec2 to) {
             f.MouseDown(from);
             f.MouseMove(to);
             f.MouseUp(to);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunFor(0.3);
        c.flick(input(), {300, 600}, {380, 600});
        bool seen = false;
        for (int i = 0; i < 4; ++i) {
            Step();
            seen = seen || swipe().swipeRight;
        }
        EXPECT_TRUE(seen);
        RunFor(0.3);
        c.flick(input(), {380, 600}, {300, 600});
        seen = false;
        for (int i = 0; i < 4; ++i) {
            Step();
            seen = seen || swipe().swipeLeft;
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(SwipeControlTest, OneTouchGivesAtMostOneSwipe) {
    const glm::vec2 start{300, 600};
    input().TouchDown(0, start);
    Step();
    int swipes = 0;
    for (int i = 1; i <= 6; ++i) {
        input().TouchMove(0, start + glm::vec2(0, -60.0f * i));
        Step();
        swipes += swipe().swipeDown ? 1 : 0;
    }
    input().TouchUp(0, start);
    Step();
    EXPECT_EQ(swipes, 1);
    EXPECT_TRUE(runner().InRoll || runner().m_state == Character::State::Run);
}

TEST_F(SwipeControlTest, ASecondFingerSuspendsRecognition) {
    input().TouchDown(0, {300, 600});
    input().TouchDown(1, {500, 600});
    Step();
    // With multi-touch off the game sees one finger; turn it on to put two on the screen, as a phone that
    // reports both would.
    Input::SetMultiTouchEnabled(true);
    input().TouchMove(0, {400, 600});
    Step();
    EXPECT_FALSE(swipe().swipeRight);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    Input::SetMultiTouchEnabled(false);
    input().TouchUp(0, {400, 600});
    input().TouchUp(1, {500, 600});
    Step(2);
}

TEST_F(SwipeControlTest, TwoTapsInsideTheWindowMakeADoubleTapAndSlowerOnesDoNot) {
    RunFor(0.5);  // any swipe hold of the start has passed
    Tap();
    RunFor(0.5);  // the first window (the scene's 0.25 s) runs out; from now on it is 0.15 s
    Tap();
    RunFor(0.2);  // 0.2 s plus the tap's own frames: past the window
    Tap();
    EXPECT_FALSE(swipe().doubletap);
    RunFor(0.5);

    Tap();
    Tap();  // the second tap begins two frames after the first
    EXPECT_TRUE(swipe().doubletap);
    RunFor(0.15);
    EXPECT_FALSE(swipe().doubletap);
}

TEST_F(SwipeControlTest, ASwipeClearsThePendingTap) {
    RunFor(0.5);
    Swipe({80, 0}, 1);  // its touch opens a tap window, which the swipe then closes
    EXPECT_FALSE(swipe().isTapOnScreen);
    Tap();
    EXPECT_FALSE(swipe().doubletap);
    EXPECT_TRUE(swipe().isTapOnScreen);
}

class LowEndSwipeTest : public RunFixture {
protected:
    void SetUp() override {
        _ads_manager::deviceRamCapability = false;
        LoadGame();
        StartRun();
    }
    void TearDown() override { _ads_manager::deviceRamCapability = true; }
};

TEST_F(LowEndSwipeTest, TwentyPixelsSufficeOnALowEndPhone) {
    EXPECT_EQ(swipe().SwipeMagnitudeLimit(), 20);
    ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 2.0));
    Swipe({-20, 0}, 1);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Left);
}

class TutorialSwipeTest : public RunFixture {
protected:
    TutorialSwipeTest() : RunFixture(RunOptions{1, 4096, false}) {}
};

TEST_F(TutorialSwipeTest, BeforeTheTutorialIsPlayedOnlyTheGatedDirectionCounts) {
    LoadGame();
    StartRun();
    controller().canInputSwipe = true;  // the tutorial opens swipes when it reaches a lesson
    runner().stopInputForTutorial = true;
    controller().tutLeft = true;
    ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 2.0));
    Swipe({80, 0}, 1);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    EXPECT_TRUE(runner().stopInputForTutorial);
    Swipe({-80, 0}, 1);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Left);
    EXPECT_FALSE(runner().stopInputForTutorial);
    EXPECT_FALSE(controller().tutLeft);
}

}  // namespace
}  // namespace lr::test
