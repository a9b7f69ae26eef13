#include "game/autoplay/MenuPilot.h"

#include "ads/_ads_manager.h"
#include "game/GameController.h"
#include "platform/core/Engine.h"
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

// A control under `root` by its name in the layout.
Button* Named(GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->name == name) return root->GetComponent<Button>();
    for (GameObject* child : root->Children()) {
        if (Button* found = Named(child, name)) return found;
    }
    return nullptr;
}

Button* OnCanvasOf(const Ref<GameObject>& panel, std::string_view name) {
    GameObject* root = panel.Get();
    while (root && root->Parent()) root = root->Parent();
    return Named(root, name);
}

// The ad manager's loading or not-available panel is up: the player waits.
bool AdvertPanelUp() {
    const _ads_manager* ads = _ads_manager::Instance();
    return ads && (IsShown(ads->loadingAd) || IsShown(ads->noAdAvailable));
}

}  // namespace

MenuPilot& MenuPilot::AddTo(Engine& engine) {
    GameObject* object = engine.CreateObject("MenuPilot");
    engine.KeepAlive(object);
    return *object->AddComponent<MenuPilot>();
}

// The screen that is up, topmost first: what a player would be looking at.
MenuPilot::Screen MenuPilot::Current() {
    const UIManager* ui = UIManager::ins;
    if (!ui || IsShown(ui->loadingGamePanel) || AdvertPanelUp()) return Screen::None;
    if (IsShown(ui->quitPanel)) return Screen::Quit;
    if (IsShown(ui->notEnoughCashPanel) || IsShown(ui->notEnoughKeys)) return Screen::Notice;
    if (IsShown(ui->privacyPolicyPanel)) return Screen::Privacy;
    if (IsShown(ui->revivePanel)) return Screen::Revive;
    if (IsShown(ui->highScorePanel)) return Screen::HighScore;
    if (IsShown(ui->openKeyPanel)) return Screen::OpenedKey;
    if (IsShown(ui->openMysteryBoxPanel)) return Screen::MysteryBox;
    if (IsShown(ui->deathPanel)) return Screen::Death;
    if (IsShown(ui->pausedPanel)) return Screen::Paused;
    if (IsShown(ui->ClaimFreeReward)) return Screen::FreeCoins;
    if (IsShown(ui->mainMenuPanel)) return Screen::MainMenu;
    return Screen::None;
}

void MenuPilot::OnFrame() {
    const double time = Time::RealNow();
    if (awayUntil >= 0.0) {
        if (time < awayUntil) return;
        // Back from another app: it resumes, then has the focus again.
        awayUntil = -1.0;
        gameObject().engine().SetPaused(false);
        gameObject().engine().SetFocus(true);
        lastChange = time;
        return;
    }
    if (UIManager::ins && gameObject().engine().SceneLoadCount() != scene) {
        scene = gameObject().engine().SceneLoadCount();
        ++scenes;
        pausedThisScene = false;
        revivedByAdvertThisScene = false;
    }
    const GameController* run = GameController::manager;
    if (run && !pausedThisScene && scenes % 2 == 0 && run->isInGame && !run->isDied && !run->isPaused &&
        run->Score > 500.0f) {
        pausedThisScene = true;
        if (InputFeed* feed = InputFeed::Current()) {
            feed->KeyDown(Key::P);
            feed->KeyUp(Key::P);
        }
    }
    const Screen now = Current();
    if (now != screen) {
        screen = now;
        lastChange = time;
        return;
    }
    if (screen == Screen::None || time - lastChange < thinkSeconds) return;
    lastChange = time;
    Act(screen);
}

void MenuPilot::ActOnMainMenu() {
    UIManager* ui = UIManager::ins;
    ++menuVisits;
    if (menuVisits % 5 == 0) {
        // Off to another app for a second, then back to the game.
        ++returns;
        awayUntil = Time::RealNow() + 1.0;
        gameObject().engine().SetFocus(false);
        gameObject().engine().SetPaused(true);
        return;
    }
    if (menuVisits % 3 == 0 && Press(OnCanvasOf(ui->mainMenuPanel, "FreeCoinsButton"))) return;
    if (menuVisits % 3 == 1 && menuVisits > 1 && ui->claimButton && ui->claimButton->interactable &&
        Press(ui->claimButton.Get())) {
        ++advertsAskedFor;
        return;
    }
    ++runsStarted;
    PressReturn();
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
        case Screen::MainMenu: ActOnMainMenu(); break;
        case Screen::FreeCoins:
            if (!freeCoinsAsked) {
                freeCoinsAsked = true;
                ++advertsAskedFor;
                PressReturn();  // watch the advert
            } else {
                freeCoinsAsked = false;
                Press(OnCanvasOf(ui->ClaimFreeReward, "FreeCoinsClose"));  // none came: the offer is left
            }
            break;
        case Screen::Revive:
            // The first offer of every second run by advert; when none comes the next look takes a key or declines.
            if (scenes % 2 == 1 && !revivedByAdvertThisScene && Press(controller->watchAdButtonRevive.Get())) {
                revivedByAdvertThisScene = true;
                ++advertsAskedFor;
            } else if (controller->availableKeys >= controller->keysRequiredToRevive &&
                       Press(controller->RunButtonRevive.Get())) {
                ++revivesByKey;
            } else if (Press(controller->ReviveCloseButton.Get())) {
                ++revivesDeclined;
            }
            break;
        case Screen::Death:
            ++runsEnded;
            if (++deaths % 3 == 0 && Press(OnCanvasOf(ui->deathPanel, "DeathHome"))) break;  // to the menu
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
