#include "scenes/UiBuilder.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "game/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "scenes/ContentReader.h"
#include "ui/ResumeCountdown.h"
#include "ui/SettingsScript.h"
#include "ui/TextCopy.h"
#include "ui/UIManager.h"
#include "ui/UiPanel.h"

namespace lr {
namespace {

using nlohmann::json;

constexpr const char* kLayoutFile = "ui/menus.json";

// --- What a layout may name --------------------------------------------------------------------------------------

enum class ArgKind { None, Flag, Text, Object, Number };

// A control's operation: what a click calls, by the name the layout uses. One that takes a whole number runs
// through `runNumber` instead of `run`.
struct Operation {
    const char* name;
    ArgKind arg;
    void (*run)(UIManager& ui, GameController& controller, bool flag, const std::string& text, GameObject* target);
    void (*runNumber)(UIManager& ui, GameController& controller, int number) = nullptr;
};

// Every operation a button of the layout may call: the scene bindings of the run controller and the menu
// controller, and showing or hiding an object of the layout by its name.
const std::vector<Operation>& Operations() {
    using UI = UIManager;
    using GC = GameController;
    static const std::vector<Operation> table = {
        {"StartGame", ArgKind::None, [](UI&, GC& c, bool, const std::string&, GameObject*) { c.StartGame(); }},
        {"PauseGameFunction", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.PauseGameFunction(); }},
        {"ResumeGameFunction", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.ResumeGameFunction(); }},
        {"RevivePlayerOnDeath", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.RevivePlayerOnDeath(); }},
        {"WatchVideoRevive", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.WatchVideoRevive(); }},
        {"CloseRevivePanel", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.CloseRevivePanel(); }},
        {"HomeFunction", ArgKind::None, [](UI&, GC& c, bool, const std::string&, GameObject*) { c.HomeFunction(); }},
        {"PlayAgainFunction", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.PlayAgainFunction(); }},
        {"CloseGame", ArgKind::None, [](UI&, GC& c, bool, const std::string&, GameObject*) { c.CloseGame(); }},
        {"GameOverPanelAfterPickup", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.GameOverPanelAfterPickup(); }},
        {"DisableAllPanels", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.DisableAllPanels(); }},
        {"UpdateHoverBoardFunction", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.UpdateHoverBoardFunction(); }},
        {"HoverBoardFunction", ArgKind::Flag,
         [](UI&, GC& c, bool on, const std::string&, GameObject*) { c.HoverBoardFunction(on); }},
        {"HomeSelectedFunction", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.HomeSelectedFunction(); }},
        {"CharacterSelectedFunction", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.CharacterSelectedFunction(); }},
        {"UpgradeSelectedFunction", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.UpgradeSelectedFunction(); }},
        {"SettingsSelectedFunction", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.SettingsSelectedFunction(); }},
        {"ShopSelectedFunction", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.ShopSelectedFunction(); }},
        {"EnableShopPanel", ArgKind::Flag,
         [](UI& u, GC&, bool on, const std::string&, GameObject*) { u.EnableShopPanel(on); }},
        {"EnableUpgradePanel", ArgKind::Flag,
         [](UI& u, GC&, bool on, const std::string&, GameObject*) { u.EnableUpgradePanel(on); }},
        {"SettingPanel", ArgKind::Flag, [](UI& u, GC&, bool on, const std::string&, GameObject*) { u.SettingPanel(on); }},
        {"SettingPanelGamePlay", ArgKind::Flag,
         [](UI& u, GC&, bool on, const std::string&, GameObject*) { u.SettingPanelGamePlay(on); }},
        {"IsYesButton", ArgKind::Flag, [](UI& u, GC&, bool on, const std::string&, GameObject*) { u.IsYesButton(on); }},
        {"ChangeMusicStatus", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.ChangeMusicStatus(); }},
        {"ChangeSoundStatus", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.ChangeSoundStatus(); }},
        {"DisablePrivacyPanel", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.DisablePrivacyPanel(); }},
        {"SetTickAds", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.SetTickAds(); }},
        {"SetTickPersonalize", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.SetTickPersonalize(); }},
        {"OpenLinks", ArgKind::Text, [](UI& u, GC&, bool, const std::string& link, GameObject*) { u.OpenLinks(link); }},
        {"SetAgeAndOkayButton", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.SetAgeAndOkayButton(); }},
        {"DisableAppOpen", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.DisableAppOpen(); }},
        {"MysteryBoxOpenNow", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.MysteryBoxOpenNow(); }},
        {"MysteryBoxCloseFunction", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.MysteryBoxCloseFunction(); }},
        {"MysteryCloseee", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.MysteryCloseee(); }},
        {"HighScoreCloseFunction", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.HighScoreCloseFunction(); }},
        {"OpenedKeyCloseFunction", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.OpenedKeyCloseFunction(); }},
        {"WatchVideoClaim", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.WatchVideoClaim(); }},
        {"Add1000Coins", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.Add1000Coins(); }},
        {"AddRewardForClaimVideo", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.AddRewardForClaimVideo(); }},
        {"SelectCharacterButtons", ArgKind::Number, nullptr,
         [](UI&, GC& c, int number) { c.SelectCharacterButtons(number); }},
        {"BuyCharacter", ArgKind::None, [](UI&, GC& c, bool, const std::string&, GameObject*) { c.BuyCharacter(); }},
        {"DisableCashPanel", ArgKind::Flag,
         [](UI&, GC& c, bool on, const std::string&, GameObject*) { c.DisableCashPanel(on); }},
        {"PlayFromCharacterSelection", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.PlayFromCharacterSelection(); }},
        {"ResetCharacterPlayerIfNotPurchased", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.ResetCharacterPlayerIfNotPurchased(); }},
        {"BackToMainMenu", ArgKind::None,
         [](UI&, GC& c, bool, const std::string&, GameObject*) { c.BackToMainMenu(); }},
        {"Show", ArgKind::Object,
         [](UI&, GC&, bool, const std::string&, GameObject* target) {
             if (target) target->SetActive(true);
         }},
        {"Hide", ArgKind::Object,
         [](UI&, GC&, bool, const std::string&, GameObject* target) {
             if (target) target->SetActive(false);
         }},
    };
    return table;
}

int FindOperation(std::string_view name) {
    const std::vector<Operation>& table = Operations();
    for (size_t i = 0; i < table.size(); ++i) {
        if (name == table[i].name) return static_cast<int>(i);
    }
    return -1;
}

enum class BindKind { Object, Text, Button, Image, Input, Animator };

struct BindTargets {
    UIManager& ui;
    GameController& controller;
    const MenuLayout& layout;
};

// A field of the game that an object of the layout fills, by the field's name. Panels are logged as they show and
// hide (UiPanel) under that name.
struct Bind {
    const char* name;
    BindKind kind;
    bool panel;
    void (*apply)(BindTargets& t, GameObject& object);
};

template <class T>
T* Part(GameObject& object) {
    return object.GetComponent<T>();
}

// Replaces every `{token}` in the label's authored text with `value`.
void FillToken(Text& label, std::string_view token, std::string_view value) {
    const std::string key = "{" + std::string(token) + "}";
    for (size_t at = label.text.find(key); at != std::string::npos; at = label.text.find(key, at + value.size())) {
        label.text.replace(at, key.size(), value);
    }
}

const std::vector<Bind>& Binds() {
    using T = BindTargets;
    using O = GameObject;
    static const std::vector<Bind> table = {
        // The menu controller's panels.
        {"revivePanel", BindKind::Object, true, [](T& t, O& o) { t.ui.revivePanel = &o; }},
        {"deathPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.deathPanel = &o; }},
        {"pausedPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.pausedPanel = &o; }},
        {"afterPausedWaitPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.afterPausedWaitPanel = &o; }},
        {"loadingGamePanel", BindKind::Object, true, [](T& t, O& o) { t.ui.loadingGamePanel = &o; }},
        {"settingsPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.settingsPanel = &o; }},
        {"mainMenuPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.mainMenuPanel = &o; }},
        {"gamePlayPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.gamePlayPanel = &o; }},
        {"notEnoughCashPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.notEnoughCashPanel = &o; }},
        {"shopPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.shopPanel = &o; }},
        {"upgradePanel", BindKind::Object, true, [](T& t, O& o) { t.ui.upgradePanel = &o; }},
        {"notEnoughKeys", BindKind::Object, true, [](T& t, O& o) { t.ui.notEnoughKeys = &o; }},
        {"buyHoverBoardPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.buyHoverBoardPanel = &o; }},
        {"gameplaySettingPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.gameplaySettingPanel = &o; }},
        {"characterSelectionPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.characterSelectionPanel = &o; }},
        {"highScorePanel", BindKind::Object, true, [](T& t, O& o) { t.ui.highScorePanel = &o; }},
        {"openMysteryBoxPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.openMysteryBoxPanel = &o; }},
        {"openKeyPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.openKeyPanel = &o; }},
        {"quitPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.quitPanel = &o; }},
        {"ClaimFreeReward", BindKind::Object, true, [](T& t, O& o) { t.ui.ClaimFreeReward = &o; }},
        {"privacyPolicyPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.privacyPolicyPanel = &o; }},
        {"bottomPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.bottomPanel = &o; }},
        {"screenCrack", BindKind::Object, true, [](T& t, O& o) { t.ui.screenCrack = &o; }},
        // Marks, highlights and switch faces.
        {"showAdTick", BindKind::Object, false, [](T& t, O& o) { t.ui.showAdTick = &o; }},
        {"personalizeTick", BindKind::Object, false, [](T& t, O& o) { t.ui.personalizeTick = &o; }},
        {"homeSelected", BindKind::Object, false, [](T& t, O& o) { t.ui.homeSelected = &o; }},
        {"characterSelected", BindKind::Object, false, [](T& t, O& o) { t.ui.characterSelected = &o; }},
        {"upgradeSelected", BindKind::Object, false, [](T& t, O& o) { t.ui.upgradeSelected = &o; }},
        {"settingsSelected", BindKind::Object, false, [](T& t, O& o) { t.ui.settingsSelected = &o; }},
        {"shopSelected", BindKind::Object, false, [](T& t, O& o) { t.ui.shopSelected = &o; }},
        {"musicOnOffButtons[0]", BindKind::Object, false, [](T& t, O& o) { t.ui.musicOnOffButtons[0] = &o; }},
        {"musicOnOffButtons[1]", BindKind::Object, false, [](T& t, O& o) { t.ui.musicOnOffButtons[1] = &o; }},
        {"musicOnOffButtonsGamePlay[0]", BindKind::Object, false,
         [](T& t, O& o) { t.ui.musicOnOffButtonsGamePlay[0] = &o; }},
        {"musicOnOffButtonsGamePlay[1]", BindKind::Object, false,
         [](T& t, O& o) { t.ui.musicOnOffButtonsGamePlay[1] = &o; }},
        {"soundOnOffButtons[0]", BindKind::Object, false, [](T& t, O& o) { t.ui.soundOnOffButtons[0] = &o; }},
        {"soundOnOffButtons[1]", BindKind::Object, false, [](T& t, O& o) { t.ui.soundOnOffButtons[1] = &o; }},
        {"soundOnOffButtonsGamePlay[0]", BindKind::Object, false,
         [](T& t, O& o) { t.ui.soundOnOffButtonsGamePlay[0] = &o; }},
        {"soundOnOffButtonsGamePlay[1]", BindKind::Object, false,
         [](T& t, O& o) { t.ui.soundOnOffButtonsGamePlay[1] = &o; }},
        {"garageCharacters", BindKind::Object, false, [](T& t, O& o) { t.ui.garageCharacters = &o; }},
        // The tutorial's hints.
        {"rightObjectsUI", BindKind::Object, false, [](T& t, O& o) { t.ui.rightObjectsUI.emplace_back(&o); }},
        {"leftObjectsUI", BindKind::Object, false, [](T& t, O& o) { t.ui.leftObjectsUI.emplace_back(&o); }},
        {"JumpObjectsUI", BindKind::Object, false, [](T& t, O& o) { t.ui.JumpObjectsUI.emplace_back(&o); }},
        {"DownObjectsUI", BindKind::Object, false, [](T& t, O& o) { t.ui.DownObjectsUI.emplace_back(&o); }},
        {"FinishedObjectsUI", BindKind::Object, false, [](T& t, O& o) { t.ui.FinishedObjectsUI.emplace_back(&o); }},
        {"TutorialAnimation", BindKind::Animator, false,
         [](T& t, O& o) { t.ui.TutorialAnimation = Part<Animator>(o); }},
        // The menu controller's labels, controls and fields.
        {"versionNumber", BindKind::Text, false, [](T& t, O& o) { t.ui.versionNumber = Part<Text>(o); }},
        {"versionNumber1", BindKind::Text, false, [](T& t, O& o) { t.ui.versionNumber1 = Part<Text>(o); }},
        {"inputNameTxt", BindKind::Text, false, [](T& t, O& o) { t.ui.inputNameTxt.emplace_back(Part<Text>(o)); }},
        {"mysteryBoxPrizeText", BindKind::Text, false, [](T& t, O& o) { t.ui.mysteryBoxPrizeText = Part<Text>(o); }},
        {"mysteryBoxPriceText", BindKind::Text, false,
         [](T& t, O& o) { FillToken(*Part<Text>(o), "price", std::to_string(t.layout.mysteryBoxPrice)); }},
        {"okayButtonOnPrivacy", BindKind::Button, false,
         [](T& t, O& o) { t.ui.okayButtonOnPrivacy = Part<Button>(o); }},
        {"claimButton", BindKind::Button, false, [](T& t, O& o) { t.ui.claimButton = Part<Button>(o); }},
        {"mysteryBoxOpenButton", BindKind::Button, false,
         [](T& t, O& o) { t.ui.mysteryBoxOpenButton = Part<Button>(o); }},
        {"primaryControls", BindKind::Button, false,
         [](T& t, O& o) { t.ui.primaryControls.emplace_back(Part<Button>(o)); }},
        {"pauseControl", BindKind::Button, false, [](T& t, O& o) { t.ui.pauseControl = Part<Button>(o); }},
        {"mysteryBoxImage", BindKind::Image, false, [](T& t, O& o) { t.ui.mysteryBoxImage = Part<Image>(o); }},
        {"nameTxtField", BindKind::Input, false, [](T& t, O& o) { t.ui.nameTxtField = Part<InputField>(o); }},
        {"ageTxtField", BindKind::Input, false, [](T& t, O& o) { t.ui.ageTxtField = Part<InputField>(o); }},
        {"mysteryBoxAnimator", BindKind::Animator, false,
         [](T& t, O& o) { t.ui.mysteryBoxAnimator = Part<Animator>(o); }},
        {"openKeyAnimator", BindKind::Animator, false, [](T& t, O& o) { t.ui.openKeyAnimator = Part<Animator>(o); }},
        // The run controller's labels and controls.
        {"CoinText", BindKind::Text, false, [](T& t, O& o) { t.controller.CoinText.emplace_back(Part<Text>(o)); }},
        {"keyTexts", BindKind::Text, false, [](T& t, O& o) { t.controller.keyTexts.emplace_back(Part<Text>(o)); }},
        {"hoverBoardText", BindKind::Text, false,
         [](T& t, O& o) { t.controller.hoverBoardText.emplace_back(Part<Text>(o)); }},
        {"scoreText", BindKind::Text, false, [](T& t, O& o) { t.controller.scoreText = Part<Text>(o); }},
        {"coinsTextGameplay", BindKind::Text, false,
         [](T& t, O& o) { t.controller.coinsTextGameplay = Part<Text>(o); }},
        {"highScoreText", BindKind::Text, false, [](T& t, O& o) { t.controller.highScoreText = Part<Text>(o); }},
        {"endScore", BindKind::Text, false, [](T& t, O& o) { t.controller.endScore = Part<Text>(o); }},
        {"scoreRemainingFromHighScoreTxt", BindKind::Text, false,
         [](T& t, O& o) { t.controller.scoreRemainingFromHighScoreTxt = Part<Text>(o); }},
        {"multipleText", BindKind::Text, false,
         [](T& t, O& o) { FillToken(*Part<Text>(o), "multiple", std::to_string(t.controller.multiple)); }},
        {"watchAdButtonRevive", BindKind::Button, false,
         [](T& t, O& o) { t.controller.watchAdButtonRevive = Part<Button>(o); }},
        {"ReviveCloseButton", BindKind::Button, false,
         [](T& t, O& o) { t.controller.ReviveCloseButton = Part<Button>(o); }},
        {"RunButtonRevive", BindKind::Button, false,
         [](T& t, O& o) { t.controller.RunButtonRevive = Part<Button>(o); }},
        {"timerImageReset", BindKind::Image, false, [](T& t, O& o) { t.controller.timerImageReset = Part<Image>(o); }},
        // The character screen.
        {"characterPurchaseText", BindKind::Text, false,
         [](T& t, O& o) { t.controller.characterPurchaseText = Part<Text>(o); }},
        {"characterName", BindKind::Text, false, [](T& t, O& o) { t.controller.characterName = Part<Text>(o); }},
        {"buyButton", BindKind::Object, false, [](T& t, O& o) { t.controller.buyButton = &o; }},
        {"selectButton", BindKind::Object, false, [](T& t, O& o) { t.controller.selectButton = &o; }},
        {"tickImages", BindKind::Object, false, [](T& t, O& o) { t.controller.tickImages.emplace_back(&o); }},
        {"hero1NormalImage", BindKind::Object, false, [](T& t, O& o) { t.controller.hero1NormalImage = &o; }},
        {"hero1GrayImage", BindKind::Object, false, [](T& t, O& o) { t.controller.hero1GrayImage = &o; }},
        {"unLockedCharacterButtons[0]", BindKind::Object, false,
         [](T& t, O& o) { t.controller.unLockedCharacterButtons[0] = &o; }},
        {"unLockedCharacterButtons[1]", BindKind::Object, false,
         [](T& t, O& o) { t.controller.unLockedCharacterButtons[1] = &o; }},
        {"unLockedCharacterButtons[2]", BindKind::Object, false,
         [](T& t, O& o) { t.controller.unLockedCharacterButtons[2] = &o; }},
        {"lockedCharacterButtons[0]", BindKind::Object, false,
         [](T& t, O& o) { t.controller.lockedCharacterButtons[0] = &o; }},
        {"lockedCharacterButtons[1]", BindKind::Object, false,
         [](T& t, O& o) { t.controller.lockedCharacterButtons[1] = &o; }},
        {"lockedImages[0]", BindKind::Object, false, [](T& t, O& o) { t.controller.lockedImages[0] = &o; }},
        {"lockedImages[1]", BindKind::Object, false, [](T& t, O& o) { t.controller.lockedImages[1] = &o; }},
        {"character", BindKind::Object, false, [](T& t, O& o) { t.controller.character.emplace_back(&o); }},
        {"_character1", BindKind::Object, false, [](T& t, O& o) { t.ui._character1.emplace_back(&o); }},
        {"_character2", BindKind::Object, false, [](T& t, O& o) { t.ui._character2.emplace_back(&o); }},
        {"_character3", BindKind::Object, false, [](T& t, O& o) { t.ui._character3.emplace_back(&o); }},
    };
    return table;
}

int FindBind(std::string_view name) {
    const std::vector<Bind>& table = Binds();
    for (size_t i = 0; i < table.size(); ++i) {
        if (name == table[i].name) return static_cast<int>(i);
    }
    return -1;
}

// --- Reading ------------------------------------------------------------------------------------------------------

// A problem at an entry; the reader turns it into the one message of the file.
struct LayoutError : std::runtime_error {
    std::string entry;
    LayoutError(std::string at, const std::string& problem) : std::runtime_error(problem), entry(std::move(at)) {}
};

std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

void OnlyKeys(const json& object, const std::string& path, std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) throw LayoutError(path, "expected an object");
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (std::string_view name : allowed) known = known || key == name;
        if (!known) throw LayoutError(path, "unknown key \"" + key + "\"");
    }
}

float Number(const json& value, const std::string& path) {
    if (!value.is_number()) throw LayoutError(path, "expected a number");
    return value.get<float>();
}

int Whole(const json& value, const std::string& path) {
    if (!value.is_number_integer()) throw LayoutError(path, "expected a whole number");
    return value.get<int>();
}

bool Flag(const json& value, const std::string& path) {
    if (!value.is_boolean()) throw LayoutError(path, "expected true or false");
    return value.get<bool>();
}

std::string String(const json& value, const std::string& path) {
    if (!value.is_string()) throw LayoutError(path, "expected a string");
    return value.get<std::string>();
}

glm::vec3 Vec3(const json& value, const std::string& path) {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number()) {
        throw LayoutError(path, "expected three numbers [x, y, z]");
    }
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

glm::vec2 Vec2(const json& value, const std::string& path) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        throw LayoutError(path, "expected two numbers [x, y]");
    }
    return {value[0].get<float>(), value[1].get<float>()};
}

// "#RRGGBB" or "#RRGGBBAA".
glm::vec4 Color(const json& value, const std::string& path) {
    const std::string text = String(value, path);
    const std::string_view hex = text.size() > 1 && text[0] == '#' ? std::string_view(text).substr(1) : "";
    unsigned bits = 0;
    const auto [end, err] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    if ((hex.size() != 6 && hex.size() != 8) || err != std::errc() || end != hex.data() + hex.size()) {
        throw LayoutError(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", not \"" + text + "\"");
    }
    if (hex.size() == 6) bits = (bits << 8) | 0xFFu;
    return glm::vec4(static_cast<float>((bits >> 24) & 0xFF), static_cast<float>((bits >> 16) & 0xFF),
                     static_cast<float>((bits >> 8) & 0xFF), static_cast<float>(bits & 0xFF)) /
           255.0f;
}

class LayoutReader {
public:
    explicit LayoutReader(const json& stylesJson) {
        if (stylesJson.is_null()) return;
        OnlyObjects(stylesJson, "styles");
        styles = stylesJson;
    }

    UiNodeDef Node(const json& raw, const std::string& path, std::set<std::string>& names) {
        const json node = Resolve(raw, path, 0);
        OnlyKeys(node, path,
                 {"name", "active", "rect", "image", "text", "button", "input", "settingsScript", "animator", "stage",
                  "countdown", "copies", "bind", "children"});
        UiNodeDef def;
        if (!node.contains("name")) throw LayoutError(path, "every object needs a \"name\"");
        def.name = String(node["name"], Join(path, "name"));
        if (def.name.empty()) throw LayoutError(Join(path, "name"), "must not be empty");
        def.entry = path + " (" + def.name + ")";
        if (!names.insert(def.name).second) throw LayoutError(def.entry, "another object has this name");
        if (node.contains("active")) def.active = Flag(node["active"], Join(def.entry, "active"));
        if (node.contains("rect")) def.rect = Rect(node["rect"], Join(def.entry, "rect"));
        if (node.contains("image")) def.image = ImageDef(node["image"], Join(def.entry, "image"));
        if (node.contains("text")) def.text = TextDef(node["text"], Join(def.entry, "text"));
        if (node.contains("button")) def.button = ButtonDef(node["button"], Join(def.entry, "button"));
        if (node.contains("input")) def.input = InputDef(node["input"], Join(def.entry, "input"));
        if (node.contains("settingsScript")) {
            const std::string at = Join(def.entry, "settingsScript");
            if (!def.input) throw LayoutError(at, "cleans a text field: needs an \"input\" on its object");
            def.settingsScript = SettingsScriptDef(node["settingsScript"], at);
        }
        if (node.contains("animator")) {
            const std::string at = Join(def.entry, "animator");
            std::string error;
            def.animator = AnimatorController::Load((AssetFolder() / String(node["animator"], at)).string(), error);
            if (!def.animator) throw LayoutError(at, error);
        }
        if (node.contains("stage")) def.stage = StageDef(node["stage"], Join(def.entry, "stage"));
        if (node.contains("countdown")) {
            def.countdown = Flag(node["countdown"], Join(def.entry, "countdown"));
            if (def.countdown && !def.text) throw LayoutError(Join(def.entry, "countdown"), "needs a \"text\"");
        }
        if (node.contains("copies")) {
            const std::string at = Join(def.entry, "copies");
            def.copies = String(node["copies"], at);
            if (!def.text) throw LayoutError(at, "needs a \"text\"");
            labelSources.emplace_back(at, def.copies);
        }
        if (node.contains("bind")) Binding(node["bind"], Join(def.entry, "bind"), def);
        if (node.contains("children")) {
            const json& children = node["children"];
            const std::string at = Join(def.entry, "children");
            if (!children.is_array()) throw LayoutError(at, "expected a list of objects");
            for (size_t i = 0; i < children.size(); ++i) {
                def.children.push_back(Node(children[i], at + "[" + std::to_string(i) + "]", names));
            }
        }
        return def;
    }

    // Actions that show or hide an object name it; they are checked once every name is known.
    std::vector<std::pair<std::string, std::string>> objectArguments;  // entry, name
    // Labels that copy another object's label name it; checked the same way.
    std::vector<std::pair<std::string, std::string>> labelSources;  // entry, name

private:
    static void OnlyObjects(const json& value, const std::string& path) {
        if (!value.is_object()) throw LayoutError(path, "expected an object of named styles");
        for (const auto& [key, style] : value.items()) {
            if (!style.is_object()) throw LayoutError(Join(path, key), "a style is an object");
        }
    }

    // A node with its style applied: the style's entries, with the node's own over them (objects merge key by key).
    json Resolve(const json& raw, const std::string& path, int depth) {
        if (!raw.is_object()) throw LayoutError(path, "expected an object");
        if (!raw.contains("style")) return raw;
        const std::string at = Join(path, "style");
        const std::string name = String(raw["style"], at);
        if (!styles.contains(name)) throw LayoutError(at, "no style is called \"" + name + "\"");
        if (depth > 8) throw LayoutError(at, "styles refer to each other in a loop");
        json merged = Resolve(styles[name], "styles." + name, depth + 1);
        json own = raw;
        own.erase("style");
        merged.merge_patch(own);
        merged.erase("style");
        return merged;
    }

    static UiRectDef Rect(const json& rect, const std::string& path) {
        OnlyKeys(rect, path, {"stretch", "anchor", "anchorMin", "anchorMax", "pivot", "pos", "size"});
        UiRectDef def;
        if (rect.contains("stretch")) {
            if (rect.contains("anchor")) throw LayoutError(path, "\"stretch\" and \"anchor\" do not go together");
            const float inset = Number(rect["stretch"], Join(path, "stretch"));
            def.size = glm::vec2(-2.0f * inset);
        }
        if (rect.contains("anchor")) {
            // A point anchor: the rectangle sits at that point of its parent, pivoting there too unless told.
            def.anchorMin = def.anchorMax = def.pivot = Vec2(rect["anchor"], Join(path, "anchor"));
        }
        if (rect.contains("anchorMin")) def.anchorMin = Vec2(rect["anchorMin"], Join(path, "anchorMin"));
        if (rect.contains("anchorMax")) def.anchorMax = Vec2(rect["anchorMax"], Join(path, "anchorMax"));
        if (rect.contains("pivot")) def.pivot = Vec2(rect["pivot"], Join(path, "pivot"));
        if (rect.contains("pos")) def.position = Vec2(rect["pos"], Join(path, "pos"));
        if (rect.contains("size")) def.size = Vec2(rect["size"], Join(path, "size"));
        return def;
    }

    static UiImageDef ImageDef(const json& image, const std::string& path) {
        OnlyKeys(image, path, {"color", "icon", "radius", "fill", "amount", "blocksClicks"});
        UiImageDef def;
        if (image.contains("color")) def.color = Color(image["color"], Join(path, "color"));
        if (image.contains("icon")) def.icon = String(image["icon"], Join(path, "icon"));
        if (image.contains("radius")) def.cornerRadius = Number(image["radius"], Join(path, "radius"));
        if (image.contains("fill")) {
            const std::string method = String(image["fill"], Join(path, "fill"));
            if (method == "horizontal") {
                def.fillMethod = FillMethod::Horizontal;
            } else if (method == "radial") {
                def.fillMethod = FillMethod::Radial;
            } else {
                throw LayoutError(Join(path, "fill"), "expected \"horizontal\" or \"radial\"");
            }
        }
        if (image.contains("amount")) {
            def.fillAmount = Number(image["amount"], Join(path, "amount"));
            if (def.fillAmount < 0.0f || def.fillAmount > 1.0f) throw LayoutError(Join(path, "amount"), "must be 0..1");
        }
        if (image.contains("blocksClicks")) def.blocksClicks = Flag(image["blocksClicks"], Join(path, "blocksClicks"));
        return def;
    }

    static UiTextDef TextDef(const json& text, const std::string& path) {
        OnlyKeys(text, path, {"value", "size", "color", "align", "rich"});
        UiTextDef def;
        if (text.contains("value")) def.text = String(text["value"], Join(path, "value"));
        if (text.contains("size")) {
            def.size = Number(text["size"], Join(path, "size"));
            if (def.size <= 0.0f) throw LayoutError(Join(path, "size"), "must be above 0");
        }
        if (text.contains("color")) def.color = glm::vec3(Color(text["color"], Join(path, "color")));
        if (text.contains("align")) {
            const std::string align = String(text["align"], Join(path, "align"));
            if (align == "left") {
                def.align = TextAlign::Left;
            } else if (align == "center") {
                def.align = TextAlign::Center;
            } else if (align == "right") {
                def.align = TextAlign::Right;
            } else {
                throw LayoutError(Join(path, "align"), "expected \"left\", \"center\" or \"right\"");
            }
        }
        if (text.contains("rich")) def.richText = Flag(text["rich"], Join(path, "rich"));
        return def;
    }

    UiButtonDef ButtonDef(const json& button, const std::string& path) {
        OnlyKeys(button, path, {"onClick", "interactable"});
        UiButtonDef def;
        if (button.contains("interactable"))
            def.interactable = Flag(button["interactable"], Join(path, "interactable"));
        if (button.contains("onClick")) {
            const json& list = button["onClick"];
            const std::string at = Join(path, "onClick");
            if (!list.is_array()) throw LayoutError(at, "expected a list of operations");
            for (size_t i = 0; i < list.size(); ++i) {
                def.onClick.push_back(Action(list[i], at + "[" + std::to_string(i) + "]"));
            }
        }
        return def;
    }

    UiActionDef Action(const json& action, const std::string& path) {
        UiActionDef def;
        std::string name;
        const json* arg = nullptr;
        if (action.is_string()) {
            name = action.get<std::string>();
        } else {
            OnlyKeys(action, path, {"call", "arg"});
            if (!action.contains("call")) throw LayoutError(path, "needs \"call\", the operation's name");
            name = String(action["call"], Join(path, "call"));
            if (action.contains("arg")) arg = &action["arg"];
        }
        def.operation = FindOperation(name);
        if (def.operation < 0) throw LayoutError(path, "no operation is called \"" + name + "\"");
        const Operation& op = Operations()[static_cast<size_t>(def.operation)];
        const std::string argPath = Join(path, "arg");
        switch (op.arg) {
            case ArgKind::None:
                if (arg) throw LayoutError(argPath, name + " takes no argument");
                break;
            case ArgKind::Flag:
                if (!arg) throw LayoutError(path, name + " needs \"arg\": true or false");
                def.flag = Flag(*arg, argPath);
                break;
            case ArgKind::Number:
                if (!arg) throw LayoutError(path, name + " needs \"arg\": a whole number");
                def.number = Whole(*arg, argPath);
                if (def.number < 0) throw LayoutError(argPath, "must not be negative");
                break;
            case ArgKind::Text:
            case ArgKind::Object:
                if (!arg) throw LayoutError(path, name + " needs \"arg\": a string");
                def.text = String(*arg, argPath);
                if (op.arg == ArgKind::Object) objectArguments.emplace_back(argPath, def.text);
                break;
        }
        return def;
    }

    static UiInputDef InputDef(const json& input, const std::string& path) {
        OnlyKeys(input, path, {"placeholder", "limit"});
        UiInputDef def;
        if (input.contains("placeholder")) def.placeholder = String(input["placeholder"], Join(path, "placeholder"));
        if (input.contains("limit")) {
            def.characterLimit = Whole(input["limit"], Join(path, "limit"));
            if (def.characterLimit < 0) throw LayoutError(Join(path, "limit"), "must not be negative");
        }
        return def;
    }

    static UiSettingsScriptDef SettingsScriptDef(const json& script, const std::string& path) {
        OnlyKeys(script, path, {"isName", "isAge", "maxNameLength", "maxAgeLength"});
        UiSettingsScriptDef def;
        if (script.contains("isName")) def.isName = Flag(script["isName"], Join(path, "isName"));
        if (script.contains("isAge")) def.isAge = Flag(script["isAge"], Join(path, "isAge"));
        if (!def.isName && !def.isAge) throw LayoutError(path, "needs \"isName\" or \"isAge\" true");
        for (const auto& [key, field] :
             {std::pair{"maxNameLength", &def.maxNameLength}, std::pair{"maxAgeLength", &def.maxAgeLength}}) {
            if (!script.contains(key)) continue;
            *field = Whole(script[key], Join(path, key));
            if (*field < 1 || *field > 64) throw LayoutError(Join(path, key), "must be 1..64 characters");
        }
        return def;
    }

    static UiStageDef StageDef(const json& stage, const std::string& path) {
        OnlyKeys(stage, path, {"eye", "lookAt", "fieldOfView", "farClip", "figures"});
        UiStageDef def;
        if (stage.contains("eye")) def.eye = Vec3(stage["eye"], Join(path, "eye"));
        if (stage.contains("lookAt")) def.lookAt = Vec3(stage["lookAt"], Join(path, "lookAt"));
        if (glm::length(def.lookAt - def.eye) < 1e-3f) throw LayoutError(path, "the eye must not stand where it looks");
        if (stage.contains("fieldOfView")) {
            def.fieldOfView = Number(stage["fieldOfView"], Join(path, "fieldOfView"));
            if (def.fieldOfView < 1.0f || def.fieldOfView > 170.0f)
                throw LayoutError(Join(path, "fieldOfView"), "must be 1..170 degrees");
        }
        if (stage.contains("farClip")) {
            def.farClip = Number(stage["farClip"], Join(path, "farClip"));
            if (def.farClip <= 1.0f) throw LayoutError(Join(path, "farClip"), "must be above 1");
        }
        if (stage.contains("figures")) {
            const json& figures = stage["figures"];
            const std::string at = Join(path, "figures");
            if (!figures.is_array()) throw LayoutError(at, "expected a list of figures");
            for (size_t i = 0; i < figures.size(); ++i) {
                def.figures.push_back(FigureDef(figures[i], at + "[" + std::to_string(i) + "]"));
            }
        }
        return def;
    }

    static UiFigureDef FigureDef(const json& figure, const std::string& path) {
        OnlyKeys(figure, path, {"character", "turn", "at", "bind"});
        UiFigureDef def;
        if (!figure.contains("character")) throw LayoutError(path, "needs \"character\", a number of the roster");
        def.character = Whole(figure["character"], Join(path, "character"));
        if (def.character < 0 || def.character >= GameController::kCharacterCount) {
            throw LayoutError(Join(path, "character"),
                              "must be 0.." + std::to_string(GameController::kCharacterCount - 1));
        }
        if (figure.contains("turn")) def.turn = Number(figure["turn"], Join(path, "turn"));
        if (figure.contains("at")) def.at = Vec3(figure["at"], Join(path, "at"));
        if (figure.contains("bind")) {
            UiNodeDef holder;
            Binding(figure["bind"], Join(path, "bind"), holder);
            for (int index : holder.binds) {
                if (Binds()[static_cast<size_t>(index)].kind != BindKind::Object) {
                    throw LayoutError(Join(path, "bind"), "a figure fills only fields of scene objects");
                }
            }
            def.binds = std::move(holder.binds);
        }
        return def;
    }

    static void Binding(const json& value, const std::string& path, UiNodeDef& def) {
        std::vector<std::pair<std::string, std::string>> names;  // entry, name
        if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i) {
                const std::string at = path + "[" + std::to_string(i) + "]";
                names.emplace_back(at, String(value[i], at));
            }
        } else {
            names.emplace_back(path, String(value, path));
        }
        for (const auto& [at, name] : names) {
            const int index = FindBind(name);
            if (index < 0) throw LayoutError(at, "no field is called \"" + name + "\"");
            const Bind& bind = Binds()[static_cast<size_t>(index)];
            const bool has =
                bind.kind == BindKind::Object || (bind.kind == BindKind::Text && def.text) ||
                (bind.kind == BindKind::Button && def.button) || (bind.kind == BindKind::Image && def.image) ||
                (bind.kind == BindKind::Input && def.input) || (bind.kind == BindKind::Animator && def.animator);
            if (!has) {
                static constexpr const char* kNeeds[] = {"",          "\"text\"",  "\"button\"",
                                                         "\"image\"", "\"input\"", "\"animator\""};
                throw LayoutError(at, name + " needs a " + kNeeds[static_cast<int>(bind.kind)] + " on its object");
            }
            def.binds.push_back(index);
        }
    }

    json styles = json::object();
};

MysteryBoxPrize Prize(const json& value, const std::string& path) {
    OnlyKeys(value, path, {"coins", "keys", "hoverboards", "weight"});
    MysteryBoxPrize prize;
    if (value.contains("coins")) prize.coins = Whole(value["coins"], Join(path, "coins"));
    if (value.contains("keys")) prize.keys = Whole(value["keys"], Join(path, "keys"));
    if (value.contains("hoverboards")) prize.hoverboards = Whole(value["hoverboards"], Join(path, "hoverboards"));
    if (value.contains("weight")) prize.weight = Whole(value["weight"], Join(path, "weight"));
    if (prize.coins < 0 || prize.keys < 0 || prize.hoverboards < 0)
        throw LayoutError(path, "amounts must not be negative");
    if (prize.coins + prize.keys + prize.hoverboards == 0) throw LayoutError(path, "a prize must give something");
    if (prize.weight <= 0) throw LayoutError(Join(path, "weight"), "must be above 0");
    return prize;
}

std::shared_ptr<MenuLayout> ReadLayout(const json& root) {
    OnlyKeys(root, "", {"referenceSize", "scale", "styles", "mysteryBox", "canvases"});
    auto layout = std::make_shared<MenuLayout>();
    if (root.contains("referenceSize")) {
        layout->referenceSize = Vec2(root["referenceSize"], "referenceSize");
        if (layout->referenceSize.x <= 0.0f || layout->referenceSize.y <= 0.0f) {
            throw LayoutError("referenceSize", "must be above 0");
        }
    }
    if (root.contains("scale")) {
        const std::string mode = String(root["scale"], "scale");
        if (mode == "fit") {
            layout->scaleMode = CanvasScale::Fit;
        } else if (mode == "blend") {
            layout->scaleMode = CanvasScale::Blend;
        } else {
            throw LayoutError("scale", "expected \"fit\" or \"blend\"");
        }
    }
    if (root.contains("mysteryBox")) {
        const json& box = root["mysteryBox"];
        OnlyKeys(box, "mysteryBox", {"price", "prizes"});
        if (box.contains("price")) {
            layout->mysteryBoxPrice = Whole(box["price"], "mysteryBox.price");
            if (layout->mysteryBoxPrice < 0) throw LayoutError("mysteryBox.price", "must not be negative");
        }
        if (box.contains("prizes")) {
            if (!box["prizes"].is_array()) throw LayoutError("mysteryBox.prizes", "expected a list of prizes");
            for (size_t i = 0; i < box["prizes"].size(); ++i) {
                layout->mysteryBoxPrizes.push_back(
                    Prize(box["prizes"][i], "mysteryBox.prizes[" + std::to_string(i) + "]"));
            }
        }
    }
    LayoutReader reader(root.contains("styles") ? root["styles"] : json());
    std::set<std::string> names;
    if (!root.contains("canvases") || !root["canvases"].is_array() || root["canvases"].empty()) {
        throw LayoutError("canvases", "expected a list of at least one canvas");
    }
    const json& canvases = root["canvases"];
    for (size_t c = 0; c < canvases.size(); ++c) {
        const std::string path = "canvases[" + std::to_string(c) + "]";
        const json& canvas = canvases[c];
        OnlyKeys(canvas, path, {"name", "order", "children"});
        UiCanvasDef def;
        if (!canvas.contains("name")) throw LayoutError(path, "every canvas needs a \"name\"");
        def.name = String(canvas["name"], Join(path, "name"));
        if (!names.insert(def.name).second) throw LayoutError(path, "another object has the name \"" + def.name + "\"");
        if (canvas.contains("order")) def.order = Whole(canvas["order"], Join(path, "order"));
        if (canvas.contains("children")) {
            const json& children = canvas["children"];
            if (!children.is_array()) throw LayoutError(Join(path, "children"), "expected a list of objects");
            for (size_t i = 0; i < children.size(); ++i) {
                def.children.push_back(reader.Node(children[i], path + ".children[" + std::to_string(i) + "]", names));
            }
        }
        layout->canvases.push_back(std::move(def));
    }
    for (const auto& [entry, name] : reader.objectArguments) {
        if (!names.count(name)) throw LayoutError(entry, "no object is called \"" + name + "\"");
    }
    for (const auto& [entry, name] : reader.labelSources) {
        if (!names.count(name)) throw LayoutError(entry, "no object is called \"" + name + "\"");
    }
    return layout;
}

// --- Building -----------------------------------------------------------------------------------------------------

struct Builder {
    Engine& engine;
    const MenuLayout& layout;
    BindTargets targets;
    const MenuStaging& staging;
    int stages = 0;
    std::unordered_map<std::string, GameObject*> objects;
    std::vector<std::pair<Button*, const UiButtonDef*>> buttons;
    std::vector<std::pair<GameObject*, std::string>> copies;  // label, the object it copies

    // A copying label follows its source once every object is built.
    void WireCopies() {
        for (auto& [object, sourceName] : copies) {
            auto* copy = object->AddComponent<TextCopy>();
            copy->target = object->GetComponent<Text>();
            copy->source = objects.at(sourceName)->GetComponent<Text>();
        }
    }

    GameObject* Build(const UiNodeDef& def, GameObject* parent) {
        GameObject* object = engine.CreateObject(def.name, parent);
        objects[def.name] = object;
        auto* rect = object->AddComponent<UiRect>();
        rect->anchorMin = def.rect.anchorMin;
        rect->anchorMax = def.rect.anchorMax;
        rect->pivot = def.rect.pivot;
        rect->position = def.rect.position;
        rect->size = def.rect.size;
        if (def.image) {
            auto* image = object->AddComponent<Image>();
            image->color = def.image->color;
            image->icon = def.image->icon;
            image->cornerRadius = def.image->cornerRadius;
            image->fillMethod = def.image->fillMethod;
            image->fillAmount = def.image->fillAmount;
            image->blocksClicks = def.image->blocksClicks;
        }
        if (def.text) {
            auto* text = object->AddComponent<Text>();
            text->text = def.text->text;
            text->fontSize = def.text->size;
            text->color = def.text->color;
            text->align = def.text->align;
            text->richText = def.text->richText;
        }
        if (def.button) {
            auto* button = object->AddComponent<Button>();
            button->interactable = def.button->interactable;
            buttons.emplace_back(button, &*def.button);
        }
        if (def.input) {
            auto* field = object->AddComponent<InputField>();
            field->placeholder = def.input->placeholder;
            field->characterLimit = def.input->characterLimit;
            if (def.settingsScript) {
                auto* script = object->AddComponent<SettingsScript>();
                script->inputField = field;
                script->isName = def.settingsScript->isName;
                script->isAge = def.settingsScript->isAge;
                script->maxNameLength = def.settingsScript->maxNameLength;
                script->maxAgeLength = def.settingsScript->maxAgeLength;
            }
        }
        if (def.animator) object->AddComponent<Animator>()->SetController(def.animator);
        if (def.stage) BuildStage(*def.stage, *object);
        if (def.countdown) {
            auto* countdown = object->AddComponent<ResumeCountdown>();
            countdown->label = object->GetComponent<Text>();
            countdown->seconds = targets.controller.waitSeconds.seconds;
        }
        if (!def.copies.empty()) copies.emplace_back(object, def.copies);
        for (int index : def.binds) {
            const Bind& bind = Binds()[static_cast<size_t>(index)];
            bind.apply(targets, *object);
            if (bind.panel) object->AddComponent<UiPanel>()->panelName = bind.name;
        }
        for (const UiNodeDef& child : def.children) Build(child, object);
        object->SetActive(def.active);
        return object;
    }

    // A stage of its own, far from the track and from every other stage, under the view's object (so it shows, hides
    // and goes with it), seen through the view alone.
    void BuildStage(const UiStageDef& def, GameObject& viewObject) {
        constexpr float kStageSpacing = 100.0f;
        constexpr float kStagesFrom = -2000.0f;  // far to the side of the track, out of every camera's reach
        GameObject* stage = engine.CreateObject(viewObject.name + "Stage", &viewObject);
        stage->transform.SetLocalPosition({kStagesFrom - kStageSpacing * static_cast<float>(stages++), 0.0f, 0.0f});
        GameObject* eye = engine.CreateObject(viewObject.name + "Eye", stage);
        eye->transform.SetLocalPosition(def.eye);
        const glm::vec3 forward = glm::normalize(def.lookAt - def.eye);
        eye->transform.SetLocalEulerDegrees(
            {glm::degrees(std::asin(-forward.y)), glm::degrees(std::atan2(forward.x, forward.z)), 0.0f});
        auto* view = viewObject.AddComponent<StageView>();
        view->eye = eye;
        view->fieldOfView = def.fieldOfView;
        view->farClip = def.farClip;
        view->layerMask = 1u << staging.layer;
        int index = 0;
        for (const UiFigureDef& figureDef : def.figures) {
            GameObject* figure = engine.CreateObject(viewObject.name + "Figure" + std::to_string(index++), stage);
            figure->transform.SetLocalPosition(figureDef.at);
            figure->transform.SetLocalEulerDegrees({0.0f, figureDef.turn, 0.0f});
            if (staging.dressFigure) staging.dressFigure(*figure, figureDef.character);
            for (int bindIndex : figureDef.binds) Binds()[static_cast<size_t>(bindIndex)].apply(targets, *figure);
        }
        SetLayer(*stage, staging.layer);
    }

    static void SetLayer(GameObject& object, int layer) {
        object.layer = layer;
        for (GameObject* child : object.Children()) SetLayer(*child, layer);
    }

    // Clicks call the layout's operations on the live controllers; a controller that is gone skips the click.
    void WireButtons() {
        Ref<UIManager> ui(&targets.ui);
        Ref<GameController> controller(&targets.controller);
        for (auto& [button, def] : buttons) {
            struct Call {
                int operation;
                bool flag;
                int number;
                std::string text;
                Ref<GameObject> target;
            };
            std::vector<Call> calls;
            for (const UiActionDef& action : def->onClick) {
                const Operation& op = Operations()[static_cast<size_t>(action.operation)];
                Ref<GameObject> target;
                if (op.arg == ArgKind::Object) target = objects.at(action.text);
                calls.push_back({action.operation, action.flag, action.number, action.text, target});
            }
            button->onClick = [ui, controller, calls = std::move(calls)] {
                UIManager* menus = ui.Get();
                GameController* run = controller.Get();
                if (!menus || !run) return;
                for (const Call& call : calls) {
                    const Operation& op = Operations()[static_cast<size_t>(call.operation)];
                    if (op.runNumber) {
                        op.runNumber(*menus, *run, call.number);
                    } else {
                        op.run(*menus, *run, call.flag, call.text, call.target.Get());
                    }
                }
            };
        }
    }
};

}  // namespace

std::shared_ptr<const MenuLayout> ParseMenuLayout(const std::string& text, const std::string& source,
                                                  std::string& error) {
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = source + ": not valid JSON";
        return nullptr;
    }
    try {
        return ReadLayout(root);
    } catch (const LayoutError& problem) {
        error = source + ": " + (problem.entry.empty() ? "" : problem.entry + ": ") + problem.what();
        return nullptr;
    }
}

std::shared_ptr<const MenuLayout> LoadMenuLayout(std::string& error) {
    const std::filesystem::path file = AssetFolder() / kLayoutFile;
    std::ifstream in(file);
    if (!in) {
        error = std::string(kLayoutFile) + ": cannot open " + file.string();
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMenuLayout(text.str(), kLayoutFile, error);
}

UIManager& BuildMenus(Engine& engine, const MenuLayout& layout, GameController& controller, Camera& mainCamera,
                      const MenuStaging& staging) {
    auto* ui = engine.CreateObject("UIManager")->AddComponent<UIManager>();
    ui->gameController = &controller;
    ui->playerCharacter = controller._char;
    ui->mainCameraa = &mainCamera;
    ui->mysteryBoxPrice = layout.mysteryBoxPrice;
    ui->mysteryBoxPrizes = layout.mysteryBoxPrizes;
    controller._UIManager = ui;

    Builder builder{engine, layout, BindTargets{*ui, controller, layout}, staging, 0, {}, {}, {}};
    for (const UiCanvasDef& canvasDef : layout.canvases) {
        GameObject* root = engine.CreateObject(canvasDef.name);
        auto* canvas = root->AddComponent<Canvas>();
        canvas->referenceSize = layout.referenceSize;
        canvas->scaleMode = layout.scaleMode;
        canvas->order = canvasDef.order;
        for (const UiNodeDef& node : canvasDef.children) builder.Build(node, root);
    }
    builder.WireButtons();
    builder.WireCopies();
    return *ui;
}

}  // namespace lr
