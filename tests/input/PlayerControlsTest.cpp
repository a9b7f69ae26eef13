// The player's keys: the game's own, binding and refusing, what the profile keeps and what a damaged profile gives,
// and a changed key steering the runner on the real game scene.
#include <string>

#include "game/ProfileKeys.h"
#include "input/PlayerControls.h"
#include "platform/services/ProfileStore.h"
#include "support/RunFixture.h"

namespace lr::test {
namespace {

using BindResult = PlayerControls::BindResult;

class PlayerControlsTest : public RunFixture {
protected:
    PlayerControls& Controls() { return PlayerControls::Get(); }
};

TEST_F(PlayerControlsTest, TheGameOwnKeysUntilThePlayerChangesThem) {
    const PlayerControls& c = Controls();
    const struct {
        ControlAction action;
        Key first, second;
    } expected[] = {{ControlAction::Left, Key::A, Key::Left},
                    {ControlAction::Right, Key::D, Key::Right},
                    {ControlAction::Jump, Key::W, Key::Up},
                    {ControlAction::Roll, Key::S, Key::Down},
                    {ControlAction::Pause, Key::P, PlayerControls::kNone},
                    {ControlAction::Hoverboard, Key::Space, PlayerControls::kNone}};
    for (const auto& e : expected) {
        EXPECT_EQ(c.KeyFor(e.action, 0), e.first) << PlayerControls::ActionLabel(e.action);
        EXPECT_EQ(c.KeyFor(e.action, 1), e.second) << PlayerControls::ActionLabel(e.action);
    }
    EXPECT_FALSE(driver.profile()->HasKey(keys::kKeyLeft[0]));  // nothing is written until the player changes one
}

TEST_F(PlayerControlsTest, AKeyServesOneActionAndTheGameKeepsItsOwn) {
    PlayerControls& c = Controls();
    ControlAction holder = ControlAction::Count;
    EXPECT_EQ(c.Bind(ControlAction::Jump, 0, Key::A, &holder), BindResult::Taken);
    EXPECT_EQ(holder, ControlAction::Left);
    EXPECT_EQ(c.Bind(ControlAction::Left, 1, Key::A, &holder), BindResult::Taken);  // the other slot of its own
    EXPECT_EQ(c.Bind(ControlAction::Jump, 0, Key::Escape), BindResult::Reserved);
    EXPECT_EQ(c.Bind(ControlAction::Jump, 0, Key::F11), BindResult::Reserved);
    EXPECT_EQ(c.Bind(ControlAction::Jump, 0, Key::W), BindResult::Unchanged);
    EXPECT_EQ(c.KeyFor(ControlAction::Jump, 0), Key::W);

    EXPECT_EQ(c.Bind(ControlAction::Jump, 0, Key::Num8), BindResult::Bound);
    EXPECT_EQ(driver.profile()->GetString(keys::kKeyJump[0]), "8");
    EXPECT_EQ(c.ActionOf(Key::Num8), ControlAction::Jump);
    EXPECT_EQ(c.ActionOf(Key::W), ControlAction::Count);  // free for another action now
    EXPECT_EQ(c.Bind(ControlAction::Hoverboard, 1, Key::W), BindResult::Bound);
    EXPECT_EQ(c.Bind(ControlAction::Pause, 0, PlayerControls::kNone), BindResult::Bound);
    EXPECT_EQ(driver.profile()->GetString(keys::kKeyPause[0]), "");

    c.ResetToDefaults();
    EXPECT_EQ(c.KeyFor(ControlAction::Jump, 0), Key::W);
    EXPECT_EQ(c.KeyFor(ControlAction::Hoverboard, 1), PlayerControls::kNone);
    EXPECT_EQ(c.KeyFor(ControlAction::Pause, 0), Key::P);
    EXPECT_EQ(driver.profile()->GetString(keys::kKeyJump[0]), "W");
}

TEST_F(PlayerControlsTest, AProfileThatSaysOddThingsGivesKeysThatStillWork) {
    ProfileStore& profile = *driver.profile();
    profile.SetString(keys::kKeyLeft[0], "NoSuchKey");  // not a key: the game's own A
    profile.SetString(keys::kKeyRight[0], "Escape");    // the back key: the game's own D
    profile.SetString(keys::kKeyJump[0], "J");          // taken as stored...
    profile.SetString(keys::kKeyRoll[0], "J");          // ...and not twice: the game's own S
    profile.SetString(keys::kKeyPause[0], "");          // cleared by the player: none
    profile.SetString(keys::kKeyHoverboard[1], "Up");   // the player's own Up, so jump keeps only J
    PlayerControls& c = Controls();
    c.Load();
    EXPECT_EQ(c.KeyFor(ControlAction::Left, 0), Key::A);
    EXPECT_EQ(c.KeyFor(ControlAction::Right, 0), Key::D);
    EXPECT_EQ(c.KeyFor(ControlAction::Jump, 0), Key::J);
    EXPECT_EQ(c.KeyFor(ControlAction::Jump, 1), PlayerControls::kNone);
    EXPECT_EQ(c.KeyFor(ControlAction::Roll, 0), Key::S);
    EXPECT_EQ(c.KeyFor(ControlAction::Pause, 0), PlayerControls::kNone);
    EXPECT_EQ(c.KeyFor(ControlAction::Hoverboard, 1), Key::Up);
}

TEST_F(PlayerControlsTest, KeysAreLabelledAsAPlayerReadsThem) {
    EXPECT_EQ(PlayerControls::KeyLabel(Key::Left), "LEFT");
    EXPECT_EQ(PlayerControls::KeyLabel(Key::LeftShift), "L SHIFT");
    EXPECT_EQ(PlayerControls::KeyLabel(Key::Keypad5), "PAD 5");
    EXPECT_EQ(PlayerControls::KeyLabel(Key::Space), "SPACE");
    EXPECT_EQ(PlayerControls::KeyLabel(Key::Comma), ",");
    EXPECT_EQ(PlayerControls::KeyLabel(PlayerControls::kNone), "\u2014");
}

TEST_F(PlayerControlsTest, AChangedKeyMovesTheRunnerAndTheOldOneNoLongerDoes) {
    ASSERT_EQ(Controls().Bind(ControlAction::Left, 0, Key::J), BindResult::Bound);
    ASSERT_EQ(Controls().Bind(ControlAction::Jump, 1, Key::Num5), BindResult::Bound);
    ASSERT_EQ(Controls().Bind(ControlAction::Jump, 0, PlayerControls::kNone), BindResult::Bound);
    LoadGame();
    StartRun();
    runner().curDistance = 5.0f;
    ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 3.0));
    Press(Key::A);  // no longer a move
    RunFor(0.3);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    Press(Key::J);
    EXPECT_EQ(runner().m_Side, Character::SIDE::Left);
    RunFor(0.5);
    Press(Key::Right);  // the second key of a move the player did not touch
    EXPECT_EQ(runner().m_Side, Character::SIDE::Mid);
    RunFor(0.5);
    Press(Key::W);
    Step(2);
    EXPECT_FALSE(runner().InJump);
    Press(Key::Num5);
    EXPECT_TRUE(runner().InJump);
}

}  // namespace
}  // namespace lr::test
