// The settings panel's options on the real game scene: each changes what it says and nothing else (a moving-train
// death's shake, crack and vibration; the world's bend; the interface's scale), and survives a relaunch together
// with a key the player changed on the keys panel by keys alone.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Layers.h"
#include "game/PlayerOptions.h"
#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/gui/UiFocus.h"
#include "platform/physics/Physics.h"
#include "platform/render/WorldBending.h"
#include "platform/services/Haptics.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"

namespace lr::test {
namespace {

class AccessibilityTest : public MenuFixture {
protected:
    AccessibilityTest() {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                static_cast<AccessibilityTest*>(self)->events.push_back(nlohmann::json::parse(line));
            },
            this);
    }
    ~AccessibilityTest() override {
        EventLog::Close();
        Haptics::SetEnabled(true);  // a process-wide switch: leave it as the next test expects
    }

    int Count(const std::string& type, const char* key = nullptr, const nlohmann::json& value = {}) const {
        int n = 0;
        for (const nlohmann::json& e : events) {
            if (e["type"] == type && (!key || e[key] == value)) ++n;
        }
        return n;
    }
    // A moving train head-on a few units ahead: the death that shakes the camera, cracks the screen (the guard is
    // far behind, so it has not caught the runner) and vibrates.
    void MovingTrainDeath() {
        runner().curDistance = 5.0f;
        ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 2.0));
        GameObject* train = driver.engine().CreateObject("MovingTrain");
        train->tag = "MovingTrain";
        train->layer = kObstacleLayer;
        train->transform.SetPosition({0.0f, 1.6f, runner().transform().Position().z + 8.0f});
        train->AddComponent<BoxCollider>()->SetSize({2.6f, 3.2f, 10.0f});
        ASSERT_TRUE(RunUntil([&] { return runner().Dead; }, 3.0));
        RunFor(2.0);  // the crack comes 0.55 s later and stays 0.95 s
    }
    void Toggle(const char* control) { ASSERT_TRUE(ClickNamed(control)) << control; }

    std::vector<nlohmann::json> events;
};

// Each option on its own against the game as it comes: what a moving-train death and the run show.
struct OptionCase {
    const char* name;
    const char* toggle;  // the settings panel's switch, or "" for the options as they come
    bool shake, crack, vibration;
    float bend;
    float scale;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class OptionEffectTest : public AccessibilityTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionEffectTest, AnOptionChangesWhatItSaysAndNothingElse) {
    const OptionCase& c = GetParam();
    LoadMenus();
    RunFor(1.2);
    Toggle("SettingsTab");
    if (*c.toggle) Toggle(c.toggle);
    Toggle("SettingsClose");
    Haptics::ResetCounts();
    events.clear();
    StartRun();
    RunFor(1.0);
    const auto* bending = driver.engine().FindComponent<WorldBendingController>();
    ASSERT_NE(bending, nullptr);
    EXPECT_FLOAT_EQ(bending->strength, c.bend);
    for (const Ref<Canvas>& canvas : ui().canvases) EXPECT_FLOAT_EQ(canvas->interfaceScale, c.scale);
    MovingTrainDeath();
    EXPECT_EQ(Count("shake") > 0, c.shake);
    EXPECT_EQ(Count("panel", "name", "screenCrack") > 0, c.crack);
    EXPECT_EQ(Count("haptic") > 0, c.vibration);
    EXPECT_EQ(Haptics::PulseCount() > 0, c.vibration);
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionEffectTest,
    ::testing::Values(OptionCase{"AsTheyCome", "", true, true, true, 1.0f, 1.0f},
                      OptionCase{"ReducedMotion", "ReducedMotionSwitchToggle", false, false, true,
                                 PlayerOptions::kReducedBend, 1.0f},
                      OptionCase{"VibrationOff", "VibrationSwitchToggle", true, true, false, 1.0f, 1.0f},
                      OptionCase{"LargerText", "LargeInterfaceSwitchToggle", true, true, true, 1.0f, 1.25f}),
    [](const ::testing::TestParamInfo<OptionCase>& c) { return std::string(c.param.name); });

TEST_F(AccessibilityTest, TheOptionsAndTheKeysSurviveARelaunch) {
    LoadMenus();
    RunFor(1.2);
    // Keys alone: down from play to the tab bar, along it to the settings, up the panel to its switches.
    auto tap = [&](Key key) {
        input().KeyDown(key);
        input().KeyUp(key);
        Step(2);
    };
    auto focused = [] {
        const Component* c = UiFocus::Current().Focused();
        return c ? c->gameObject().name : std::string();
    };
    auto downTo = [&](const std::string& name) {
        for (int i = 0; i < 16 && focused() != name; ++i) tap(Key::Down);
        return focused() == name;
    };
    tap(Key::Down);
    for (int i = 0; i < 4 && focused() != "SettingsTab"; ++i) tap(Key::Right);
    ASSERT_EQ(focused(), "SettingsTab");
    tap(Key::Return);
    ASSERT_TRUE(IsShown(ui().settingsPanel));
    tap(Key::Up);
    for (const char* toggle : {"ReducedMotionSwitchToggle", "VibrationSwitchToggle", "LargeInterfaceSwitchToggle"}) {
        for (int i = 0; i < 10 && focused() != toggle; ++i) tap(Key::Up);
        ASSERT_EQ(focused(), toggle);
        tap(Key::Return);
    }
    // The keys panel: jump's first key becomes K.
    ASSERT_TRUE(downTo("SettingsKeys"));
    tap(Key::Return);
    ASSERT_TRUE(IsShown(ui().controlsPanel));
    ASSERT_TRUE(downTo("KeysJumpSlot2"));  // down the right-hand column, then left to the first key
    tap(Key::Left);
    ASSERT_EQ(focused(), "KeysJumpSlot1");
    tap(Key::Return);
    EXPECT_TRUE(ui().CapturingKey());
    tap(Key::A);  // moves left already: refused, and still waiting
    EXPECT_TRUE(ui().CapturingKey());
    EXPECT_EQ(ui().keyMessageText->text, "A IS ALREADY MOVE LEFT\nPRESS ANOTHER KEY FOR JUMP");
    tap(Key::K);
    EXPECT_FALSE(ui().CapturingKey());
    EXPECT_EQ(ui().keyLabels[4]->text, "K");
    EXPECT_EQ(ui().keyMessageText->text, "JUMP: K");

    EXPECT_EQ(Count("setting", "key", keys::kReducedMotion), 1);
    EXPECT_EQ(Count("setting", "key", keys::kVibration), 1);
    EXPECT_EQ(Count("setting", "key", keys::kInterfaceScale), 1);
    EXPECT_EQ(Count("setting", "key", keys::kKeyJump[0]), 1);

    // A new launch: the profile read afresh and the process-wide vibration switch as a new process has it.
    driver.ReopenProfile();
    Haptics::SetEnabled(true);
    LoadMenus();
    EXPECT_TRUE(PlayerOptions::ReducedMotion());
    EXPECT_FALSE(Haptics::Enabled());
    EXPECT_FALSE(controller().cameraShake->allowed);
    for (const Ref<Canvas>& canvas : ui().canvases) EXPECT_FLOAT_EQ(canvas->interfaceScale, 1.25f);
    for (const auto* faces : {&ui().reducedMotionButtons, &ui().largeInterfaceButtons}) {
        EXPECT_TRUE((*faces)[0]->ActiveSelf());
        EXPECT_FALSE((*faces)[1]->ActiveSelf());
    }
    EXPECT_FALSE(ui().vibrationButtons[0]->ActiveSelf());
    EXPECT_EQ(PlayerControls::Get().KeyFor(ControlAction::Jump, 0), Key::K);
    EXPECT_EQ(ui().keyLabels[4]->text, "K");

    // The changed key jumps and the old one does not.
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return runner().IsGrounded(); }, 2.0));
    Press(Key::W);
    Step(2);
    EXPECT_FALSE(runner().InJump);
    Press(Key::K);
    EXPECT_TRUE(runner().InJump);
}

TEST_F(AccessibilityTest, AMoveGivenSpaceStillOnlyPressesOnTheMenus) {
    ASSERT_EQ(PlayerControls::Get().Bind(ControlAction::Jump, 1, PlayerControls::kNone),
              PlayerControls::BindResult::Bound);
    ASSERT_EQ(PlayerControls::Get().Bind(ControlAction::Hoverboard, 0, PlayerControls::kNone),
              PlayerControls::BindResult::Bound);
    ASSERT_EQ(PlayerControls::Get().Bind(ControlAction::Jump, 0, Key::Space), PlayerControls::BindResult::Bound);
    LoadMenus();
    RunFor(1.2);
    Button& play = *ui().primaryControls.front();
    ASSERT_EQ(UiFocus::Current().Focused(), &play);
    const int before = play.clicks;
    Press(Key::Space);
    EXPECT_EQ(play.clicks, before + 1);  // pressed where the focus was, not moved up first
}

TEST_F(AccessibilityTest, TheKeyCaptureGivesUpOnEscapeAndClearsOnBackspace) {
    LoadMenus();
    RunFor(1.2);
    Toggle("SettingsTab");
    Toggle("SettingsKeys");
    Toggle("KeysPauseSlot1");
    ASSERT_TRUE(ui().CapturingKey());
    Press(Key::Escape);
    EXPECT_FALSE(ui().CapturingKey());
    EXPECT_FALSE(IsShown(ui().quitPanel));  // the back key went to the capture
    EXPECT_EQ(PlayerControls::Get().KeyFor(ControlAction::Pause, 0), Key::P);
    Toggle("KeysPauseSlot1");
    Press(Key::Backspace);
    EXPECT_EQ(PlayerControls::Get().KeyFor(ControlAction::Pause, 0), PlayerControls::kNone);
    EXPECT_EQ(ui().keyLabels[8]->text, "\u2014");
    Toggle("ControlsReset");
    EXPECT_EQ(PlayerControls::Get().KeyFor(ControlAction::Pause, 0), Key::P);
    // A capture under way ends with the panel.
    Toggle("KeysPauseSlot2");
    Toggle("ControlsClose");
    EXPECT_FALSE(ui().CapturingKey());
}

}  // namespace
}  // namespace lr::test
