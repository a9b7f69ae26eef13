/*
 * Finds the topmost menu screen each frame and, once it has been up for thinkSeconds, takes one
 * step on it. OnFrame gets the screen from Current and passes it to Act, which presses buttons,
 * feeds in Return, or hands over to TypeName and the two shop methods. Members carry a job across
 * steps and screens: a character picked on the main menu is bought on the character screen in
 * later steps. The pilot outlives scene reloads, so the menu and game controllers are looked up
 * again at each use.
 */
#include "game/autoplay/MenuPilot.h"

#include <string_view>

#include "game/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

// The button a tick mark or a tab's highlight sits on.
Button* ParentButton(const Ref<GameObject>& mark) {
    // The mark itself may be hidden, as an unticked consent is; only its parent has to carry the
    // button.
    GameObject* parent = mark ? mark->Parent() : nullptr;
    return parent ? parent->GetComponent<Button>() : nullptr;
}

Button* ButtonOf(const Ref<GameObject>& object) { return object ? object->GetComponent<Button>() : nullptr; }

// False for a missing button as well as a refused press, so callers can fall back to another
// action with one test.
bool Press(Button* button) { return button && PressButton(*button); }

// A control of a panel by its name in the layout, for the few the game keeps no field for.
Button* NamedButton(GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    // The first match ends the search of its branch: if it has no Button, the search goes on with
    // the siblings.
    if (root->name == name) return root->GetComponent<Button>();
    for (GameObject* child : root->Children()) {
        if (Button* found = NamedButton(child, name)) return found;
    }
    return nullptr;
}

constexpr int kMaxNameTaps = 3;

}  // namespace

MenuPilot& MenuPilot::AddTo(Engine& engine, glm::vec2 screenPixels) {
    GameObject* object = engine.CreateObject("MenuPilot");
    // Kept alive so that the counters and a half-finished step survive a scene reload.
    engine.KeepAlive(object);
    auto* pilot = object->AddComponent<MenuPilot>();
    pilot->screenSize = screenPixels;
    return *pilot;
}

// The screen that is up, topmost first: what a player would be looking at.
MenuPilot::Screen MenuPilot::Current() {
    const UIManager* ui = UIManager::ins;
    // While the loading panel is up nothing below it counts, and None makes OnFrame wait. The
    // order of the tests is the precedence: with the quit panel over the main menu, the answer is
    // Quit.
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
    if (IsShown(ui->characterSelectionPanel)) return Screen::Characters;
    if (IsShown(ui->upgradePanel)) return Screen::Upgrades;
    if (IsShown(ui->mainMenuPanel)) return Screen::MainMenu;
    return Screen::None;
}

void MenuPilot::OnFrame() {
    const FrameStats::PilotScope timed;
    const Screen now = Current();
    const double time = Time::RealNow();
    if (now != screen) {
        screen = now;
        // The wait starts when a screen appears, so nothing is pressed in the frame it comes up.
        lastChange = time;
        return;
    }
    if (screen == Screen::None || time - lastChange < thinkSeconds) return;
    // Restarts the wait for the next step on the same screen too: at 0.6 s, a screen up at 10.0 is
    // acted on from 10.6 and again from about 11.2.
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

void MenuPilot::Tap(glm::vec2 widgetPoint) {
    if (InputFeed* feed = InputFeed::Current()) {
        // On a screen 960 pixels high, a widget point at y 100 is tapped at y 860.
        const glm::vec2 at(widgetPoint.x, screenSize.y - widgetPoint.y);  // the input service's y grows upward
        feed->TouchDown(0, at);
        feed->TouchUp(0, at);
    }
}

bool MenuPilot::TypeName() {
    const UIManager* ui = UIManager::ins;
    InputField* field = ui ? ui->nameTxtField.Get() : nullptr;
    // False lets Act go on to the consents; true keeps it on the name for this step.
    if (nameTyped || !field || !field->IsActiveAndEnabled()) return false;
    switch (namePhase) {
        case 0:
            if (field->focused) {
                namePhase = 1;
                // Types in this same step instead of waiting another thinkSeconds; phase 1 does
                // not recurse again.
                return TypeName();
            }
            // A tap's effect on the focus is seen only at the next step. Steps with the count at
            // 0, 1 and 2 try the field; the fourth without focus gives up.
            if (nameTaps++ >= kMaxNameTaps) {
                nameTyped = true;  // the field does not take the focus here: go on without a name
                return false;
            }
            if (const UiRect* rect = field->gameObject().GetComponent<UiRect>()) {
                const UiBox box = rect->ScreenBox(screenSize);
                Tap((box.min + box.max) * 0.5f);
            }
            return true;
        case 1:
            if (InputFeed* feed = InputFeed::Current()) feed->TypeText(name);
            namePhase = 2;
            return true;
        default:
            PressReturn();  // ends the editing; the panel's OK waits for the next press
            nameTyped = true;
            ++namesTyped;
            return true;
    }
}

int MenuPilot::AffordableCharacter() {
    const GameController* controller = GameController::manager;
    if (!controller) return -1;
    int best = -1;
    // Character 0 is not considered, so a result is either -1 or at least 1.
    for (int i = 1; i < GameController::kCharacterCount; ++i) {
        if (GameController::IsCharacterOwned(i) || static_cast<size_t>(i) >= controller->characterPrice.size())
            continue;
        const int32_t price = controller->characterPrice[static_cast<size_t>(i)];
        // best < 0 is tested first, which keeps the price list from being read at -1. With 500
        // coins and unowned characters at 400 and 300, the one at 300 wins; equal prices keep the
        // lower index.
        if (controller->Coin >= price && (best < 0 || price < controller->characterPrice[static_cast<size_t>(best)])) {
            best = i;
        }
    }
    return best;
}

int MenuPilot::AffordableUpgrade() {
    const UIManager* ui = UIManager::ins;
    const GameController* controller = GameController::manager;
    if (!ui || !controller || !ui->UpgradesLoaded()) return -1;
    int best = -1;
    int32_t bestPrice = 0;
    for (int i = 0; i < UIManager::kUpgradeFamilyCount; ++i) {
        const int32_t level = ui->*UIManager::UpgradeFamilies()[static_cast<size_t>(i)].level;
        // The current level is also the index of the next level's price, in one list shared by all
        // families. A family at level 2 is compared by upgradePrices[2].
        if (level >= UIManager::kMaxUpgradeLevel || static_cast<size_t>(level) >= ui->upgradePrices.size()) continue;
        const int32_t price = ui->upgradePrices[static_cast<size_t>(level)];
        if (controller->Coin >= price && (best < 0 || price < bestPrice)) {
            best = i;
            bestPrice = price;
        }
    }
    return best;
}

void MenuPilot::ShopOnCharacters() {
    GameController* controller = GameController::manager;
    // No purchase is pending, either because none was planned or because it is over, so this step
    // plays.
    if (buying < 1 || !controller) {
        ++runsStarted;
        PressReturn();  // play, from the character screen
        return;
    }
    if (controller->characterNumber != buying) {
        // The button list has no entry for character 0: character 1 is at index 0. Choosing and
        // buying are separate steps.
        Press(ButtonOf(controller->lockedCharacterButtons[static_cast<size_t>(buying - 1)]));
    } else if (IsShown(controller->buyButton)) {
        // A press that went through does not prove a purchase, so ownership is asked again. After
        // a success, buying is cleared in a later step once the buy button is hidden.
        if (Press(ButtonOf(controller->buyButton)) && GameController::IsCharacterOwned(buying)) ++charactersBought;
        if (!GameController::IsCharacterOwned(buying)) buying = -1;  // not this time: play
    } else {
        buying = -1;
    }
}

void MenuPilot::ShopOnUpgrades() {
    UIManager* ui = UIManager::ins;
    if (!ui) return;
    // One attempt for each visit; after it the pilot heads home.
    const int family = upgraded ? -1 : AffordableUpgrade();
    if (family >= 0) {
        const UIManager::UpgradeFamily& f = UIManager::UpgradeFamilies()[static_cast<size_t>(family)];
        const int32_t before = ui->*f.level;
        // Counted only if the level really rose.
        if (Press((ui->*f.coinButton).Get()) && ui->*f.level > before) ++upgradesBought;
        // Set even when the press failed, so the pilot cannot stay here trying the same button.
        upgraded = true;
    } else {
        Press(ParentButton(ui->homeSelected));  // back to the main menu, to play
    }
}

void MenuPilot::Act(Screen current) {
    UIManager* ui = UIManager::ins;
    GameController* controller = GameController::manager;
    if (!ui || !controller) return;
    switch (current) {
        case Screen::Privacy:
            if (TypeName()) break;
            // One control at a time, as a finger would: the two consents, then OK.
            if (!IsShown(ui->showAdTick)) {
                Press(ParentButton(ui->showAdTick));
            } else if (!IsShown(ui->personalizeTick)) {
                // The ticks are read afresh each step, so a consent that is already given is not
                // pressed again, which would risk switching it off.
                Press(ParentButton(ui->personalizeTick));
            } else if (ui->okayButtonOnPrivacy && IsReachable(*ui->okayButtonOnPrivacy)) {
                ++privacyAccepted;
                PressReturn();
            }
            break;
        case Screen::MainMenu:
            // A new scene brings another menu controller, and the changed pointer allows shopping
            // again. Coming home from the shop in the same scene does not, so the pilot goes on to
            // play.
            if (visit != ui) {
                visit = ui;
                shopped = upgraded = false;
            }
            // Shops once a visit, once the shop knows the levels: a character first, else an upgrade.
            if (!shopped && ui->UpgradesLoaded()) {
                // Set before the presses: if they are refused, this visit falls through to play
                // instead of trying for ever.
                shopped = true;
                if ((buying = AffordableCharacter()) >= 0) {
                    if (Press(ParentButton(ui->characterSelected))) break;
                    // The character screen was not reached; a leftover target would be taken up on
                    // a later visit there.
                    buying = -1;
                }
                if (AffordableUpgrade() >= 0 && Press(ParentButton(ui->upgradeSelected))) break;
            }
            if (!ui->UpgradesLoaded()) break;  // the shop's first second: look a moment longer
            ++runsStarted;
            PressReturn();
            break;
        case Screen::Characters: ShopOnCharacters(); break;
        case Screen::Upgrades: ShopOnUpgrades(); break;
        case Screen::Revive:
            // With enough keys but a refused press, the step falls through to declining.
            if (controller->availableKeys >= controller->keysRequiredToRevive &&
                Press(controller->RunButtonRevive.Get())) {
                ++revivesByKey;
            } else if (Press(controller->ReviveCloseButton.Get())) {
                ++revivesDeclined;
            }
            break;
        case Screen::Death:
            ++runsEnded;
            // Coins enough for something: home to the menu to shop, else play again.
            if ((AffordableCharacter() >= 0 || AffordableUpgrade() >= 0) &&
                Press(NamedButton(ui->deathPanel.Get(), "DeathHome"))) {
                break;
            }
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
