#include "game/autoplay/MenuPilot.h"

#include "game/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

// The button a tick mark sits on.
Button* TickButton(const Ref<GameObject>& tick) {
    GameObject* box = tick ? tick->Parent() : nullptr;
    return box ? box->GetComponent<Button>() : nullptr;
}

bool Press(Button* button) { return button && PressButton(*button); }

}  // namespace

MenuPilot& MenuPilot::AddTo(Engine& engine) {
    GameObject* object = engine.CreateObject("MenuPilot");
    engine.KeepAlive(object);
    return *object->AddComponent<MenuPilot>();
}

// The screen that is up, topmost first: what a player would be looking at.
MenuPilot::Screen MenuPilot::Current() {
    const UIManager* ui = UIManager::ins;
    if (!ui || IsShown(ui->loadingGamePanel)) return Screen::None;
    if (IsShown(ui->quitPanel)) return Screen::Quit;
    if (IsShown(ui->notEnoughCashPanel) || IsShown(ui->notEnoughKeys)) return Screen::Notice;
    if (IsShown(ui->privacyPolicyPanel)) return Screen::Privacy;
    if (IsShown(ui->revivePanel)) return Screen::Revive;
    if (IsShown(ui->highScorePanel)) return Screen::HighScore;
    if (IsShown(ui->openKeyPanel)) return Screen::OpenedKey;
    if (IsShown(ui->openMysteryBoxPanel)) return Screen::MysteryBox;
    if (IsShown(ui->deathPanel)) return Screen::Death;
    if (IsShown(ui->pausedPanel)) return Screen::Paused;
    if (IsShown(ui->mainMenuPanel)) return Screen::MainMenu;
    return Screen::None;
}

void MenuPilot::OnFrame() {
    const FrameStats::PilotScope timed;
    const Screen now = Current();
    const double time = Time::RealNow();
    if (now != screen) {
        screen = now;
        lastChange = time;
        return;
    }
    if (screen == Screen::None || time - lastChange < thinkSeconds) return;
    lastChange = time;
    Act(screen);
}

void MenuPilot::PressReturn() {
    if (InputFeed* feed = InputFeed::Current()) {
        // Down and up between two frames: the next frame sees one press.
        feed->KeyDown(Key::Return);
        feed->KeyUp(Key::Return);
    }
}

void MenuPilot::Act(Screen current) {
    UIManager* ui = UIManager::ins;
    GameController* controller = GameController::manager;
    if (!ui || !controller) return;
    switch (current) {
        case Screen::Privacy:
            // One control at a time, as a finger would: the two consents, then OK.
            if (!IsShown(ui->showAdTick)) {
                Press(TickButton(ui->showAdTick));
            } else if (!IsShown(ui->personalizeTick)) {
                Press(TickButton(ui->personalizeTick));
            } else if (ui->okayButtonOnPrivacy && IsReachable(*ui->okayButtonOnPrivacy)) {
                ++privacyAccepted;
                PressReturn();
            }
            break;
        case Screen::MainMenu:
            ++runsStarted;
            PressReturn();
            break;
        case Screen::Revive:
            if (controller->availableKeys >= controller->keysRequiredToRevive &&
                Press(controller->RunButtonRevive.Get())) {
                ++revivesByKey;
            } else if (Press(controller->ReviveCloseButton.Get())) {
                ++revivesDeclined;
            }
            break;
        case Screen::Death:
            ++runsEnded;
            ++runsStarted;
            PressReturn();  // play again
            break;
        case Screen::Quit:
        case Screen::Notice:
        case Screen::HighScore:
        case Screen::OpenedKey:
        case Screen::MysteryBox:
        case Screen::Paused:
            PressReturn();  // no, OK, continue, collect, resume
            break;
        case Screen::None: break;
    }
}

}  // namespace lr
