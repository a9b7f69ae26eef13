// The run controller's character roster: the character screen, buying a character and choosing the one that runs.
// All three characters share the one runner; each is a figure under the runner object, and choosing a character
// switches which figure shows.
#include <cstdio>

#include "chase/CameraFollow.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/render/WorldBending.h"
#include "platform/services/Profile.h"
#include "runner/Character.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

// Indexed by character number without a check of its own: IsCharacterOwned tests the range first,
// and the other users pass the result of ViewedCharacter.
constexpr const char* kUnlockKeys[GameController::kCharacterCount] = {keys::kPlayerUnlocked0, keys::kPlayerUnlocked1,
                                                                      keys::kPlayerUnlocked2};

// Stores `value` under `key` unless it is stored there already: viewing the played character at every menu start
// keeps what it found without writing the store again (a write on a phone or in a browser is a save).
void Keep(const char* key, int value) {
    // HasKey is asked first because an absent key may read the same as `value`; comparing the
    // numbers alone would then leave the key unwritten.
    if (!Profile::HasKey(key) || Profile::GetInt(key) != value) Profile::SetInt(key, value);
}

template <class List>
GameObject* Entry(const List& list, int index) {
    // An index outside the list gives nullptr, which ShowEntry skips, so lists filled shorter than
    // the roster are allowed.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].Get();
}

template <class List>
void ShowEntry(const List& list, int index, bool shown) {
    if (GameObject* object = Entry(list, index)) object->SetActive(shown);
}

template <class List>
void ShowEvery(const List& list, bool shown) {
    for (const auto& entry : list) SetShown(entry, shown);
}

}  // namespace

// Character 0 gets no exception here: it counts as owned once its key reads 1, which
// ButtonsManager sees to.
bool GameController::IsCharacterOwned(int number) {
    if (number < 0 || number >= kCharacterCount) return false;
    return Profile::GetInt(kUnlockKeys[number]) == 1;
}

int GameController::StoredSelectedPlayer() {
    // A damaged or hand-edited profile must not point the roster past its three characters.
    const int stored = Profile::GetInt(keys::kSelectedPlayer);
    return stored >= 0 && stored < kCharacterCount ? stored : 0;
}

void GameController::StoreSelectedPlayer(int number) {
    // Compared before Keep writes, since afterwards the two numbers would be equal and the
    // "select" event would never be sent.
    const bool changed = Profile::GetInt(keys::kSelectedPlayer) != number;
    Keep(keys::kSelectedPlayer, number);
    if (changed) EventLog::Emit("select", {{"character", number}});
}

// SelectCharacterButtons stores its argument unchecked, so code that indexes by the character on
// view goes through here; 3 or -1 reads as 0, while characterNumber itself stays as it is.
int GameController::ViewedCharacter() const {
    return characterNumber >= 0 && characterNumber < kCharacterCount ? characterNumber : 0;
}

// Redraws the character screen for the character on view. Viewing an owned character also stores
// it as the played one, with no further confirmation; viewing one not owned leaves the stored
// choice alone.
void GameController::ButtonsManager() {
    const int n = ViewedCharacter();
    ShowEvery(character, false);
    if (characterName) {
        characterName->SetText(static_cast<size_t>(n) < chaacterNameString.size() ? chaacterNameString[n] : "");
    }
    const bool owned1 = IsCharacterOwned(1);
    const bool owned2 = IsCharacterOwned(2);
    const bool owned = n == 0 || IsCharacterOwned(n);
    if (owned) {
        // Changes the profile only for character 0, which counts as owned even without its key;
        // characters 1 and 2 get here only when their key already reads 1.
        Keep(kUnlockKeys[n], 1);
        StoreSelectedPlayer(n);
    }
    SetShown(selectButton, owned);
    SetShown(buyButton, !owned);
    switch (n) {
        case 0:
            SetShown(hero1NormalImage, true);
            SetShown(hero1GrayImage, false);
            SetShown(unLockedCharacterButtons[0], true);
            SetShown(unLockedCharacterButtons[1], false);
            SetShown(unLockedCharacterButtons[2], false);
            SetShown(lockedCharacterButtons[0], true);
            SetShown(lockedCharacterButtons[1], true);
            SetShown(lockedImages[0], !owned1);
            SetShown(lockedImages[1], !owned2);
            break;
        case 1:
            SetShown(lockedCharacterButtons[0], !owned);
            SetShown(unLockedCharacterButtons[1], owned);
            SetShown(lockedImages[0], !owned);
            if (owned) {
                SetShown(lockedCharacterButtons[1], true);
                SetShown(unLockedCharacterButtons[2], false);
                SetShown(lockedImages[1], !owned2);
            }
            break;
        case 2:
            SetShown(lockedCharacterButtons[1], !owned);
            SetShown(unLockedCharacterButtons[2], owned);
            SetShown(lockedImages[1], !owned);
            SetShown(unLockedCharacterButtons[1], false);
            SetShown(lockedCharacterButtons[0], true);
            if (owned && owned1) SetShown(lockedImages[0], false);
            break;
        default: break;
    }
    if (n != 0) {
        SetShown(hero1GrayImage, true);
        SetShown(hero1NormalImage, false);
    }
    ShowEntry(character, n, true);
    // All ticks go off before one goes on, so the previously viewed slot doesn't keep its tick.
    ShowEvery(tickImages, false);
    ShowEntry(tickImages, n, true);
    if (characterPurchaseText) {
        char text[32];
        const int32_t price = static_cast<size_t>(n) < characterPrice.size() ? characterPrice[n] : 0;
        std::snprintf(text, sizeof text, "%d", price);
        characterPurchaseText->SetText(text);
    }
}

// Applies the choice to the figures and to the objects that follow the runner. It reads the stored
// character, so ButtonsManager has to run first when the view has changed.
void GameController::SelectCharacter() {
    const int n = ViewedCharacter();
    ShowEvery(character, false);
    ShowEntry(character, n, true);
    ShowEvery(gameplayChracters, false);
    // The run's figure comes from the stored choice, not from the view: with character 1 stored
    // and character 2 on view but not owned, the screen shows figure 2 while figure 1 stays the
    // one that runs.
    ShowEntry(gameplayChracters, StoredSelectedPlayer(), true);
    // Every figure hangs under the one runner, so the runner that plays is the parent of any of them.
    if (GameObject* model = Entry(gameplayChracters, n); model && model->Parent()) {
        GameObject& runnerObject = *model->Parent();
        if (Character* runner = runnerObject.GetComponent<Character>()) {
            _char = runner;
            if (PowerUpsManager* powerUps = PowerUpsManager::ins) powerUps->playerCharacter = runner;
            if (UIManager* ui = _UIManager.Get()) ui->playerCharacter = runner;
            if (WorldBendingController* bending = curveWorldController.Get(); bending && runner->headObject) {
                bending->pivotObject = runner->headObject;
            }
        }
        // Needs only the runner object, so the camera gets its target even when that object has no
        // Character component.
        if (CameraFollow* follow = mainCameraFollow.Get()) follow->Player = &runnerObject;
    }
    if (UIManager* ui = _UIManager.Get()) {
        // Picked by the character on view: n = 2 shows the entries of _character3 and hides those
        // of the other two. The length of _character1 sets how many positions are switched.
        const std::vector<Ref<GameObject>>* lists[] = {&ui->_character1, &ui->_character2, &ui->_character3};
        for (size_t i = 0; i < ui->_character1.size(); ++i) {
            for (const std::vector<Ref<GameObject>>* list : lists) ShowEntry(*list, static_cast<int>(i), false);
            ShowEntry(*lists[n], static_cast<int>(i), true);
        }
    }
}

void GameController::SelectCharacterButtons(int characterNum) {
    characterNumber = characterNum;
    ButtonsManager();
    SelectCharacter();
}

void GameController::BuyCharacter() {
    const int n = ViewedCharacter();
    const int32_t price = static_cast<size_t>(n) < characterPrice.size() ? characterPrice[n] : 0;
    // A balance equal to the price is enough: 3000 coins buy a character priced 3000 and leave 0.
    if (Coin < price) {
        Show(&UIManager::notEnoughCashPanel, true);
        // The call is made by name, so the string has to change along with the method's name.
        Invoke("DisableFewSec", kCashNoticeSeconds);
        return;
    }
    Coin -= price;
    Profile::SetInt(keys::kCoins, Coin);
    SetShown(buyButton, false);
    SetShown(selectButton, true);
    Profile::SetInt(kUnlockKeys[n], 1);
    StoreSelectedPlayer(n);
    char what[16];
    std::snprintf(what, sizeof what, "character:%d", n);
    EventLog::Emit("purchase", {{"what", what}, {"price", price}, {"balance", Coin}});
    // StoreSelectedPlayer has just stored n, so this also brings an out-of-range characterNumber
    // back to the character bought. ButtonsManager then finds it owned and redraws its slot
    // without a padlock.
    characterNumber = StoredSelectedPlayer();
    ButtonsManager();
    SelectCharacter();
    UpdateCoinsText();
}

void GameController::DisableFewSec() { Show(&UIManager::notEnoughCashPanel, false); }

void GameController::DisableCashPanel(bool isEnable) { Show(&UIManager::notEnoughCashPanel, isEnable); }

void GameController::PlayFromCharacterSelection() {
    SelectCharacter();
    // The flag is static and outlives a scene reload; it is set before HomeFunction so that it
    // already holds when that call leaves the screen.
    isPlayAgain = true;
    HomeFunction();
}

// Returns the view to the stored character, dropping one that was only looked at: with 1 stored
// and 2 on view but not owned, characterNumber goes back to 1. It must be set before
// ButtonsManager, which draws from it.
void GameController::ResetCharacterPlayerIfNotPurchased() {
    const int selected = StoredSelectedPlayer();
    ShowEntry(character, selected, true);
    ShowEntry(gameplayChracters, selected, true);
    characterNumber = selected;
    ButtonsManager();
    SelectCharacter();
}

void GameController::BackToMainMenu() {
    // Comes first, as it would otherwise hide the main menu panel shown next.
    DisableAllPanels();
    Show(&UIManager::mainMenuPanel, true);
    if (UIManager* ui = _UIManager.Get()) ui->HomeSelectedFunction();
}

}  // namespace lr
