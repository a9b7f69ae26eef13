// Replay scripts: the parser's table of good and malformed lines, and a script fed into the real game.
#include <gtest/gtest.h>

#include "app/Replay.h"
#include "platform/core/EventLog.h"
#include "platform/gui/UiPointer.h"
#include "platform/services/ProfileStore.h"
#include "support/RunFixture.h"
#include "ui/UIManager.h"

namespace lr::test {
namespace {

using Kind = ReplayAction::Kind;

// Covers the script's layout as well as its actions: comments on a line of their own and after an
// action, a blank line, tabs between words, and a line ending in a carriage return and a line
// feed. The 14 lines yield 12 actions, since the comment line and the blank one produce none.
TEST(ReplayParse, ReadsEveryActionWithItsArguments) {
    const char* script =
        "# a comment line\n"
        "\n"
        "0.5 key Return   # trailing comment\n"
        "1 keydown Left\n"
        "1.25 keyup Left\n"
        "2 swipe up\n"
        "3 tap 270 480\n"
        "4 touch down 10 20\n"
        "4.1 touch move 30.5 20\n"
        "4.2 touch up 50 20\n"
        "5 mouse down 1 2\n"
        "6 focus lost\n"
        "6.5 focus gained\n"
        "\t7\tquit\r\n";
    std::string error;
    const auto actions = ParseReplay(script, error);
    ASSERT_TRUE(actions) << error;
    // The checks below index the vector up to 11, so a wrong count has to stop the test here.
    ASSERT_EQ(actions->size(), 12u);
    const auto& a = *actions;
    EXPECT_EQ(a[0].kind, Kind::Key);
    EXPECT_EQ(a[0].key, Key::Return);
    EXPECT_DOUBLE_EQ(a[0].at, 0.5);
    EXPECT_EQ(a[0].line, 3);
    EXPECT_EQ(a[1].kind, Kind::KeyDown);
    EXPECT_EQ(a[1].key, Key::Left);
    EXPECT_EQ(a[2].kind, Kind::KeyUp);
    EXPECT_EQ(a[3].kind, Kind::Swipe);
    EXPECT_EQ(a[3].direction, ReplayAction::Direction::Up);
    EXPECT_EQ(a[4].kind, Kind::Tap);
    EXPECT_EQ(a[4].position, glm::vec2(270, 480));
    EXPECT_EQ(a[5].kind, Kind::Touch);
    EXPECT_EQ(a[5].phase, ReplayAction::Phase::Down);
    EXPECT_EQ(a[6].phase, ReplayAction::Phase::Move);
    // Exact comparison works here because 30.5 has an exact form as a float. A value such as 0.1
    // would need the same float literal on both sides.
    EXPECT_EQ(a[6].position, glm::vec2(30.5f, 20));
    EXPECT_EQ(a[7].phase, ReplayAction::Phase::Up);
    EXPECT_EQ(a[8].kind, Kind::Mouse);
    EXPECT_EQ(a[9].kind, Kind::Focus);
    EXPECT_FALSE(a[9].gained);
    EXPECT_TRUE(a[10].gained);
    EXPECT_EQ(a[11].kind, Kind::Quit);
    EXPECT_EQ(a[11].line, 14);
}

// The rows are escaped once for C++ and once for the script. The third reads in the script as "#1
// \"fan\" \\o/" and yields #1 "fan" \o/. A hash inside the quotes is text, and one after them
// starts a comment. Spaces inside are kept, even at the end, and no row ends in a line break, so a
// last line without one is read too.
TEST(ReplayParse, TextIsOneQuotedTextWithItsOwnHashesAndQuotes) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"1 text \"Ada\"", "Ada"},
        {"1 text   \"Ada Lovelace \"  # a comment", "Ada Lovelace "},
        {"1 text \"#1 \\\"fan\\\" \\\\o/\"", "#1 \"fan\" \\o/"},
        {"1 text \"\"", ""},
        {"1 text \"Zoë\"", "Zoë"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto actions = ParseReplay(c.line, error);
        ASSERT_TRUE(actions) << c.line << ": " << error;
        // One action a line: the comment after the closing quote must not turn into a second one.
        ASSERT_EQ(actions->size(), 1u) << c.line;
        EXPECT_EQ((*actions)[0].kind, Kind::Text) << c.line;
        EXPECT_EQ((*actions)[0].text, c.text) << c.line;
    }
}

// The pad number is an optional last word and is 0 when left out. For a stick it comes after the
// two coordinates, so "0 0 2" is the centred stick of pad 2, while "-1 0.25" has no pad number at
// all.
TEST(ReplayParse, ReadsPadActionsWithTheirPadNumbers) {
    const char* script =
        "1 pad connect\n"
        "1 pad connect 2\n"
        "2 pad press a\n"
        "2.5 pad down dpleft 2\n"
        "3 pad up dpleft 2\n"
        "4 pad stick -1 0.25\n"
        "4.5 pad stick 0 0 2\n"
        "5 pad disconnect 2\n"
        "6 key J\n"
        "6 key Keypad4\n";
    std::string error;
    const auto actions = ParseReplay(script, error);
    ASSERT_TRUE(actions) << error;
    ASSERT_EQ(actions->size(), 10u);
    const auto& a = *actions;
    EXPECT_EQ(a[0].kind, Kind::PadConnect);
    EXPECT_EQ(a[0].pad, 0);
    EXPECT_EQ(a[1].pad, 2);
    EXPECT_EQ(a[2].kind, Kind::PadPress);
    EXPECT_EQ(a[2].button, PadButton::A);
    EXPECT_EQ(a[3].kind, Kind::PadDown);
    EXPECT_EQ(a[3].button, PadButton::DpadLeft);
    EXPECT_EQ(a[3].pad, 2);
    EXPECT_EQ(a[4].kind, Kind::PadUp);
    EXPECT_EQ(a[5].kind, Kind::PadStick);
    EXPECT_EQ(a[5].stick, glm::vec2(-1.0f, 0.25f));
    EXPECT_EQ(a[6].pad, 2);
    EXPECT_EQ(a[7].kind, Kind::PadDisconnect);
    EXPECT_EQ(a[8].key, Key::J);
    EXPECT_EQ(a[9].key, Key::Keypad4);
}

TEST(ReplayParse, OrdersByTimeKeepingTheOrderOfEqualTimes) {
    std::string error;
    // Sorted by time alone, keys D and W tie at 1 second and must stay in the order written. The
    // sort therefore has to be stable; otherwise a press and its release at the same time could
    // change places.
    const auto actions = ParseReplay("2 key A\n1 key D\n1 key W\n0 key S\n", error);
    ASSERT_TRUE(actions) << error;
    ASSERT_EQ(actions->size(), 4u);
    EXPECT_EQ((*actions)[0].key, Key::S);
    EXPECT_EQ((*actions)[1].key, Key::D);
    EXPECT_EQ((*actions)[2].key, Key::W);
    EXPECT_EQ((*actions)[3].key, Key::A);
}

// The rows come in near pairs that tell one check from another. 1e300 fits a double and is refused
// as later than a day, while 1e400 does not fit and is refused as not a time. 86400.5 and 16385
// lie just past their limits. Names are case sensitive, so return is not Return and pad button A
// is not a.
TEST(ReplayParse, RefusesAMalformedLineWithItsNumberAndTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"0 key Return\nsoon key Return\n", "line 2: 'soon' is not a time in seconds"},
        {"-1 key Return\n", "line 1: the time '-1' is negative"},
        {"86400.5 quit\n", "line 1: the time '86400.5' is later than a day (86400 s)"},
        {"1e300 quit\n", "line 1: the time '1e300' is later than a day"},
        {"0x10 quit\n", "line 1: '0x10' is not a time in seconds"},
        {"+1 quit\n", "line 1: '+1' is not a time in seconds"},
        {"1 tap 1e300 10\n", "line 1: a position in pixels cannot be beyond 16384"},
        {"1 touch down 10 16385\n", "line 1: a position in pixels cannot be beyond 16384"},
        {"1 tap inf 10\n", "line 1: 'inf 10' is not a position in pixels"},
        {"1\n", "line 1: an action must follow the time"},
        {"# c\n1 jump\n", "line 2: unknown action 'jump'"},
        {"1 key\n", "line 1: key takes a key name, got 0 arguments"},
        {"1 key Return Space\n", "line 1: key takes a key name, got 2 arguments"},
        {"1 key Enter\n", "line 1: unknown key 'Enter'"},
        {"1 key return\n", "line 1: unknown key 'return'"},
        {"1 keydown\n", "line 1: keydown takes a key name"},
        {"1 swipe sideways\n", "line 1: swipe takes left, right, up or down, not 'sideways'"},
        {"1 swipe\n", "line 1: swipe takes a direction, got 0 arguments"},
        {"1 tap 10\n", "line 1: tap takes X Y, got 1 argument"},
        {"1 tap ten 10\n", "line 1: 'ten 10' is not a position in pixels"},
        {"1 tap -5 10\n", "line 1: a position in pixels cannot be negative"},
        {"1 touch press 1 2\n", "line 1: touch takes down, move or up, not 'press'"},
        {"1 mouse down 1\n", "line 1: mouse takes down|move|up X Y, got 2 arguments"},
        {"1 focus away\n", "line 1: focus takes lost or gained, not 'away'"},
        {"1 quit now\n", "line 1: quit takes no arguments, got 1 argument"},
        {"1e400 quit\n", "line 1: '1e400' is not a time in seconds"},
        {"nan quit\n", "line 1: 'nan' is not a time in seconds"},
        {"1 text Ada\n", "line 1: text takes a quoted text"},
        {"1 text\n", "line 1: text takes a quoted text"},
        {"1 text \"Ada\n", "line 1: the quoted text does not end"},
        {"1 text \"Ada\" Lovelace\n", "line 1: nothing may follow the quoted text"},
        {"1 text \"a\\b\"\n", "line 1: in a quoted text a backslash comes before a quote or a backslash only"},
        {"1 pad\n", "line 1: pad takes connect|disconnect [PAD]"},
        {"1 pad plug\n", "line 1: pad takes connect, disconnect, press, down, up or stick, not 'plug'"},
        {"1 pad press\n", "line 1: pad press takes BUTTON [PAD], got 0 arguments"},
        {"1 pad press A\n", "line 1: unknown pad button 'A'"},
        {"1 pad press stickleft\n", "line 1: unknown pad button 'stickleft'"},
        {"1 pad down a -1\n", "line 1: '-1' is not a pad number"},
        {"1 pad connect 1 2\n", "line 1: pad connect takes an optional pad number, got 2 arguments"},
        {"1 pad stick 2 0\n", "line 1: '2 0' is not a stick position"},
        {"1 pad stick 0\n", "line 1: pad stick takes X Y [PAD], got 1 argument"},
    };
    for (const auto& [script, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ParseReplay(script, error)) << script;
        // The reason may be just the beginning of the message. The line number is part of it, so
        // an error blamed on the wrong line fails as well.
        EXPECT_NE(error.find(reason), std::string::npos) << "script: " << script << "got: " << error;
    }
    // A huge word is quoted short.
    std::string error;
    // The word is 1 << 20 = 1048576 characters long. Quoting it whole would put a megabyte into
    // the message.
    EXPECT_FALSE(ParseReplay("1 key " + std::string(1 << 20, 'x') + "\n", error));
    EXPECT_LT(error.size(), 200u);
    EXPECT_NE(error.find("line 1: unknown key 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"), std::string::npos);
    // So is a word of control bytes, each shown as \xNN: the escapes count toward the bound.
    EXPECT_FALSE(ParseReplay("1 pad press " + std::string(300, '\0') + "a\n", error));
    // Each zero byte is shown as four characters, so escaping all 300 would take 1200. The bound
    // holds only if the cut is made with the escapes counted. The script is built as a std::string
    // because a plain C string would end at the first zero byte.
    EXPECT_LT(error.size(), 300u) << error;
    EXPECT_NE(error.find("unknown pad button '\\x00\\x00"), std::string::npos) << error;
}

TEST(ReplayParse, AMissingFileIsRefusedByName) {
    std::string error;
    EXPECT_FALSE(LoadReplay("/nonexistent/run.replay", error));
    // The caller learns from the message which path failed, so the path has to be in it as given.
    EXPECT_NE(error.find("/nonexistent/run.replay"), std::string::npos) << error;
}

// A script on the real game scene: its keys and swipes move the runner as a player's would.
class ReplayRun : public RunFixture {
protected:
    // The event log is closed through a static call and so is not tied to this object. Closing it
    // here, before the base fixture is torn down, keeps a log opened during one test from running
    // on into the next.
    ~ReplayRun() override { EventLog::Close(); }
};

TEST_F(ReplayRun, KeysAndSwipesReachTheRunner) {
    LoadGame();
    StartRun();
    // The times in the script are readings of the real clock and not offsets from the player's
    // creation, so each one is built from the time now.
    const double t = Time::RealNow();
    char text[256];
    // The actions are spaced so that each move can be checked before the next: left at 0.2 s, back
    // to the middle at 1.0, right at 1.8, a jump at 2.6 and the quit at 4.0. The checks below fall
    // into the gaps, so a changed time here needs a matching change there.
    std::snprintf(text, sizeof text, "%.3f key Left\n%.3f swipe right\n%.3f swipe right\n%.3f key Up\n%.3f quit\n",
                  t + 0.2, t + 1.0, t + 1.8, t + 2.6, t + 4.0);
    std::string error;
    auto actions = ParseReplay(text, error);
    ASSERT_TRUE(actions) << error;
    // Nothing below calls the player to deliver an action: it works while the engine runs its
    // frames. It must therefore stay in scope until the last check.
    ReplayPlayer player(driver.engine(), input(), std::move(*actions), {540.0f, 960.0f});
    ASSERT_TRUE(RunUntil([&] { return runner().m_Side == Character::SIDE::Left; }, 1.0));
    EXPECT_GE(Time::RealNow(), t + 0.2);
    // 1.5 s lies between the two swipes at 1.0 and 1.8, so one swipe must have moved the runner by
    // exactly one lane, from Left to Mid.
    ASSERT_TRUE(RunUntil([&] { return Time::RealNow() > t + 1.5; }, 2.0));
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    // 2.3 s lies after the second swipe and before the jump at 2.6.
    ASSERT_TRUE(RunUntil([&] { return Time::RealNow() > t + 2.3; }, 2.0));
    EXPECT_EQ(runner().m_Side, Character::SIDE::Right);
    ASSERT_TRUE(RunUntil([&] { return runner().InJump; }, 1.5));
    EXPECT_FALSE(RunUntil([] { return false; }, 3.0));  // stops at the quit
    EXPECT_TRUE(driver.engine().QuitRequested());
    EXPECT_TRUE(player.Finished());
    // RunUntil also returns false when its time is up, so the clock tells the two apart. The jump
    // came at about t + 2.6, and waiting the full 3 seconds would end near t + 5.6, well past this
    // bound.
    EXPECT_LT(Time::RealNow(), t + 4.2);
}

// A pad scripted into the real game: plugged in, its d-pad, stick and face buttons move the runner; pulled out, it
// pauses the run.
TEST_F(ReplayRun, PadActionsReachTheRunnerAndAPadPulledOutPauses) {
    LoadGame();
    StartRun();
    runner().curDistance = 5.0f;
    const double t = Time::RealNow();
    char text[320];
    // All six actions name pad 1. The d-pad takes the runner left at 0.2 s, and the stick goes
    // right at 1.0 and back to the centre at 1.1, one push that returns the runner to the middle.
    // Button a makes it jump at 1.6, and the pad is pulled out at 2.6.
    std::snprintf(text, sizeof text,
                  "%.3f pad connect 1\n%.3f pad press dpleft 1\n%.3f pad stick 1 0 1\n%.3f pad stick 0 0 1\n"
                  "%.3f pad press a 1\n%.3f pad disconnect 1\n",
                  t + 0.1, t + 0.2, t + 1.0, t + 1.1, t + 1.6, t + 2.6);
    std::string error;
    auto actions = ParseReplay(text, error);
    ASSERT_TRUE(actions) << error;
    ReplayPlayer player(driver.engine(), input(), std::move(*actions), {540.0f, 960.0f});
    ASSERT_TRUE(RunUntil([&] { return runner().m_Side == Character::SIDE::Left; }, 1.0));
    ASSERT_TRUE(RunUntil([&] { return runner().m_Side == Character::SIDE::Mid; }, 1.5));
    ASSERT_TRUE(RunUntil([&] { return runner().InJump; }, 1.5));
    // No pause key is in the script, so only the disconnect at 2.6 s can account for the pause.
    ASSERT_TRUE(RunUntil([&] { return controller().isPaused; }, 2.0));
    EXPECT_TRUE(player.Finished());
}

// The script's clock runs on while the game's stands still (a pause sets the time scale to 0), so a script can
// resume a game it paused.
TEST_F(ReplayRun, ActionsArriveWhileTheGameClockStandsStill) {
    LoadGame();
    StartRun();
    Time::SetScale(0.0f);
    // Kept to show at the end that game time did not move while both actions arrived.
    const double gameTime = Time::Now();
    const double t = Time::RealNow();
    char text[128];
    std::snprintf(text, sizeof text, "%.3f keydown Escape\n%.3f keyup Escape\n", t + 0.5, t + 1.0);
    std::string error;
    auto actions = ParseReplay(text, error);
    ASSERT_TRUE(actions) << error;
    ReplayPlayer player(driver.engine(), input(), std::move(*actions), {540.0f, 960.0f});
    ASSERT_TRUE(RunUntil([] { return Input::GetKey(Key::Escape); }, 1.0));
    // The margin of 0.05 s leaves room for the action to arrive with a frame and not at the exact
    // instant.
    EXPECT_NEAR(Time::RealNow(), t + 0.5, 0.05);
    ASSERT_TRUE(RunUntil([] { return !Input::GetKey(Key::Escape); }, 1.0));
    EXPECT_TRUE(player.Finished());
    // Exact equality is meant: with a scale of 0 each frame adds nothing to game time, so there is
    // no rounding to allow for.
    EXPECT_EQ(Time::Now(), gameTime);
    // The scale is shared by the whole program, so it is put back for the tests that follow.
    Time::SetScale(1.0f);
}

// Taps, touches and the mouse reach the input service where the window would put them: window pixels, y down,
// become the input service's pixels, y up; a tap lifts in the frame after it went down.
TEST_F(ReplayRun, PointerActionsReachTheInputServiceAtTheirPlace) {
    Step();
    const double t = Time::RealNow();
    char text[256];
    // The script gives y from the top of the window, so with a height of 960 a y of 240 is
    // expected as 960 - 240 = 720 from the bottom. The mouse's 900 becomes 60 and its 860 becomes
    // 100; x passes through unchanged.
    std::snprintf(text, sizeof text,
                  "%.3f tap 100 240\n"
                  "%.3f mouse down 300 900\n"
                  "%.3f mouse move 310 880\n"
                  "%.3f mouse up 320 860\n",
                  t + 0.1, t + 0.5, t + 0.6, t + 0.7);
    std::string error;
    auto actions = ParseReplay(text, error);
    ASSERT_TRUE(actions) << error;
    ReplayPlayer player(driver.engine(), input(), std::move(*actions), {540.0f, 960.0f});
    ASSERT_TRUE(RunUntil([] { return Input::TouchCount() > 0; }, 1.0));
    // Began lasts for a single frame, so it has to be read right where RunUntil stopped, before
    // another Step.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100.0f, 720.0f));
    Step();
    // A lifted touch is still listed in the frame in which it ends, which is how game code gets to
    // see the Ended phase.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    ASSERT_TRUE(RunUntil([] { return Input::GetMouseButtonDown(); }, 1.0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(300.0f, 60.0f));
    ASSERT_TRUE(RunUntil([] { return Input::GetMouseButtonUp(); }, 1.0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(320.0f, 100.0f));
    EXPECT_TRUE(player.Finished());
}

// A script types a name on a first start: a tap on the privacy panel's name field, text, an erasure.
TEST_F(ReplayRun, TextIsTypedIntoTheFieldATapFocused) {
    LoadGame();
    Step(2);
    // The pointer is tested first because the same condition goes on to use it. Without the panel
    // showing, the tap below would have no name field to reach.
    ASSERT_TRUE(UIManager::ins && IsShown(UIManager::ins->privacyPolicyPanel));
    const InputField& field = *UIManager::ins->nameTxtField;
    // The same size serves for placing the field's box and for the player's conversion of the tap.
    // Two different sizes would put the tap beside the field.
    const glm::vec2 screen = driver.uiPointer()->ScreenSize();
    const UiBox box = field.gameObject().GetComponent<UiRect>()->ScreenBox(screen);
    const glm::vec2 middle = (box.min + box.max) * 0.5f;  // window pixels, y down
    const double t = Time::RealNow();
    char text[256];
    // The order matters: the tap at 0.1 s gives the field the focus, the text at 0.3 goes to the
    // focused field, and Backspace at 0.5 needs text to erase. The name carries a hyphen, a hash
    // and a digit, which the field must drop.
    std::snprintf(text, sizeof text, "%.3f tap %.0f %.0f\n%.3f text \"Ada-L #1\"\n%.3f key Backspace\n", t + 0.1,
                  middle.x, middle.y, t + 0.3, t + 0.5);
    std::string error;
    auto actions = ParseReplay(text, error);
    ASSERT_TRUE(actions) << error;
    ReplayPlayer player(driver.engine(), input(), std::move(*actions), screen);
    ASSERT_TRUE(RunUntil([&] { return player.Finished(); }, 2.0));
    // The player is finished once its last action is delivered. These further frames give the
    // field and the profile time to act on the Backspace.
    Step(2);
    // "AdaL " as typed and cleaned, less its last character.
    EXPECT_EQ(field.text, "AdaL");
    // The name reaches the profile without any confirming key or button in the script, and in its
    // cleaned form.
    EXPECT_EQ(driver.profile()->GetString("userName"), "AdaL");
}

}  // namespace
}  // namespace lr::test
