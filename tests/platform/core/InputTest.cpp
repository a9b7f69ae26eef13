// The input service: per-frame key, button and touch state, quick taps, multi-touch off, scripted input.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/EventLog.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Exercises the input service from both ends: events go in through an InputFeed, are applied when
// the next frame begins, and are read through the static Input facade. The usual pattern is
// therefore feed, Step, check. Down and up flags last one frame while held state stays, and when a
// press and its release arrive between the same two frames, the release waits for the following
// frame. Keys, mouse strokes, touches, gamepad buttons and stick flicks keep to that rule. The
// last tests let an InputScript produce the events at set times or frames instead.
class InputTest : public GameFixture {
protected:
    // Constructing it with the engine already makes it the current feed, with no AddService call.
    // As a member of the derived fixture it is destroyed before the GameFixture part.
    InputFeed feed{engine()};
};

// What one finger looked like in one frame, or nothing.
struct Seen {
    TouchPhase phase;
    glm::vec2 position;
    // Compares the coordinates exactly, which suits positions that are fed and read back
    // unchanged. The interpolated swipe further down is checked with a tolerance instead.
    bool operator==(const Seen&) const = default;
};

// Gives nothing when no finger is reported. GetTouch alone could not tell that apart from a touch
// at the origin, since an index out of range reads as position zero.
std::optional<Seen> FirstTouch() {
    if (Input::TouchCount() == 0) return std::nullopt;
    Touch touch = Input::GetTouch(0);
    return Seen{touch.phase, touch.position};
}

// Makes failure messages readable. The names are looked up by the enum's value, so their order has
// to follow that of TouchPhase.
std::ostream& operator<<(std::ostream& out, const std::optional<Seen>& seen) {
    static const char* const names[] = {"Began", "Moved", "Stationary", "Ended", "Cancelled"};
    if (!seen) return out << "no touch";
    return out << names[static_cast<int>(seen->phase)] << " at (" << seen->position.x << ", " << seen->position.y
               << ")";
}

// With no feed at all, each query has to give a neutral answer, so that game code can poll input
// without asking first whether there is a feed.
TEST(InputWithoutFeed, ReadsFalseAndZero) {
    ASSERT_EQ(InputFeed::Current(), nullptr);
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetMouseButton());
    EXPECT_FALSE(Input::GetMouseButtonDown());
    EXPECT_FALSE(Input::GetMouseButtonUp());
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0.0f));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(0.0f));
    Input::SetMultiTouchEnabled(false);  // nothing to switch; must not fail
    // The false passed above was kept nowhere: without a feed the answer stays true.
    EXPECT_TRUE(Input::MultiTouchEnabled());
}

// The facade reads the feed of the current engine, and only while the feed is among that engine's services. A feed
// that outlives its engine (the window's is made before it) is let go with the engine and read by no later one.
TEST(InputFeedOfTheEngine, IsReadWhileAmongTheEnginesServicesOnly) {
    // Made without an engine, so it is current nowhere until AddService hands it to one.
    InputFeed feed;
    {
        HeadlessDriver driver;
        EXPECT_EQ(InputFeed::Current(), nullptr);
        driver.engine().AddService(&feed);
        EXPECT_EQ(InputFeed::Current(), &feed);
        EXPECT_EQ(driver.engine().InputService(), &feed);
        feed.KeyDown(Key::A);
        driver.Step();
        EXPECT_TRUE(Input::GetKey(Key::A));
        driver.engine().RemoveService(&feed);
        EXPECT_EQ(InputFeed::Current(), nullptr);
        EXPECT_FALSE(Input::GetKey(Key::A));
        // The held state lives in the feed, not in the engine. A was never released, so it reads
        // as held again at once, with no frame in between.
        driver.engine().AddService(&feed);
        EXPECT_TRUE(Input::GetKey(Key::A));
    }
    EXPECT_EQ(InputFeed::Current(), nullptr);
    // The old feed still exists here with A held in it, so a pointer left over from the first
    // engine would show in the checks below.
    HeadlessDriver next;
    EXPECT_EQ(InputFeed::Current(), nullptr);
    EXPECT_FALSE(Input::GetKey(Key::A));
}

TEST_F(InputTest, FeedIsCurrentWhileItLives) {
    EXPECT_EQ(InputFeed::Current(), &feed);
    EXPECT_TRUE(Input::MultiTouchEnabled());
}

TEST_F(InputTest, KeyIsDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
    feed.KeyDown(Key::A);
    EXPECT_FALSE(Input::GetKey(Key::A));  // fed events wait for the next frame
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKeyDown(Key::D));
    Step(3);
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    feed.KeyDown(Key::A);  // key repeat while held is no new press
    Step();
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
    feed.KeyUp(Key::A);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::A));
    Step();
    EXPECT_FALSE(Input::GetKeyUp(Key::A));
    feed.KeyUp(Key::A);  // an up of a key that is not down is ignored
    Step();
    EXPECT_FALSE(Input::GetKeyUp(Key::A));
}

// A frame can run several physics steps, and the down flag belongs to the frame: the first step to
// read it does not use it up. A physics hook that acts on GetKeyDown can therefore act more than
// once for one press, three times in this example.
TEST_F(InputTest, DownThisFrameHoldsThroughEveryPhysicsStepOfTheFrame) {
    struct Probe : Component {
        std::vector<bool> seen;
        void OnPhysicsStep() override { seen.push_back(Input::GetKeyDown(Key::Space)); }
    };
    auto* probe = engine().CreateObject("probe")->AddComponent<Probe>();
    // With a physics step of 0.02 s, the first 0.07 s holds three steps and carries 0.01 s over;
    // the second frame has 0.08 s to spend, which is four. Hence three times true, then four times
    // false.
    driver.SetFrameTime(0.07);  // three physics steps, then four
    feed.KeyDown(Key::Space);
    Step(2);
    const std::vector<bool> expected = {true, true, true, false, false, false, false};
    EXPECT_EQ(probe->seen, expected);
}

TEST_F(InputTest, MouseButtonAndPosition) {
    feed.MouseMove({10, 20});
    Step();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 20));
    EXPECT_FALSE(Input::GetMouseButton());
    feed.MouseDown({100, 200});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_TRUE(Input::GetMouseButton());
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 200));
    feed.MouseMove({110, 260});
    Step();
    EXPECT_FALSE(Input::GetMouseButtonDown());
    EXPECT_TRUE(Input::GetMouseButton());
    EXPECT_EQ(Input::MousePosition(), glm::vec2(110, 260));
    // Press and release carry positions of their own: the pointer goes from (110, 260) to (120,
    // 300) without a MouseMove.
    feed.MouseUp({120, 300});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_FALSE(Input::GetMouseButton());
    EXPECT_EQ(Input::MousePosition(), glm::vec2(120, 300));
    Step();
    EXPECT_FALSE(Input::GetMouseButtonUp());
}

// Four events spread over three frames. The press shows alone at (100, 200), the two moves merge
// into the last one, so that (150, 200) is never seen, and the release waits for the third frame.
// Were all four applied at once, code that polls once a frame would see no travel between press
// and release.
TEST_F(InputTest, AMouseStrokeBetweenTwoFramesShowsItsPressMoveAndReleaseInTurn) {
    feed.MouseDown({100, 200});
    feed.MouseMove({150, 200});
    feed.MouseMove({250, 200});
    feed.MouseUp({250, 200});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 200));  // where the press began
    Step();
    EXPECT_TRUE(Input::GetMouseButton());
    EXPECT_FALSE(Input::GetMouseButtonUp());
    EXPECT_EQ(Input::MousePosition(), glm::vec2(250, 200));  // dragged, still held
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_EQ(Input::MousePosition(), glm::vec2(250, 200));
    // Moving with no button held is only a position.
    feed.MouseMove({10, 10});
    feed.MouseMove({20, 20});
    Step();
    // With no press to keep apart, both moves land in the same frame and the last one wins.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(20, 20));
}

// A press and release between the same two frames, for each kind of input.
struct QuickTap {
    // Also becomes the suffix of the test's name, so it has to be unique within its suite and made
    // of letters, digits and underscores.
    const char* what;
    // The first two functions feed events and the other three ask the facade, which lets one test
    // body serve keys, the mouse, touches and pad buttons alike.
    std::function<void(InputFeed&)> press;
    std::function<void(InputFeed&)> release;
    std::function<bool()> down;
    std::function<bool()> held;
    std::function<bool()> up;
};
// GoogleTest finds this by argument-dependent lookup and prints the name of the case instead of
// the bytes of the struct.
void PrintTo(const QuickTap& tap, std::ostream* out) { *out << tap.what; }

// Takes the feed from InputTest and the case from the parameter. It is instantiated twice, by
// InputKinds and by Gamepads.
class InputQuickTapTest : public InputTest, public ::testing::WithParamInterface<QuickTap> {};

// A tap shorter than a frame must not cancel itself out before anyone has polled it. The release
// is held back for one frame, so each tap shows a frame that is down and held, then a frame that
// is up and no longer held.
TEST_P(InputQuickTapTest, ShowsDownInOneFrameAndUpInTheNext) {
    const QuickTap& tap = GetParam();
    for (int round = 0; round < 2; ++round) {  // twice, to see nothing lingers
        tap.press(feed);
        tap.release(feed);
        Step();
        EXPECT_TRUE(tap.down()) << "round " << round;
        EXPECT_TRUE(tap.held());
        EXPECT_FALSE(tap.up());
        Step();
        EXPECT_FALSE(tap.down());
        EXPECT_FALSE(tap.held());
        EXPECT_TRUE(tap.up());
        Step();
        EXPECT_FALSE(tap.down());
        EXPECT_FALSE(tap.up());
    }
    // Two taps between the same two frames: down, up, down, up over four frames, none lost.
    tap.press(feed);
    tap.release(feed);
    tap.press(feed);
    tap.release(feed);
    std::vector<std::string> frames;
    // Four frames for the two taps, and a fifth that has to be empty because the queue has run
    // dry.
    for (int i = 0; i < 5; ++i) {
        Step();
        // Both words are joined without a separator, so a frame that reported both edges would
        // read "downup" and fail the comparison.
        frames.push_back(std::string(tap.down() ? "down" : "") + (tap.up() ? "up" : ""));
    }
    const std::vector<std::string> expected = {"down", "up", "down", "up", ""};
    EXPECT_EQ(frames, expected);
}

// Asks for exactly one reported touch, so a stray second finger fails the check as well as a wrong
// phase does.
bool TouchIs(TouchPhase phase) { return Input::TouchCount() == 1 && Input::GetTouch(0).phase == phase; }

// The touch case builds its held state out of phases: Began in the first frame, Stationary after
// that. Moved is left out because press and release share one position. Ended stands for up, and
// the touch is still counted in that frame.
INSTANTIATE_TEST_SUITE_P(
    InputKinds, InputQuickTapTest,
    ::testing::Values(QuickTap{"Key", [](InputFeed& f) { f.KeyDown(Key::W); }, [](InputFeed& f) { f.KeyUp(Key::W); },
                               [] { return Input::GetKeyDown(Key::W); }, [] { return Input::GetKey(Key::W); },
                               [] { return Input::GetKeyUp(Key::W); }},
                      QuickTap{"Mouse",
                               [](InputFeed& f) {
                                   f.MouseDown({5, 5});
                               },
                               [](InputFeed& f) {
                                   f.MouseUp({5, 5});
                               },
                               [] { return Input::GetMouseButtonDown(); }, [] { return Input::GetMouseButton(); },
                               [] { return Input::GetMouseButtonUp(); }},
                      QuickTap{"Touch",
                               [](InputFeed& f) {
                                   // Each tap uses the same finger id again, so a touch that has
                                   // ended must not stand in the way of a new one with its id.
                                   f.TouchDown(3, {5, 5});
                               },
                               [](InputFeed& f) {
                                   f.TouchUp(3, {5, 5});
                               },
                               [] { return TouchIs(TouchPhase::Began); },
                               [] { return TouchIs(TouchPhase::Began) || TouchIs(TouchPhase::Stationary); },
                               [] { return TouchIs(TouchPhase::Ended); }}),
    [](const ::testing::TestParamInfo<QuickTap>& param) { return std::string(param.param.what); });

// Plays a table of frames: each entry feeds its events, steps once and compares the first touch.
// The state carries over from entry to entry, so they cannot be reordered or removed on their own.
TEST_F(InputTest, TouchPhasesFollowTheFingerFrameByFrame) {
    struct Frame {
        std::function<void(InputFeed&)> feedBefore;
        std::optional<Seen> expected;
        // Compared only when a touch is reported, so entries that expect none can leave the
        // default.
        int finger = 7;
    };
    const Frame frames[] = {
        {[](InputFeed& f) {
             f.TouchDown(7, {200, 400});
         },
         Seen{TouchPhase::Began, {200, 400}}},
        {[](InputFeed&) {}, Seen{TouchPhase::Stationary, {200, 400}}},
        {[](InputFeed& f) {
             f.TouchMove(7, {200, 420});
         },
         Seen{TouchPhase::Moved, {200, 420}}},
        {[](InputFeed& f) {
             // The event repeats the position the finger already has. The phase follows the change
             // of position, not the arrival of an event, so this frame is Stationary.
             f.TouchMove(7, {200, 420});
         },
         Seen{TouchPhase::Stationary, {200, 420}}},
        {[](InputFeed& f) {
             // Two moves in one gap merge: only the last position, (220, 440), is reported.
             f.TouchMove(7, {210, 430});
             f.TouchMove(7, {220, 440});
         },
         Seen{TouchPhase::Moved, {220, 440}}},
        {[](InputFeed& f) {
             // The lift brings a new position too, but Ended takes precedence over Moved and
             // simply carries it.
             f.TouchUp(7, {225, 445});
         },
         Seen{TouchPhase::Ended, {225, 445}}},
        {[](InputFeed&) {}, std::nullopt},
        // A touch that moves in the frame it goes down has begun where it went down, and moves in the next frame.
        {[](InputFeed& f) {
             f.TouchDown(8, {50, 60});
             // This move stays queued for a frame: entry 7 shows Began at (50, 60), and entry 8,
             // which feeds nothing, shows Moved at (55, 65). The cancel after it has no position
             // of its own and repeats that one.
             f.TouchMove(8, {55, 65});
         },
         Seen{TouchPhase::Began, {50, 60}}, 8},
        {[](InputFeed&) {}, Seen{TouchPhase::Moved, {55, 65}}, 8},
        {[](InputFeed& f) { f.TouchCancel(8); }, Seen{TouchPhase::Cancelled, {55, 65}}, 8},
        {[](InputFeed& f) {
             f.TouchMove(8, {0, 0});
         },
         std::nullopt},  // a finger no longer down
    };
    int index = 0;
    for (const Frame& frame : frames) {
        frame.feedBefore(feed);
        Step();
        EXPECT_EQ(FirstTouch(), frame.expected) << "frame " << index;
        if (Input::TouchCount() > 0) {
            EXPECT_EQ(Input::GetTouch(0).fingerId, frame.finger) << "frame " << index;
        }
        ++index;
    }
}

// The index follows arrival, not the finger's id: finger 4 stays at index 0 although 2 is the
// lower id.
TEST_F(InputTest, TouchesAreReportedInTheOrderTheirFingersWentDown) {
    feed.TouchDown(4, {10, 10});
    Step();
    feed.TouchDown(2, {20, 20});
    // Events of different fingers do not hold each other back, so this move shows in the same
    // frame as the other finger's press.
    feed.TouchMove(4, {15, 15});
    Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(2).position, glm::vec2(0.0f));  // out of range
}

TEST_F(InputTest, MultiTouchOffReportsOnlyTheFingerThatCameFirst) {
    EXPECT_TRUE(Input::MultiTouchEnabled());
    Input::SetMultiTouchEnabled(false);
    EXPECT_FALSE(Input::MultiTouchEnabled());
    feed.TouchDown(0, {10, 10});
    // Unreported but still tracked: it turns up at the end of the test, once the switch is on
    // again.
    feed.TouchDown(1, {90, 90});
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);

    // The second finger stays unreported after the first lifts: it went down while the first was down.
    feed.TouchUp(0, {10, 10});
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(Input::TouchCount(), 0);

    // A new finger, with no reported finger down, is reported.
    feed.TouchDown(2, {50, 50});
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);

    // Switched back on, every finger down shows at once.
    Input::SetMultiTouchEnabled(true);
    // There is no Step before this, so the switch acts on the current frame. Finger 1 comes first
    // because it went down before finger 2.
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
}

// Keys and buttons are let go as if released, but touches end as Cancelled, so a reader can tell
// this from a finger that was lifted on purpose.
TEST_F(InputTest, ReleaseAllLetsGoOfEverythingHeld) {
    feed.KeyDown(Key::Left);
    feed.MouseDown({30, 40});
    feed.TouchDown(1, {30, 40});
    Step();
    feed.KeyDown(Key::Escape);  // goes down in the same frame as the release: seen down first
    feed.ReleaseAll();
    Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::Left));
    EXPECT_TRUE(Input::GetMouseButtonUp());
    // ReleaseAll brings no position, so the pointer stays where the press left it.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(30, 40));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Cancelled);
    // Left goes up in the same frame as Escape goes down. Only Escape's own release is put off,
    // because its press came in the same gap.
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    for (Key key : {Key::Left, Key::Escape}) EXPECT_FALSE(Input::GetKey(key));
    EXPECT_FALSE(Input::GetMouseButton());
    EXPECT_EQ(Input::TouchCount(), 0);
    Step();
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
}

// --- Gamepads --------------------------------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(Gamepads, InputQuickTapTest,
                         ::testing::Values(QuickTap{"PadButton", [](InputFeed& f) { f.PadButtonDown(4, PadButton::A); },
                                                    [](InputFeed& f) { f.PadButtonUp(4, PadButton::A); },
                                                    [] { return Input::GetPadButtonDown(PadButton::A); },
                                                    [] { return Input::GetPadButton(PadButton::A); },
                                                    [] { return Input::GetPadButtonUp(PadButton::A); }}));

// What the events of the pads said, one line each.
class PadEventsTest : public InputTest {
protected:
    // Runs before lines and the inherited feed are destroyed, so no later event can reach a sink
    // that points to this object.
    ~PadEventsTest() override { EventLog::Close(); }
    std::vector<std::string> lines;
    // Turns each input event into a short text such as "gamepad 0 connected Pad One". The lambda
    // captures nothing; the fixture comes back to it through self.
    void Capture() {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                const nlohmann::json event = nlohmann::json::parse(line);
                // Other events need not have the fields read below, and operator[] on a const json
                // requires its key to exist, so the type is checked first.
                if (event["type"] == "input") {
                    static_cast<PadEventsTest*>(self)->lines.push_back(
                        event["device"].get<std::string>() + " " + std::to_string(event["pad"].get<int>()) + " " +
                        (event["connected"].get<bool>() ? "connected " : "gone ") + event["name"].get<std::string>());
                }
            },
            this);
    }
};

TEST_F(PadEventsTest, PadsTakeSlotsAsTheyComeAndAnyOfThemAnswers) {
    Capture();
    // The feed speaks of pads by device id, the facade by slot. Slots go by arrival: id 41 takes
    // slot 0 and id 7 takes slot 1.
    feed.PadConnected(41, "Pad One");
    feed.PadConnected(7, "Pad Two");
    Step();
    EXPECT_TRUE(Input::PadArrivedThisFrame());
    EXPECT_EQ(Input::PadCount(), 2);
    EXPECT_EQ(Input::PadName(0), "Pad One");
    EXPECT_EQ(Input::PadName(1), "Pad Two");
    Step();
    EXPECT_FALSE(Input::PadArrivedThisFrame());

    feed.PadButtonDown(7, PadButton::X);
    Step();
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::X));  // any pad
    EXPECT_TRUE(Input::GetPadButtonDown(1, PadButton::X));
    EXPECT_FALSE(Input::GetPadButtonDown(0, PadButton::X));
    feed.PadButtonDown(41, PadButton::X);  // the other pad presses the same button: a press of its own
    Step();
    EXPECT_TRUE(Input::GetPadButtonDown(0, PadButton::X));
    EXPECT_TRUE(Input::GetPadButton(PadButton::X));
    Step();  // held on both pads, down on neither
    EXPECT_FALSE(Input::GetPadButtonDown(PadButton::X));
    EXPECT_TRUE(Input::GetPadButton(PadButton::X));

    // The second pad goes away holding X: it lets go of it as it goes; its slot is free for the next pad.
    feed.PadDisconnected(7);
    Step();
    EXPECT_TRUE(Input::PadLeftThisFrame());
    // The query without a slot combines the pads one by one, so X can read as gone up, by slot 1,
    // and as held, by slot 0, in the same frame. An up from this form does not mean that nobody
    // holds the button any more.
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::X));
    EXPECT_FALSE(Input::PadConnected(1));
    EXPECT_TRUE(Input::GetPadButton(PadButton::X));  // the first still holds it
    EXPECT_EQ(Input::PadCount(), 1);
    feed.PadButtonDown(7, PadButton::B);  // back again, by its first button: taken as plugged in
    Step();
    EXPECT_TRUE(Input::PadConnected(1));
    EXPECT_TRUE(Input::GetPadButtonDown(1, PadButton::B));
    // Slot 1 is used again for the returning pad. Its last entry says just "gamepad" because it
    // came back through a button press, which brings no name with it.
    const std::vector<std::string> expected = {"gamepad 0 connected Pad One", "gamepad 1 connected Pad Two",
                                               "gamepad 1 gone Pad Two", "gamepad 1 connected gamepad"};
    EXPECT_EQ(lines, expected);
}

TEST_F(InputTest, NoMorePadsThanSlots) {
    // Feeds two pads more than there are slots, each making itself known by its first button. The
    // two in excess get no slot.
    for (int id = 0; id < Input::kMaxPads + 2; ++id) feed.PadButtonDown(100 + id, PadButton::Start);
    Step();
    EXPECT_EQ(Input::PadCount(), Input::kMaxPads);
    for (int slot = 0; slot < Input::kMaxPads; ++slot) EXPECT_TRUE(Input::GetPadButtonDown(slot, PadButton::Start));
    // Slots just past the end and below zero are valid to ask about and read as not pressed.
    EXPECT_FALSE(Input::GetPadButtonDown(Input::kMaxPads, PadButton::Start));
    EXPECT_FALSE(Input::GetPadButtonDown(-1, PadButton::Start));
}

TEST_F(InputTest, AxesAreClampedAndStickYPointsUp) {
    // A stick value above 1 is cut to 1 and a trigger value below 0 is raised to 0, so 3 reads as
    // 1 and -0.5 as 0.
    feed.PadAxisMoved(1, PadAxis::RightY, 3.0f);
    feed.PadAxisMoved(1, PadAxis::TriggerLeft, -0.5f);
    // A NaN compares false with everything, so a clamp alone could let it through; it has to be
    // dropped, which leaves the axis at 0.
    feed.PadAxisMoved(1, PadAxis::LeftX, std::nanf(""));  // ignored
    Step();
    // The axis events also bring in pad id 1, which takes slot 0 as the first pad heard of.
    EXPECT_EQ(Input::GetPadAxis(0, PadAxis::RightY), 1.0f);
    EXPECT_EQ(Input::GetPadAxis(0, PadAxis::TriggerLeft), 0.0f);
    EXPECT_EQ(Input::GetPadAxis(0, PadAxis::LeftX), 0.0f);
}

// The left stick's flicks, frame by frame: the stick positions fed before each frame (x, then y), and the flick
// buttons that went down ("L", "R", "U", "D") and up ("l", "r", "u", "d") in it.
struct StickCase {
    const char* name;
    // An empty inner list is a frame in which nothing is fed: the stick stays where it was.
    std::vector<std::vector<glm::vec2>> frames;
    std::vector<std::string> seen;
};

class StickFlickTest : public InputTest, public ::testing::WithParamInterface<StickCase> {};

// Feeds each frame's positions, steps once and writes down the flick edges of that frame. The
// flick buttons are never fed; the feed derives them from the two axes of the left stick.
TEST_P(StickFlickTest, CountsOncePastTheDeadZone) {
    const StickCase& c = GetParam();
    std::vector<std::string> seen;
    for (const std::vector<glm::vec2>& positions : c.frames) {
        for (glm::vec2 p : positions) {
            // One position makes two events, x first, so the stick passes through the new x with
            // the old y. Cases have to be chosen with that point in mind, since it could count as
            // a flick itself.
            feed.PadAxisMoved(0, PadAxis::LeftX, p.x);
            feed.PadAxisMoved(0, PadAxis::LeftY, p.y);
        }
        Step();
        std::string line;
        // The order of this table fixes the order of the letters in a line: letting go of left
        // while up goes down in the same frame reads "lU".
        const struct {
            PadButton button;
            char down, up;
        } flicks[] = {{PadButton::StickLeft, 'L', 'l'},
                      {PadButton::StickRight, 'R', 'r'},
                      {PadButton::StickUp, 'U', 'u'},
                      {PadButton::StickDown, 'D', 'd'}};
        for (const auto& f : flicks) {
            if (Input::GetPadButtonDown(f.button)) line += f.down;
            if (Input::GetPadButtonUp(f.button)) line += f.up;
        }
        seen.push_back(line);
    }
    EXPECT_EQ(seen, c.seen);
}

// The cases bracket two thresholds. A deflection of 0.49 is nothing, while (-0.4, -0.4), about
// 0.57 long, is a flick; a flick under way survives 0.35 and ends at 0.25. The gap between
// pressing and letting go keeps a stick that trembles near the edge from flicking again and again.
// While one direction is held no other one starts: at (-0.7, 0.7) left still holds, and up goes
// down only at (-0.1, 1.0), in the frame where left lets go.
INSTANTIATE_TEST_SUITE_P(
    Sticks, StickFlickTest,
    ::testing::Values(
        StickCase{"InsideTheDeadZoneIsNothing",
                  {{{0.45f, 0.0f}}, {{0.0f, 0.0f}}, {{0.0f, -0.49f}}, {{0.0f, 0.0f}}, {{0.3f, 0.3f}}},
                  {"", "", "", "", ""}},
        StickCase{"AFlickHeldOutCountsOnce",
                  {{{1.0f, 0.0f}}, {{1.0f, 0.1f}}, {{0.9f, -0.2f}}, {{0.0f, 0.0f}}, {}},
                  {"R", "", "", "r", ""}},
        StickCase{"ItLetsGoOnlyWellInsideThePress",
                  {{{-0.6f, 0.0f}}, {{-0.35f, 0.0f}}, {{-0.6f, 0.0f}}, {{-0.25f, 0.0f}}, {{-0.6f, 0.0f}}},
                  {"L", "", "", "l", "L"}},
        StickCase{"AFlickThereAndBackBetweenTwoFramesIsSeen", {{{0.0f, 1.0f}, {0.0f, 0.0f}}, {}}, {"U", "u"}},
        // Each axis comes on its own, as SDL sends them: (-0.4, 0) is inside, (-0.4, -0.4) is out on the diagonal.
        StickCase{"ADiagonalCountsAsVertical", {{{-0.4f, -0.4f}}, {{0.0f, 0.0f}}}, {"D", "d"}},
        StickCase{"AcrossToAnotherDirectionOnceTheFirstLetsGo",
                  {{{-1.0f, 0.0f}}, {{-0.7f, 0.7f}}, {{-0.1f, 1.0f}}, {{0.0f, 0.0f}}},
                  {"L", "", "lU", "u"}}),
    [](const ::testing::TestParamInfo<StickCase>& c) { return std::string(c.param.name); });

TEST_F(InputTest, ReleaseAllLetsGoOfPadsAndTheStickMustMoveAgain) {
    feed.PadButtonDown(0, PadButton::A);
    feed.PadAxisMoved(0, PadAxis::LeftX, -1.0f);
    Step();
    ASSERT_TRUE(Input::GetPadButton(PadButton::StickLeft));
    // Sets the axis back to 0 without any stick event, which is why the same -1 fed further down
    // counts as a fresh flick.
    feed.ReleaseAll();
    Step();
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::A));
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::StickLeft));
    EXPECT_EQ(Input::GetPadAxis(0, PadAxis::LeftX), 0.0f);
    EXPECT_TRUE(Input::PadConnected(0));          // the pad itself stays
    feed.PadAxisMoved(0, PadAxis::LeftX, -1.0f);  // held out again after the focus came back: a new flick
    Step();
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::StickLeft));
}

TEST(InputNames, EveryKeyAndPadButtonHasANameThatReadsBack) {
    // Relies on the enum's values running from 0 up to Count without gaps.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        const std::string_view name = KeyName(key);
        ASSERT_FALSE(name.empty()) << k;
        EXPECT_EQ(name.find(' '), std::string_view::npos) << name;
        // Reading the name back also proves it unique: of two keys sharing a name, at least one
        // would come back as the other.
        EXPECT_EQ(KeyFromName(name), key) << name;
    }
    EXPECT_EQ(KeyName(Key::Num7), "7");
    EXPECT_EQ(KeyName(Key::Return), "Return");
    EXPECT_FALSE(KeyFromName("return"));  // case-sensitive
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
        const PadButton button = static_cast<PadButton>(b);
        // An empty optional equals no button, so a name that cannot be read back fails here too.
        EXPECT_EQ(PadButtonFromName(PadButtonName(button)), button);
    }
    EXPECT_EQ(PadButtonName(PadButton::DpadUp), "dpup");
    // The enumerator's own spelling is not its name; the lookup takes only names as PadButtonName
    // writes them.
    EXPECT_FALSE(PadButtonFromName("A"));
}

// --- Scripts ---------------------------------------------------------------------------------------------------

TEST_F(InputTest, ScriptedSwipeGoesDownMovesAlongTheLineRestsAndLifts) {
    InputScript script;
    // The travel lasts 0.1 s, six frames, for 60 units, so 10 a frame: frame 33 is 0.05 s in and
    // halfway, at y = 430. The end point is reached in frame 36 and the lift follows in frame 37,
    // so the full length is seen as a move before the touch ends.
    script.Swipe(0.5, {200, 400}, {200, 460}, 0.1);
    feed.SetScript(std::move(script));
    // At 60 frames a second, frame n (from 1) is at n/60 s: down in frame 30, six moves, a rest frame's lift.
    std::vector<std::optional<Seen>> seen;
    for (int frame = 1; frame <= 38; ++frame) {
        Step();
        // Keeps frames 29 to 38, one empty frame on either side of the touch.
        if (frame >= 29) seen.push_back(FirstTouch());
    }
    const std::vector<std::optional<Seen>> expected = {
        std::nullopt,
        Seen{TouchPhase::Began, {200, 400}},
        Seen{TouchPhase::Moved, {200, 410}},
        Seen{TouchPhase::Moved, {200, 420}},
        Seen{TouchPhase::Moved, {200, 430}},
        Seen{TouchPhase::Moved, {200, 440}},
        Seen{TouchPhase::Moved, {200, 450}},
        Seen{TouchPhase::Moved, {200, 460}},
        Seen{TouchPhase::Ended, {200, 460}},
        std::nullopt,
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        // An ASSERT, so that the lines below look inside the optionals only when both agree; the
        // continue then skips the frames where both are empty.
        ASSERT_EQ(seen[i].has_value(), expected[i].has_value()) << "frame " << 29 + i << ": " << seen[i];
        if (!seen[i]) continue;
        EXPECT_EQ(seen[i]->phase, expected[i]->phase) << "frame " << 29 + i << ": " << seen[i];
        EXPECT_NEAR(seen[i]->position.x, expected[i]->position.x, 1e-3f) << "frame " << 29 + i;
        EXPECT_NEAR(seen[i]->position.y, expected[i]->position.y, 1e-3f) << "frame " << 29 + i;
    }
    EXPECT_TRUE(feed.ScriptFinished());
}

TEST_F(InputTest, ScriptedKeysTapsAndDragsByTimeAndByFrame) {
    InputScript script;
    // A plain number is a time in seconds, while ScriptTime::Frame counts frames from 0, the first
    // Step being frame 0. A key given no hold time goes up in the next frame: Space is down in
    // frame 2 and up in frame 3.
    script.Key(ScriptTime::Frame(2), Key::Space)
        .Key(0.1, Key::D, 0.05)
        .Tap(ScriptTime::Frame(0), {40, 50}, 5)
        .MouseDrag(ScriptTime::Frame(10), {0, 0}, {30, 0}, 0.05);
    feed.SetScript(std::move(script));
    // Still unfinished, as no frame has run to play any of it.
    EXPECT_FALSE(feed.ScriptFinished());

    std::vector<std::string> frames;
    for (int frame = 0; frame < 16; ++frame) {
        Step();
        std::string line;
        if (Input::GetKeyDown(Key::Space)) line += "space down ";
        if (Input::GetKeyUp(Key::Space)) line += "space up ";
        if (Input::GetKeyDown(Key::D)) line += "D down ";
        if (Input::GetKeyUp(Key::D)) line += "D up ";
        if (TouchIs(TouchPhase::Began)) line += "tap began ";
        if (TouchIs(TouchPhase::Ended)) line += "tap ended ";
        if (Input::GetMouseButtonDown()) line += "mouse down ";
        // The position is written only while the button is held, so the frame of the lift shows no
        // x.
        if (Input::GetMouseButton()) line += "x=" + std::to_string(static_cast<int>(Input::MousePosition().x)) + " ";
        if (Input::GetMouseButtonUp()) line += "mouse up ";
        frames.push_back(line);
    }
    // Frame 5 is at 6/60 = 0.1 s; the hold of 0.05 s lifts D three frames later. The drag goes down in frame 10,
    // reaches x = 30 in frame 13 (0.05 s on) and lifts in frame 14.
    const std::vector<std::string> expected = {
        "tap began ", "tap ended ", "space down ",     "space up ", "",      "D down ", "",          "",
        "D up ",      "",           "mouse down x=0 ", "x=10 ",     "x=20 ", "x=30 ",   "mouse up ", ""};
    EXPECT_EQ(frames, expected);
    EXPECT_TRUE(feed.ScriptFinished());
}

TEST_F(InputTest, ScriptedPadsConnectPressAndFlick) {
    InputScript script;
    // The id 3 at the end of each call ties all the steps to one pad, which connects in frame 0
    // and leaves in frame 7.
    script.PadConnect(ScriptTime::Frame(0), 3)
        .PadPress(ScriptTime::Frame(1), PadButton::Y, 0.0, 3)
        .PadStick(ScriptTime::Frame(3), {0.0f, -1.0f}, 3)
        .PadStick(ScriptTime::Frame(4), {0.0f, 0.0f}, 3)
        .PadDown(ScriptTime::Frame(5), PadButton::Start, 3)
        .PadUp(ScriptTime::Frame(6), PadButton::Start, 3)
        .PadDisconnect(ScriptTime::Frame(7), 3);
    feed.SetScript(std::move(script));
    std::vector<std::string> frames;
    // A press with a hold of 0.0 s still fills two frames, down in frame 1 and up in frame 2, so
    // the stick starts only in frame 3.
    for (int frame = 0; frame < 8; ++frame) {
        Step();
        std::string line;
        if (Input::PadArrivedThisFrame()) line += "arrived ";
        if (Input::GetPadButtonDown(PadButton::Y)) line += "Y down ";
        if (Input::GetPadButtonUp(PadButton::Y)) line += "Y up ";
        if (Input::GetPadButtonDown(PadButton::StickDown)) line += "flick down ";
        if (Input::GetPadButtonUp(PadButton::StickDown)) line += "flick up ";
        if (Input::GetPadButtonDown(PadButton::Start)) line += "start down ";
        if (Input::GetPadButtonUp(PadButton::Start)) line += "start up ";
        if (Input::PadLeftThisFrame()) line += "left ";
        frames.push_back(line);
    }
    const std::vector<std::string> expected = {"arrived ",  "Y down ",     "Y up ",     "flick down ",
                                               "flick up ", "start down ", "start up ", "left "};
    EXPECT_EQ(frames, expected);
}

TEST_F(InputTest, ScriptRunsOnRealTimeWhileTheGameIsPaused) {
    // Stops the game clock. A script that ran on game time would never get to 0.25 s.
    Time::SetScale(0.0f);
    InputScript script;
    script.Key(0.25, Key::P);
    feed.SetScript(std::move(script));
    // A quarter of a second is 15 frames at 60 a second. The down flag lasts a single frame, so
    // the run has to end on the very frame in which the script presses the key.
    RunFor(0.25);
    EXPECT_TRUE(Input::GetKeyDown(Key::P));
    Time::SetScale(1.0f);
}

}  // namespace
}  // namespace lr::test
