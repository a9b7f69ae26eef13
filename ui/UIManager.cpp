/*
 * Runs the screens around the game: menus, settings, key rebinding, the panels after a run,
 * rewards, the shop and the tutorial hints. At the start it reads the stored settings and
 * schedules its loading calls by name, then each frame hands the input to a key capture, a text
 * field being edited, or the menus and the run, in that order. Button handlers mostly switch
 * panels on and off, while coins and keys go through the game controller's counters and settings
 * through `Profile`. The end-of-run panels form a chain steered by two pickup flags, which each
 * panel consults as it closes.
 */
#include "ui/UIManager.h"

#include <cstdio>
#include <optional>
#include <string>

#include "ads/_ads_manager.h"
#include "game/GameController.h"
#include "game/PlayerOptions.h"
#include "game/ProfileKeys.h"
#include "game/SoundManageer.h"
#include "game/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/gui/UiFocus.h"
#include "platform/services/Application.h"
#include "platform/services/Haptics.h"
#include "platform/services/Profile.h"

namespace lr {
namespace {

constexpr int32_t kClaimVideoCoins = 500;
constexpr float kCrackDelay = 0.55f;      // from the moving-train hit to the crack
constexpr float kCrackShown = 0.95f;      // how long the crack stays
constexpr float kCrackSuppressed = 0.5f;  // how long a catch by the guard keeps the crack away
constexpr float kCrackShakeAmount = 0.1f;
constexpr float kCrackShakeDuration = 0.02f;

}  // namespace

// A null reference is skipped, so handlers can name panels that a scene leaves unset.
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Reads the object's own flag, not its parents': an object inside a hidden panel still counts as
// shown here. CatchKey adds `ActiveInHierarchy` for that reason.
bool IsShown(const Ref<GameObject>& object) { return object && object->ActiveSelf(); }

namespace {

void ShowAll(const std::vector<Ref<GameObject>>& objects, bool shown) {
    for (const Ref<GameObject>& object : objects) SetShown(object, shown);
}

}  // namespace

// Asks what a tap on the middle of the button would hit, so a button under an open panel's button
// fails even though it is enabled. A box from (100, 200) to (300, 260) is probed at (200, 230). A
// button without a rect or a canvas is not reachable.
bool IsReachable(const Button& button) {
    if (!button.interactable || !button.IsActiveAndEnabled()) return false;
    const UiRect* rect = button.gameObject().GetComponent<UiRect>();
    const Canvas* canvas = rect ? rect->OwnerCanvas() : nullptr;
    if (!canvas) return false;
    const glm::vec2 screen = canvas->referenceSize;
    const UiBox box = rect->ScreenBox(screen);
    return PickButton((box.min + box.max) * 0.5f, screen) == &button;
}

// Lets keys and pads press just what a tap could. `Click` is not called when the button is out of
// reach; otherwise its own answer is returned.
bool PressButton(Button& button) { return IsReachable(button) && button.Click(); }

const NamedCalls& UIManager::Calls() const {
    // Pairs the names given to `Invoke` with the methods they stand for, so a renamed method needs
    // its entry and its callers' strings changed together. The table is a local static, built at
    // the first call and shared by later ones.
    static const NamedCalls calls = NamedCalls::Of<UIManager>({
        {"EnableMainMenuPanel", &UIManager::EnableMainMenuPanel},
        {"CrackScreenFewSecLater", &UIManager::CrackScreenFewSecLater},
        {"ResetCrackImage", &UIManager::ResetCrackImage},
        {"DisableCrackScreen", &UIManager::DisableCrackScreen},
        {"FailedGameTut", &UIManager::FailedGameTut},
        {"MagnetUpgradeFunction", &UIManager::MagnetUpgradeFunction},
        {"HoverboardUpgradeFunction", &UIManager::HoverboardUpgradeFunction},
        {"HeadStartUpgradeFunction", &UIManager::HeadStartUpgradeFunction},
        {"JetPackUpgradeFunction", &UIManager::JetPackUpgradeFunction},
        {"SuperBootsUpgradeFunction", &UIManager::SuperBootsUpgradeFunction},
        {"Coins2XUpgradeFunction", &UIManager::Coins2XUpgradeFunction},
    });
    return calls;
}

namespace {

void ClickSound() {
    if (SoundManageer::ins) SoundManageer::ins->ButtonSound();
}

}  // namespace

void UIManager::CameraOff() {
    if (mainCameraa) mainCameraa->SetEnabled(false);
}

void UIManager::CameraOn() {
    if (mainCameraa) mainCameraa->SetEnabled(true);
}

// --- Lifecycle -------------------------------------------------------------------------------------------------

void UIManager::OnCreate() {
    ins = this;
    // Both flags start clear, so the end-of-run chain opens the key and mystery box panels only
    // for pickups flagged after this point.
    isKeysPickedUp = false;
    isMysteryBoxPickedUp = false;
    // The screen dims and sleeps by the phone's own setting: the platform's default, nothing to change.
}

void UIManager::OnDestroyed() {
    // Clears the shared pointer only while it still points here. If a newer manager has been
    // created before this one goes, `ins` is already its own and must survive.
    if (ins == this) ins = nullptr;
}

void UIManager::OnFirstFrame() {
    // The stored music setting marks a profile that has been set up before. Without it both
    // settings start at 1, and both are written back so that the next start finds them.
    if (Profile::HasKey(keys::kMusicSetting)) {
        musicEffectValue = Profile::GetInt(keys::kMusicSetting);
        soundEffectValue = Profile::GetInt(keys::kSoundSetting);
    } else {
        // A sound setting already there (a profile that lost only the music setting's row) is the player's own.
        musicEffectValue = 1;
        soundEffectValue = Profile::HasKey(keys::kSoundSetting) ? Profile::GetInt(keys::kSoundSetting) : 1;
        Profile::SetInt(keys::kMusicSetting, musicEffectValue);
        if (!Profile::HasKey(keys::kSoundSetting)) Profile::SetInt(keys::kSoundSetting, soundEffectValue);
    }
    CameraOff();
    Invoke("EnableMainMenuPanel", 0.0f);
    // Every upgrade family brings the name and the delay of its own loading call; such a name
    // needs an entry in `Calls()`.
    for (const UpgradeFamily& family : UpgradeFamilies()) Invoke(family.loadCall, family.loadDelay);
    if (SoundManager* sounds = SoundManager::main) {
        // The menu music waits for two stored ones: music switched on and the privacy panel
        // accepted. On a first start the second is still absent, so the menu stays silent until
        // DisablePrivacyPanel.
        if (Profile::GetInt(keys::kMusicSetting) == 1 && Profile::GetInt(keys::kPrivacyPanel) == 1) {
            sounds->PlayStartingMusic(true);
            sounds->Music(false);
        } else {
            sounds->PlayStartingMusic(false);
        }
    }
    // Must follow the reading of both values above, since it sets the button faces from them and
    // writes them back to the profile.
    SetSoundEffectValues();
    if (Profile::HasKey(keys::kUserName)) {
        userName = Profile::GetString(keys::kUserName);
    } else {
        userName = "GUEST USER";
        Profile::SetString(keys::kUserName, userName);
    }
    UpdateNameValue();
    for (const Ref<Text>& label : {versionNumber, versionNumber1}) {
        if (label) label->SetText(Application::Version());
    }
    // The bindings are loaded before the labels are drawn, because RefreshKeyLabels reads the key
    // names from them.
    PlayerControls::Get().Load();
    RefreshKeyLabels();
    ApplyOptions();
}

void UIManager::EnableMainMenuPanel() {
    if (!GameController::isPlayAgain) {
        // The presence of the key decides here: a profile without it gets the privacy panel
        // instead of the menu. DisablePrivacyPanel writes the key once the player accepts.
        if (Profile::HasKey(keys::kPrivacyPanel)) {
            SetShown(mainMenuPanel, true);
            SetShown(bottomPanel, true);
            SetShown(homeSelected, true);
        } else {
            SetShown(privacyPolicyPanel, true);
            CameraOff();
        }
    } else {
        // Playing again goes straight into the intro a second after the reload: the loading panel stays up until
        // then instead of leaving an empty screen (the run controller hides it when the run starts).
        return;
    }
    SetShown(loadingGamePanel, false);
}

// --- Keys and pads ----------------------------------------------------------------------------------------------

bool UIManager::RunHasTheKeys() const {
    // With no controller the answer is no and the menus keep the keys. Otherwise `onlyOnce` must
    // be set while the paused, died and game-end flags are all clear; any one of those gives the
    // keys back to the menus.
    const GameController* controller = gameController.Get();
    return controller && controller->onlyOnce && !controller->isPaused && !controller->isDied && !controller->isGameEnd;
}

namespace {

bool BackPressed() {
    return Input::GetKeyDown(Key::Escape) || Input::GetPadButtonDown(PadButton::B) ||
           Input::GetPadButtonDown(PadButton::Back);
}

// A move of the menus' focus asked for in this frame: the arrows, the player's move keys, a pad's d-pad or stick.
std::optional<FocusMove> MoveAsked() {
    const PlayerControls& controls = PlayerControls::Get();
    struct Way {
        Key arrow;
        ControlAction action;
        PadButton dpad, stick;
        FocusMove move;
    };
    // The order of the rows settles ties, as one move at most is returned per frame: Up and Left
    // pressed together give Up.
    static constexpr Way kWays[] = {
        {Key::Up, ControlAction::Jump, PadButton::DpadUp, PadButton::StickUp, FocusMove::Up},
        {Key::Down, ControlAction::Roll, PadButton::DpadDown, PadButton::StickDown, FocusMove::Down},
        {Key::Left, ControlAction::Left, PadButton::DpadLeft, PadButton::StickLeft, FocusMove::Left},
        {Key::Right, ControlAction::Right, PadButton::DpadRight, PadButton::StickRight, FocusMove::Right},
    };
    // A move key the player gave Return or Space presses on the menus, as those always do, and moves nothing.
    auto moveKey = [&controls](ControlAction action) {
        // Every slot of the action is tried, so an alternative key moves the focus too. An empty
        // slot holds `kNone` and is passed over before the input is asked about it.
        for (int slot = 0; slot < PlayerControls::kSlots; ++slot) {
            const Key key = controls.KeyFor(action, slot);
            if (key != PlayerControls::kNone && key != Key::Return && key != Key::Space && Input::GetKeyDown(key)) {
                return true;
            }
        }
        return false;
    };
    for (const Way& way : kWays) {
        if (Input::GetKeyDown(way.arrow) || moveKey(way.action) || Input::GetPadButtonDown(way.dpad) ||
            Input::GetPadButtonDown(way.stick)) {
            return way.move;
        }
    }
    return std::nullopt;
}

}  // namespace

void UIManager::OnFrame() {
    // The capture comes first and ends the frame, so the Escape or Return it takes cannot also
    // open the quit panel or press a focused button.
    if (CapturingKey()) {
        CatchKey();
        return;
    }
    UiFocus& focus = UiFocus::Current();
    if (focus.Editing()) {
        // Keys type into the field (the window's backend takes them before the game sees them); Return or Escape,
        // or a pad's A or B, end the editing.
        if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Escape) || Input::GetPadButtonDown(PadButton::A) ||
            Input::GetPadButtonDown(PadButton::B)) {
            focus.EndEditing();
        }
        return;
    }
    // One condition guards both directions: where back may not open the question, it does not
    // answer it either.
    if (BackPressed() && BackKeyOpensQuitPanel()) {
        if (IsShown(quitPanel)) {
            IsYesButton(false);  // back on the question itself answers no, as a phone's back does
        } else {
            OpenQuitPanel();
        }
    }
    const bool runKeys = RunHasTheKeys();
    if (runKeys) {
        // Dropping the focus for the run means that WorkTheMenus picks a new primary control when
        // a panel next takes the keys.
        focus.SetFocus(nullptr);
    } else {
        WorkTheMenus();
    }
    // The pause: the player's pause key, a pad's Start, or a pad pulled out in the middle of a run (as a game
    // that loses its player stops for them).
    const bool pauseAsked =
        PlayerControls::Get().Pressed(ControlAction::Pause) || (runKeys && Input::PadLeftThisFrame());
    // The pause goes through the button itself, so a pause control that is hidden, disabled or
    // covered by another button makes the key do nothing.
    if (pauseAsked && pauseControl) PressButton(*pauseControl);
}

void UIManager::WorkTheMenus() {
    UiFocus& focus = UiFocus::Current();
    // The focus is validated before it is read, so the check below works with the outcome and can
    // fall back to a primary control.
    focus.Validate();
    if (!focus.Focused()) {
        if (Button* primary = PrimaryControl()) focus.SetFocus(primary);
    }
    if (const std::optional<FocusMove> move = MoveAsked()) {
        // Keys and pads turn the focus mark on; until one of them is used, a focus set by the
        // fallback above does not change `visible`.
        focus.visible = true;
        focus.Move(*move);
    }
    // Start presses too where there is no run to pause: "press start" on the menus.
    const bool start = Input::GetPadButtonDown(PadButton::Start) && !(pauseControl && IsReachable(*pauseControl));
    if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space) || Input::GetPadButtonDown(PadButton::A) ||
        start) {
        focus.visible = true;
        focus.Press();
    }
}

// Back asks about quitting only from the menus. A run, a cutscene, a death, an ended game or the
// free reward panel rules it out, and so does a privacy panel not yet accepted, whose stored value
// must be 1.
bool UIManager::BackKeyOpensQuitPanel() const {
    const GameController* controller = gameController.Get();
    if (!controller) return false;
    return !controller->isDied && !controller->isGameEnd && !IsShown(ClaimFreeReward) && !controller->isInGame &&
           !controller->isInCutScene && Profile::GetInt(keys::kPrivacyPanel) == 1;
}

// Hides the main menu and the garage characters behind the question; IsYesButton(false) brings
// both back, so a panel added to one should be added to the other.
void UIManager::OpenQuitPanel() {
    SetShown(quitPanel, true);
    SetShown(ClaimFreeReward, false);
    SetShown(mainMenuPanel, false);
    CameraOff();
    ClickSound();
    SetShown(garageCharacters, false);
}

// The list is in order of preference, and the first control that can be tapped wins. When a
// panel's button covers the first entry, the search moves on to the next. Null means nothing on
// the screen qualifies.
Button* UIManager::PrimaryControl() const {
    for (const Ref<Button>& control : primaryControls) {
        if (control && IsReachable(*control)) return control.Get();
    }
    return nullptr;
}

// --- The keys panel --------------------------------------------------------------------------------------------

namespace {

// Rows of the keys panel are numbered action by action, `kSlots` to each. With two slots per
// action, slot 5 would be action 2, index 1. The slot must not be negative, which CaptureKey
// checks.
ControlAction SlotAction(int slot) { return static_cast<ControlAction>(slot / PlayerControls::kSlots); }
int SlotIndex(int slot) { return slot % PlayerControls::kSlots; }

}  // namespace

// Rewrites all labels from the bindings, which also replaces the "..." that CaptureKey puts in the
// waiting slot.
void UIManager::RefreshKeyLabels() {
    const PlayerControls& controls = PlayerControls::Get();
    for (int slot = 0; slot < kKeySlots; ++slot) {
        if (Text* label = keyLabels[static_cast<size_t>(slot)].Get()) {
            label->SetText(PlayerControls::KeyLabel(controls.KeyFor(SlotAction(slot), SlotIndex(slot))));
        }
    }
}

void UIManager::CaptureKey(int slot) {
    // A slot outside the panel is ignored and leaves a capture already under way as it was.
    if (slot < 0 || slot >= kKeySlots) return;
    captureSlot = slot;
    captureFrame = Time::FrameCount();
    if (Text* label = keyLabels[static_cast<size_t>(slot)].Get()) label->SetText("...");
    if (keyMessageText) {
        keyMessageText->SetText("PRESS A KEY FOR " + std::string(PlayerControls::ActionLabel(SlotAction(slot))) +
                                "\nESCAPE KEEPS IT, BACKSPACE LEAVES IT EMPTY");
    }
}

void UIManager::EndCapture(std::string_view message) {
    // Minus one stands for no capture. It is set before the labels and the message change, so
    // callers must finish with `captureSlot` before they call this.
    captureSlot = -1;
    RefreshKeyLabels();
    if (keyMessageText) keyMessageText->SetText(message);
}

void UIManager::CatchKey() {
    // The keys panel closed under the capture (a tap on its close control): nothing is caught.
    if (!IsShown(controlsPanel) || !controlsPanel->ActiveInHierarchy()) {
        EndCapture("");
        return;
    }
    // The key that started the capture is down in its own frame; it does not count.
    if (Time::FrameCount() == captureFrame) return;
    // Worked out first, because EndCapture resets `captureSlot` and the messages still need the
    // action's name.
    const ControlAction action = SlotAction(captureSlot);
    const std::string actionName(PlayerControls::ActionLabel(action));
    if (Input::GetKeyDown(Key::Escape) || Input::GetPadButtonDown(PadButton::B) ||
        Input::GetPadButtonDown(PadButton::Back)) {
        EndCapture(actionName + " KEEPS ITS KEY");
        return;
    }
    // The first key down in the order of the enum decides, and every branch below returns, so one
    // frame handles a single key. Escape was taken above and cannot reach `Bind`.
    for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        if (!Input::GetKeyDown(key)) continue;
        PlayerControls& controls = PlayerControls::Get();
        // Backspace empties the slot, so it cannot itself be bound from this panel.
        if (key == Key::Backspace) {
            controls.Bind(action, SlotIndex(captureSlot), PlayerControls::kNone);
            EndCapture(actionName + " HAS ONE KEY FEWER");
            return;
        }
        // Filled in by `Bind` and read only when the key is taken, to tell the player which action
        // has it. A taken or reserved key leaves `captureSlot` set, so the next frame goes on
        // listening.
        ControlAction holder = ControlAction::Count;
        switch (controls.Bind(action, SlotIndex(captureSlot), key, &holder)) {
            case PlayerControls::BindResult::Bound:
            case PlayerControls::BindResult::Unchanged:
                EndCapture(actionName + ": " + PlayerControls::KeyLabel(key));
                return;
            case PlayerControls::BindResult::Taken:
                // Refused, and still waiting for another key.
                if (keyMessageText) {
                    keyMessageText->SetText(PlayerControls::KeyLabel(key) + " IS ALREADY " +
                                            std::string(PlayerControls::ActionLabel(holder)) +
                                            "\nPRESS ANOTHER KEY FOR " + actionName);
                }
                return;
            case PlayerControls::BindResult::Reserved:
                if (keyMessageText) {
                    keyMessageText->SetText(PlayerControls::KeyLabel(key) +
                                            " BELONGS TO THE GAME\nPRESS ANOTHER KEY FOR " + actionName);
                }
                return;
        }
    }
}

void UIManager::ResetKeys() {
    // Drops a capture in progress without EndCapture, since the message here is a different one.
    // The labels are refreshed after the reset, or they would still show the old keys.
    captureSlot = -1;
    PlayerControls::Get().ResetToDefaults();
    RefreshKeyLabels();
    if (keyMessageText) keyMessageText->SetText("THE GAME'S OWN KEYS ARE BACK");
}

// --- Settings --------------------------------------------------------------------------------------------------

void UIManager::SetSoundEffectValues() {
    // Face 0 of each pair is the "on" picture and face 1 the "off" one; the menu and the play
    // screen have their own pairs, kept in step here.
    if (musicEffectValue != 0) {
        SetShown(musicOnOffButtons[1], false);
        SetShown(musicOnOffButtons[0], true);
        SetShown(musicOnOffButtonsGamePlay[1], false);
        SetShown(musicOnOffButtonsGamePlay[0], true);
        const GameController* controller = gameController.Get();
        SoundManager* sounds = SoundManager::main;
        // Switching the music on during a pause changes the faces and the stored value but starts
        // no track. Nothing plays before the privacy panel is accepted either.
        if (sounds && Profile::GetInt(keys::kPrivacyPanel) == 1 && !(controller && controller->isPaused)) {
            if (controller && controller->isInGame) {
                sounds->Music(true);
            } else {
                sounds->PlayStartingMusic(true);
            }
        }
    } else {
        SetShown(musicOnOffButtons[0], false);
        SetShown(musicOnOffButtons[1], true);
        SetShown(musicOnOffButtonsGamePlay[0], false);
        SetShown(musicOnOffButtonsGamePlay[1], true);
        // Off silences all three tracks, whichever one is playing, so this branch needs no look at
        // the state of the game.
        if (SoundManager* sounds = SoundManager::main) {
            sounds->PlayStartingMusic(false);
            sounds->Music(false);
            sounds->PlayEndingMusic(false);
        }
    }
    const bool soundOn = soundEffectValue != 0;
    SetShown(soundOnOffButtons[1], !soundOn);
    SetShown(soundOnOffButtons[0], soundOn);
    SetShown(soundOnOffButtonsGamePlay[1], !soundOn);
    SetShown(soundOnOffButtonsGamePlay[0], soundOn);
    // Storing at the end makes this the one call a toggle needs: it changes a value, then comes
    // here to show, apply and save it.
    Profile::SetInt(keys::kMusicSetting, musicEffectValue);
    Profile::SetInt(keys::kSoundSetting, soundEffectValue);
}

void UIManager::ChangeMusicStatus() {
    // Turns 1 into 0 and 0 into 1, which relies on the value being one of the two.
    musicEffectValue = 1 - musicEffectValue;
    SetSoundEffectValues();
    EventLog::Emit("setting", {{"key", keys::kMusicSetting}, {"value", musicEffectValue}});
}

void UIManager::ChangeSoundStatus() {
    soundEffectValue = 1 - soundEffectValue;
    SetSoundEffectValues();
    EventLog::Emit("setting", {{"key", keys::kSoundSetting}, {"value", soundEffectValue}});
}

namespace {

// Keeps the same order as the music and sound pairs: face 0 for on, face 1 for off.
void ShowFaces(const std::array<Ref<GameObject>, 2>& faces, bool on) {
    SetShown(faces[0], on);
    SetShown(faces[1], !on);
}

// Stores and logs the choice but does not put it into effect; callers follow with ApplyOptions,
// which reads it back through `PlayerOptions`.
void StoreOption(const char* key, int32_t value) {
    Profile::SetInt(key, value);
    EventLog::Emit("setting", {{"key", key}, {"value", value}});
}

}  // namespace

// Takes no arguments and sets everything from the stored options, so the start and every toggle
// can share it, and repeating it does no harm. Reduced motion works in reverse on the camera:
// shaking is allowed when the option is off.
void UIManager::ApplyOptions() {
    const bool reduced = PlayerOptions::ReducedMotion();
    const bool vibration = PlayerOptions::Vibration();
    const int32_t percent = PlayerOptions::InterfaceScalePercent();
    Haptics::SetEnabled(vibration);
    if (gameController && gameController->cameraShake) gameController->cameraShake->allowed = !reduced;
    for (const Ref<Canvas>& canvas : canvases) {
        // The option is a percentage and the canvas wants a factor: 100 gives 1.0, and 125 would
        // give 1.25.
        if (canvas) canvas->interfaceScale = static_cast<float>(percent) / 100.0f;
    }
    ShowFaces(reducedMotionButtons, reduced);
    ShowFaces(vibrationButtons, vibration);
    ShowFaces(largeInterfaceButtons, percent != 100);
}

void UIManager::ChangeReducedMotion() {
    StoreOption(keys::kReducedMotion, PlayerOptions::ReducedMotion() ? 0 : 1);
    ApplyOptions();
}

void UIManager::ChangeVibration() {
    StoreOption(keys::kVibration, PlayerOptions::Vibration() ? 0 : 1);
    ApplyOptions();
}

void UIManager::ChangeInterfaceScale() {
    // Any size other than 100 goes back to 100, so an unexpected stored value is cured by one
    // press.
    StoreOption(keys::kInterfaceScale,
                PlayerOptions::InterfaceScalePercent() == 100 ? PlayerOptions::kLargeInterface : 100);
    ApplyOptions();
}

// --- Panel switching -------------------------------------------------------------------------------------------

void UIManager::disableMenupanles() {
    // `bottomPanel` and the tab highlights are not in this list; callers that change tabs set
    // those themselves.
    for (const Ref<GameObject>* panel :
         {&settingsPanel, &characterSelectionPanel, &gamePlayPanel, &mainMenuPanel, &shopPanel, &upgradePanel}) {
        SetShown(*panel, false);
    }
}

void UIManager::DisableEndingPanels() {
    // The high score, key and mystery box panels are left out; their own close functions hide
    // them.
    for (const Ref<GameObject>* panel :
         {&revivePanel, &deathPanel, &pausedPanel, &afterPausedWaitPanel, &gamePlayPanel, &gameplaySettingPanel}) {
        SetShown(*panel, false);
    }
}

void UIManager::DisableUIPanelsAll() {
    // The menus are done with for this scene: they come back only with a reload.
    Engine& engine = gameObject().engine();
    // These objects are destroyed, not hidden, so showing one again takes a scene reload.
    for (const Ref<GameObject>* panel : {&settingsPanel, &characterSelectionPanel, &mainMenuPanel, &buyHoverBoardPanel,
                                         &shopPanel, &upgradePanel, &privacyPolicyPanel, &bottomPanel}) {
        if (*panel) engine.Destroy(panel->Get());
    }
}

void UIManager::HomeSelectedFunction() {
    // Hiding comes first because `mainMenuPanel` is among the panels hidden; the other way round
    // the home tab would open empty.
    disableMenupanles();
    SetShown(mainMenuPanel, true);
    SetShown(bottomPanel, true);
    SetShown(homeSelected, true);
    for (const Ref<GameObject>* highlight : {&characterSelected, &upgradeSelected, &settingsSelected, &shopSelected}) {
        SetShown(*highlight, false);
    }
}

namespace {

// The chosen highlight is lit last, so it stays lit even if it also appears in the list.
void SelectOnly(const Ref<GameObject>& chosen, std::initializer_list<const Ref<GameObject>*> highlights) {
    for (const Ref<GameObject>* highlight : highlights) SetShown(*highlight, false);
    SetShown(chosen, true);
}

}  // namespace

// Unlike the upgrade, settings and shop tabs, which only move the highlight, this one opens its
// panel too and closes the three panels that could lie over it.
void UIManager::CharacterSelectedFunction() {
    SetShown(bottomPanel, true);
    SelectOnly(characterSelected, {&homeSelected, &upgradeSelected, &settingsSelected, &shopSelected});
    CameraOff();
    SetShown(characterSelectionPanel, true);
    SetShown(settingsPanel, false);
    SetShown(upgradePanel, false);
    SetShown(shopPanel, false);
}

// Moves the highlight and nothing more; EnableUpgradePanel(true) is what opens the panel.
void UIManager::UpgradeSelectedFunction() {
    SetShown(bottomPanel, true);
    SelectOnly(upgradeSelected, {&homeSelected, &characterSelected, &settingsSelected, &shopSelected});
    CameraOff();
}

void UIManager::SettingsSelectedFunction() {
    SetShown(bottomPanel, true);
    SelectOnly(settingsSelected, {&homeSelected, &characterSelected, &upgradeSelected, &shopSelected});
    CameraOff();
}

// The shop tab works like the upgrade tab: its panel opens over the menu and closes back to the home tab. Its
// wares come with the shop itself.
void UIManager::ShopSelectedFunction() {
    SetShown(bottomPanel, true);
    SelectOnly(shopSelected, {&homeSelected, &characterSelected, &upgradeSelected, &settingsSelected});
    CameraOff();
}

// Opening leaves the highlight to ShopSelectedFunction, while closing passes through the home tab,
// which resets the highlights as well.
void UIManager::EnableShopPanel(bool isPanelActive) {
    disableMenupanles();
    if (isPanelActive) {
        SetShown(shopPanel, true);
        CameraOff();
    } else {
        HomeSelectedFunction();
    }
}

void UIManager::EnableUpgradePanel(bool isPanelActive) {
    disableMenupanles();
    if (isPanelActive) {
        SetShown(upgradePanel, true);
        CameraOff();
    } else {
        SetShown(mainMenuPanel, true);
        HomeSelectedFunction();
    }
}

void UIManager::SettingPanel(bool isEnable) {
    if (isEnable) {
        CameraOff();
        SetShown(settingsPanel, true);
        SetShown(characterSelectionPanel, false);
    } else {
        SetShown(settingsPanel, false);
        HomeSelectedFunction();
    }
}

// The camera is off while these settings are open and on again once they close. The pause itself
// is not touched, so the game stays as it was.
void UIManager::SettingPanelGamePlay(bool isEnable) {
    ClickSound();
    if (isEnable) {
        CameraOff();
        SetShown(gameplaySettingPanel, true);
    } else {
        CameraOn();
        SetShown(gameplaySettingPanel, false);
    }
}

void UIManager::IsYesButton(bool isQuit) {
    if (isQuit) {
        gameObject().engine().Quit();
        return;
    }
    SetShown(quitPanel, false);
    SetShown(mainMenuPanel, true);
    SetShown(garageCharacters, true);
}

// --- The privacy panel and the name ----------------------------------------------------------------------------

void UIManager::RefreshPrivacyOkay() {
    // Reads the ticks as shown, not `isAd` and `isPersonalize`, so it has to run after SetShown in
    // the two functions below. One tick alone leaves the button disabled.
    if (okayButtonOnPrivacy) okayButtonOnPrivacy->interactable = IsShown(showAdTick) && IsShown(personalizeTick);
}

void UIManager::SetTickAds() {
    isAd = !isAd;
    SetShown(showAdTick, isAd);
    RefreshPrivacyOkay();
}

void UIManager::SetTickPersonalize() {
    isPersonalize = !isPersonalize;
    SetShown(personalizeTick, isPersonalize);
    RefreshPrivacyOkay();
}

void UIManager::OpenLinks(std::string_view openLink) {
    // Coming back from the browser shows no app-open advert. The platform opens web links only and logs anything
    // else it refuses.
    if (_ads_manager* ads = _ads_manager::Instance()) ads->isCanShowAppOpenAd = false;
    Application::OpenURL(openLink);
}

void UIManager::SetAgeAndOkayButton() {
    // Closes the privacy panel without recording an acceptance, which is left to
    // DisablePrivacyPanel.
    disableMenupanles();
    SetShown(privacyPolicyPanel, false);
}

void UIManager::DisablePrivacyPanel() {
    // The acceptance is stored first because SetSoundEffectValues, called last, plays music only
    // when it finds a 1 here. If the player has music off, that last call also stops the track
    // started just before it.
    Profile::SetInt(keys::kPrivacyPanel, 1);
    SetShown(privacyPolicyPanel, false);
    SetShown(bottomPanel, true);
    SetShown(homeSelected, true);
    SetShown(mainMenuPanel, true);
    if (SoundManager::main) SoundManager::main->PlayStartingMusic(true);
    SetSoundEffectValues();
}

void UIManager::DisableAppOpen() {
    ClickSound();
    if (_ads_manager* ads = _ads_manager::Instance()) ads->isCanShowAppOpenAd = false;
}

void UIManager::UpdateNameValue() {
    for (const Ref<Text>& label : inputNameTxt) {
        if (label) label->SetText(userName);
    }
}

// --- The end-of-run panels -------------------------------------------------------------------------------------

void UIManager::DeathPanelAfterChain() {
    // The panel is shown on every call, but `adShown` works as a latch: the first call sets it
    // along with `isGameEnd`, and later ones leave both alone.
    SetShown(deathPanel, true);
    if (GameController* controller = gameController.Get(); controller && !controller->adShown) {
        controller->adShown = true;
        controller->isGameEnd = true;
    }
}

// Picks the next panel: keys before the mystery box, and the death panel when neither was picked
// up. With both flags set the player sees the high score, the keys, the box and then the death
// panel, because the first two pickups clear their flags as their panels close.
void UIManager::HighScoreCloseFunction() {
    CameraOff();
    SetShown(highScorePanel, false);
    if (isKeysPickedUp) {
        SetShown(openKeyPanel, true);
    } else if (isMysteryBoxPickedUp) {
        SetShown(openMysteryBoxPanel, true);
        if (gameController) gameController->isGameEnd = true;
    } else {
        DeathPanelAfterChain();
    }
}

void UIManager::OpenedKeyCloseFunction() {
    CameraOff();
    SetShown(openKeyPanel, false);
    // The keys' panel pays its bonus as it closes, into the balance in memory and the store alike; and it is
    // shown once a run, so the chain always ends on the death panel.
    if (isKeysPickedUp) {
        // The flag is cleared before the bonus is paid, so closing the panel twice pays once.
        isKeysPickedUp = false;
        if (GameController* controller = gameController.Get()) {
            controller->Coin += kOpenedKeyBonus;
            controller->UpdateCoinsText();
        }
    }
    if (isMysteryBoxPickedUp) {
        SetShown(openMysteryBoxPanel, true);
        if (gameController) gameController->isGameEnd = true;
    } else {
        DeathPanelAfterChain();
    }
}

void UIManager::MysteryCloseee() {
    CameraOff();
    SetShown(openMysteryBoxPanel, false);
    isMysteryBoxPickedUp = false;  // shown once a run, like the keys' panel
    // Covers a box closed before the keys' panel has had its turn; otherwise that flag is already
    // clear and the chain ends on the death panel.
    if (isKeysPickedUp) {
        SetShown(openKeyPanel, true);
    } else {
        SetShown(deathPanel, true);
    }
    if (gameController) gameController->isGameEnd = true;
}

// Leaves the panel up: it starts the opening animation and marks the game as ended, while
// MysteryCloseee does the hiding.
void UIManager::MysteryBoxCloseFunction() {
    if (mysteryBoxAnimator) mysteryBoxAnimator->Play("openbox");
    if (gameController) gameController->isGameEnd = true;
}

// Draws by weight: a number below the total is walked down the list, losing each weight it passes.
// With weights 5, 3 and 2, a pick of 6 passes the first, becomes 1 and lands on the second. Prizes
// of zero or negative weight cannot win, and a list without a positive weight gives null.
const MysteryBoxPrize* UIManager::DrawMysteryBoxPrize() const {
    int32_t total = 0;
    for (const MysteryBoxPrize& prize : mysteryBoxPrizes) total += prize.weight > 0 ? prize.weight : 0;
    if (total <= 0) return nullptr;
    int32_t pick = Random::Range(0, total);
    for (const MysteryBoxPrize& prize : mysteryBoxPrizes) {
        if (prize.weight <= 0) continue;
        if (pick < prize.weight) return &prize;
        pick -= prize.weight;
    }
    return nullptr;
}

void UIManager::MysteryBoxOpenNow() {
    GameController* controller = gameController.Get();
    // A balance equal to the price is enough. `mysteryBoxOpened` refuses a second press, so the
    // price is taken once.
    if (!controller || mysteryBoxOpened || controller->Coin < mysteryBoxPrice) return;
    controller->Coin -= mysteryBoxPrice;
    controller->UpdateCoinsText();
    // Paid for: the box opens and gives what it holds, each part stored at once.
    mysteryBoxOpened = true;
    MysteryBoxCloseFunction();
    if (mysteryBoxOpenButton) mysteryBoxOpenButton->interactable = false;
    if (mysteryBoxImage) mysteryBoxImage->icon = "star";  // the lock gives way to the prize
    const MysteryBoxPrize* prize = DrawMysteryBoxPrize();
    if (!prize) return;
    if (prize->coins > 0) {
        controller->Coin += prize->coins;
        controller->UpdateCoinsText();
    }
    if (prize->keys > 0) {
        controller->availableKeys += prize->keys;
        controller->UpdateKeysText();
    }
    if (prize->hoverboards > 0) {
        // Hoverboards are counted in the profile, not in a field of the controller as coins and
        // keys are, so the total is read, raised and stored before the controller is told to
        // refresh.
        Profile::SetInt(keys::kTotalHoverBoard, Profile::GetInt(keys::kTotalHoverBoard) + prize->hoverboards);
        controller->UpdateHoverBoardFunction();
    }
    if (mysteryBoxPrizeText) {
        char text[96];
        // The label names one kind of prize, looking at coins, then keys, then hoverboards. One
        // key reads "+1 KEY" and three read "+3 KEYS".
        if (prize->coins > 0) {
            std::snprintf(text, sizeof text, "+%d COINS", prize->coins);
        } else if (prize->keys > 0) {
            std::snprintf(text, sizeof text, "+%d %s", prize->keys, prize->keys == 1 ? "KEY" : "KEYS");
        } else {
            std::snprintf(text, sizeof text, "+%d %s", prize->hoverboards,
                          prize->hoverboards == 1 ? "HOVERBOARD" : "HOVERBOARDS");
        }
        mysteryBoxPrizeText->SetText(text);
    }
}

// --- Rewards ---------------------------------------------------------------------------------------------------
//
// Each request sets its pending flag and asks the ad manager for a rewarded advert; with no ad manager the flag
// simply stays set. The grants are what the ad manager's reward dispatch calls.

namespace {

void AskForRewardedAdvert() {
    if (_ads_manager* ads = _ads_manager::Instance()) ads->showRewarded_ad();
}

}  // namespace

void UIManager::WatchVideoClaim() {
    Time::SetScale(1.0f);
    ClickSound();
    isWatchVideoClaim = true;
    AskForRewardedAdvert();
}

void UIManager::ClaimWatchVideo() {
    isWatchVideoClaim = false;
    GameController* controller = gameController.Get();
    if (!controller) return;
    // Builds on the stored balance, not the one in memory, then sets both to the result: 1200
    // stored coins become 1700 in each.
    controller->Coin = Profile::GetInt(keys::kCoins) + kClaimVideoCoins;
    Profile::SetInt(keys::kCoins, controller->Coin);
    controller->UpdateCoinsText();
    if (claimButton) {
        claimButton->interactable = false;
        // The button may lack this child, hence the check before it is hidden.
        if (GameObject* badge = claimButton->gameObject().Child(1)) badge->SetActive(false);
    }
}

void UIManager::Add1000Coins() {
    addFreeCoins = true;
    AskForRewardedAdvert();
}

// The reward panel closes even when there is no controller to pay the coins to.
void UIManager::GrantFreeCoins() {
    if (GameController* controller = gameController.Get()) {
        controller->Coin += kFreeCoins;
        controller->UpdateCoinsText();
    }
    SetShown(ClaimFreeReward, false);
}

void UIManager::AddRewardForClaimVideo() {
    isWatchReward = true;
    AskForRewardedAdvert();
}

void UIManager::WatchAdForReward() { isWatchReward = false; }

// --- The shop --------------------------------------------------------------------------------------------------

std::string UIManager::OfferGoods(const ShopOffer& offer) {
    // Joins the goods with a plus sign and leaves out kinds with no count. Two hoverboards and one
    // key read "2 HOVERBOARDS + KEY", as a single item goes without its number; an offer with
    // neither gives an empty string.
    std::string goods;
    auto add = [&goods](int32_t count, const char* one, const char* many) {
        if (count <= 0) return;
        if (!goods.empty()) goods += " + ";
        goods += count == 1 ? std::string(one) : std::to_string(count) + " " + many;
    };
    add(offer.hoverboards, "HOVERBOARD", "HOVERBOARDS");
    add(offer.keys, "KEY", "KEYS");
    return goods;
}

void UIManager::BuyShopOffer(int index) {
    GameController* controller = gameController.Get();
    // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
    if (!controller || index < 0 || static_cast<size_t>(index) >= shopOffers.size()) return;
    const ShopOffer& offer = shopOffers[static_cast<size_t>(index)];
    if (controller->Coin < offer.price) {
        SetShown(notEnoughCashPanel, true);
        // The delayed call belongs to the controller, so its name is looked up there and needs no
        // entry in this class's `Calls()`.
        controller->Invoke("DisableFewSec", GameController::kCashNoticeSeconds);
        return;
    }
    controller->Coin -= offer.price;
    controller->UpdateCoinsText();
    if (offer.hoverboards > 0) {
        Profile::SetInt(keys::kTotalHoverBoard, Profile::GetInt(keys::kTotalHoverBoard) + offer.hoverboards);
        controller->UpdateHoverBoardFunction();
    }
    if (offer.keys > 0) {
        controller->availableKeys += offer.keys;
        controller->UpdateKeysText();
    }
    // Large enough for any 32-bit index: six characters of prefix, up to eleven for the number and
    // the closing zero make 18.
    char what[24];
    std::snprintf(what, sizeof what, "offer:%d", index);
    // Sent after the purchase, so the balance is what remains: 900 coins less a price of 300 is
    // logged as 600.
    EventLog::Emit("purchase", {{"what", what},
                                {"price", offer.price},
                                {"balance", controller->Coin},
                                {"hoverboards", offer.hoverboards},
                                {"keys", offer.keys}});
}

// --- The cracked screen ----------------------------------------------------------------------------------------

void UIManager::EnableScreenCrack() { Invoke("CrackScreenFewSecLater", kCrackDelay); }

void UIManager::CrackScreenFewSecLater() {
    // A set flag holds the crack back, contrary to what its name suggests. This call then shows
    // nothing and schedules the reset half a second later, so a later hit can crack the screen
    // again.
    if (canEnableCrackImage) {
        Invoke("ResetCrackImage", kCrackSuppressed);
        return;
    }
    // The player asked for less motion: no crack flashes over the screen, and the camera does not shake.
    if (PlayerOptions::ReducedMotion()) return;
    SetShown(screenCrack, true);
    if (gameController && gameController->cameraShake) {
        gameController->cameraShake->Shake(kCrackShakeAmount, kCrackShakeDuration);
    }
    // Counted from the hit, the crack appears at 0.55 seconds and goes at 1.50.
    Invoke("DisableCrackScreen", kCrackShown);
}

void UIManager::ResetCrackImage() {
    // Works through `ins`, so it clears the flag on the current manager and does nothing when
    // there is none.
    if (ins) ins->canEnableCrackImage = false;
}

void UIManager::DisableCrackScreen() { SetShown(screenCrack, false); }

}  // namespace lr

namespace lr {

// --- The tutorial ----------------------------------------------------------------------------------------------

void UIManager::RightTutObjects() {
    // Each hint step returns at once when the tutorial has been played; the key's presence counts,
    // not its value. The steps run right, left, jump, down, and from the second on each hides the
    // hints of the one before.
    if (Profile::HasKey(keys::kTutorialPlayed)) return;
    ShowAll(rightObjectsUI, true);
}

void UIManager::LeftTutObjects() {
    if (Profile::HasKey(keys::kTutorialPlayed)) return;
    ShowAll(rightObjectsUI, false);
    ShowAll(leftObjectsUI, true);
}

void UIManager::UpTutObjects() {
    if (Profile::HasKey(keys::kTutorialPlayed)) return;
    ShowAll(leftObjectsUI, false);
    ShowAll(JumpObjectsUI, true);
}

void UIManager::DownTutObjects() {
    if (Profile::HasKey(keys::kTutorialPlayed)) return;
    ShowAll(JumpObjectsUI, false);
    ShowAll(DownObjectsUI, true);
}

void UIManager::FinishedTutObjects() {
    if (Profile::HasKey(keys::kTutorialPlayed)) return;
    ShowAll(FinishedObjectsUI, true);
    // The tutorial counts as played only when this delayed call runs, so leaving before then
    // brings the hints back next time.
    Invoke("FailedGameTut", kTutorialEndDelay);
}

void UIManager::FailedGameTut() {
    // Stored before the run is ended, so whatever follows the game over already finds the tutorial
    // played.
    Profile::SetInt(keys::kTutorialPlayed, 1);
    if (GameController::manager) GameController::manager->GameOverFunction();
}

// Makes no check of the profile, so it also clears hints left showing after the tutorial was
// stored as played. The finishing objects are not among those hidden.
void UIManager::DisableObjects() {
    ShowAll(rightObjectsUI, false);
    ShowAll(leftObjectsUI, false);
    ShowAll(JumpObjectsUI, false);
    ShowAll(DownObjectsUI, false);
}

}  // namespace lr
