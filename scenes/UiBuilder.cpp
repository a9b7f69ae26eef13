/*
 * Turns the JSON menu layout into live menu objects in two stages. Reading walks the JSON through
 * a ContentReader and yields a MenuLayout of plain definitions, or null once the reader has noted
 * a failure. Names of operations and game fields are looked up in two static tables while reading,
 * and the definitions keep the row's index, so a wrong name is reported before anything is built.
 * Building then creates the objects depth first, adds their parts and lets each bind store the
 * object in the menu controller, run controller or power-up manager. References from one object to
 * another wait until the whole tree is known: names are checked after the last canvas is read, and
 * clicks and copied labels are wired after the last object is built.
 */
#include "scenes/UiBuilder.h"

#include <charconv>
#include <cmath>
#include <set>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "art/Art.h"
#include "game/GameController.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/gui/UiIcons.h"
#include "platform/render/Camera.h"
#include "scenes/Assets.h"
#include "ui/ResumeCountdown.h"
#include "ui/SettingsScript.h"
#include "ui/TextCopy.h"
#include "ui/UIManager.h"
#include "ui/UiPanel.h"

namespace lr {
namespace {

using nlohmann::json;

// Relative to AssetFolder(). The same string goes to the reader as the source's name when the
// layout is loaded from disk.
constexpr const char* kLayoutFile = "ui/menus.json";

// --- What a layout may name --------------------------------------------------------------------------------------

enum class ArgKind { None, Flag, Text, Object, KeySlot, Number };

// The keys panel's slots by the names the layout gives them: each action's first and second key.
constexpr const char* kKeySlotNames[] = {"left", "left2", "right", "right2", "jump",       "jump2",
                                         "roll", "roll2", "pause", "pause2", "hoverboard", "hoverboard2"};
// Only the count is checked here. The order matters just as much: a name's position is the slot
// number handed to CaptureKey, and the key label binds below fill keyLabels by the same positions.
static_assert(std::size(kKeySlotNames) == UIManager::kKeySlots, "a name for every slot of the keys panel");

// Returns the position of an exact match, so "left" gives 0 and "hoverboard" gives 10, or -1 for
// an unknown name. Action() refuses a name that gives -1 while the layout is read, so a click can
// pass the result on without a test.
int FindKeySlot(std::string_view name) {
    for (size_t i = 0; i < std::size(kKeySlotNames); ++i) {
        if (name == kKeySlotNames[i]) return static_cast<int>(i);
    }
    return -1;
}

// A control's operation: what a click calls, by the name the layout uses. One that takes a whole number runs
// through `runNumber` instead of `run`.
struct Operation {
    // Compared letter for letter with the layout's "call", so renaming it breaks the layouts that
    // use it.
    const char* name;
    // Decides what Action() demands as "arg" and which field of the UiActionDef it fills. It must
    // agree with the function of the row: a Number row sets `runNumber`, every other row sets
    // `run`.
    ArgKind arg;
    // One signature serves all the rows, so each lambda ignores the arguments it has no use for.
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    // Null in the Number rows.
    void (*run)(UIManager& ui, GameController& controller, bool flag, const std::string& text, GameObject* target);
    // When this is set a click takes it and does not look at `run`; see WireButtons().
    void (*runNumber)(UIManager& ui, GameController& controller, int number) = nullptr;
};

// Every operation a button of the layout may call: the scene bindings of the run controller and the menu
// controller, and showing or hiding an object of the layout by its name.
const std::vector<Operation>& Operations() {
    using UI = UIManager;
    using GC = GameController;
    // Built on the first call and unchanged after that, so an index from FindOperation() stays
    // good in the definitions and in the click handlers. The order of the rows is free, because
    // indexes are worked out anew in each run and are not written to the layout.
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
        {"ChangeReducedMotion", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.ChangeReducedMotion(); }},
        {"ChangeVibration", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.ChangeVibration(); }},
        {"ChangeInterfaceScale", ArgKind::None,
         [](UI& u, GC&, bool, const std::string&, GameObject*) { u.ChangeInterfaceScale(); }},
        {"CaptureKey", ArgKind::KeySlot,
         [](UI& u, GC&, bool, const std::string& slot, GameObject*) { u.CaptureKey(FindKeySlot(slot)); }},
        {"ResetKeys", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.ResetKeys(); }},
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
        {"BuyShopOffer", ArgKind::Number, nullptr, [](UI& u, GC&, int number) { u.BuyShopOffer(number); }},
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
        {"UpgradeMagnetWithCoins", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.UpgradeMagnetWithCoins(); }},
        {"WatchAdMagnet", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.WatchAdMagnet(); }},
        {"UpgradeHoverboardWithCoins", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.UpgradeHoverboardWithCoins(); }},
        {"WatchAdHoverboard", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.WatchAdHoverboard(); }},
        {"UpgradeHeadStartWithCoins", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.UpgradeHeadStartWithCoins(); }},
        {"WatchAdHeadStart", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.WatchAdHeadStart(); }},
        {"UpgradeJetPackStartWithCoins", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.UpgradeJetPackStartWithCoins(); }},
        {"WatchAdJetPack", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.WatchAdJetPack(); }},
        {"UpgradeSuperBootsStartWithCoins", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.UpgradeSuperBootsStartWithCoins(); }},
        {"WatchAdSuperBoots", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.WatchAdSuperBoots(); }},
        {"UpgradeCoins2XStartWithCoins", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.UpgradeCoins2XStartWithCoins(); }},
        {"WatchAdCoins2X", ArgKind::None, [](UI& u, GC&, bool, const std::string&, GameObject*) { u.WatchAdCoins2X(); }},
        {"Show", ArgKind::Object,
         [](UI&, GC&, bool, const std::string&, GameObject* target) {
             // The click handler holds its target through a Ref and asks for it at the click, so
             // it can be null here even though the name was checked when the layout was read.
             if (target) target->SetActive(true);
         }},
        {"Hide", ArgKind::Object,
         [](UI&, GC&, bool, const std::string&, GameObject* target) {
             if (target) target->SetActive(false);
         }},
    };
    return table;
}

// A linear search that gives the row's index, or -1 when no operation has that name. It runs while
// the layout is read; a click goes straight to the row by the stored index.
int FindOperation(std::string_view name) {
    const std::vector<Operation>& table = Operations();
    for (size_t i = 0; i < table.size(); ++i) {
        if (name == table[i].name) return static_cast<int>(i);
    }
    return -1;
}

// What an object must carry to be bound. The order is tied to the kNeeds array in
// LayoutReader::Binding(), which is indexed by these values, so a new kind needs an entry there
// and a case in the check above it.
enum class BindKind { Object, Text, Button, Image, Input, Animator };

// Everything a bind may write to or read from, handed to each row as one argument so the rows can
// stay functions without captures. It holds references and a plain pointer and owns nothing.
struct BindTargets {
    UIManager& ui;
    GameController& controller;
    // Read by the binds that write prices and goods into a label's text.
    const MenuLayout& layout;
    PowerUpsManager* powerUps;  // null where the scene has no power-ups: their binds are skipped
};

// A field of the game that an object of the layout fills, by the field's name. Panels are logged as they show and
// hide (UiPanel) under that name.
struct Bind {
    // The name the layout uses in "bind". In rows like "musicOnOffButtons[0]" the brackets are
    // simply part of the name: nothing parses the index, and each one needs a row of its own.
    const char* name;
    // Binding() compares this with the object's definition while reading, so by the time `apply`
    // runs the part it asks for has been added.
    BindKind kind;
    // True makes Builder::Build() add a UiPanel that carries the row's name.
    bool panel;
    // Runs once for each bind of an object, after the object's own parts are added and before its
    // children are built.
    void (*apply)(BindTargets& t, GameObject& object);
};

// The rows use the result without testing it. They may do so because their `kind` names the same
// part, and a layout whose object has no such part is refused in Binding(). A row whose `kind` and
// Part<> type disagree would lose that guarantee.
template <class T>
T* Part(GameObject& object) {
    return object.GetComponent<T>();
}

// Replaces every `{token}` in the label's authored text with `value`.
void FillToken(Text& label, std::string_view token, std::string_view value) {
    // The braces belong to the search key: token "price" looks for "{price}", so the bare word in
    // a label is left alone.
    const std::string key = "{" + std::string(token) + "}";
    // The search goes on behind the inserted value, not at its start, so a value that itself
    // contains the key cannot be replaced again without end. With "Cost {price}" and "500" the key
    // is found at 5, its seven characters become three, and the search resumes at 8.
    for (size_t at = label.text.find(key); at != std::string::npos; at = label.text.find(key, at + value.size())) {
        label.text.replace(at, key.size(), value);
    }
}

// A bind to the power-up manager, when the scene has one.
using P = PowerUpsManager;
// Takes the rest of the bind as a callable and simply drops it when the scene has no power-ups.
// The same layout therefore builds in both kinds of scene. It is a template so that a lambda with
// captures can be passed.
template <class Apply>
void PowerUps(BindTargets& t, Apply apply) {
    if (t.powerUps) apply(*t.powerUps);
}

// The list grows to fit the index, so the objects may stand in the layout in any order. If index 3
// comes first the list gets four entries and the first three keep their default; index 0 then
// fills its place without another resize.
void PowerUpImage(BindTargets& t, size_t index, GameObject& object) {
    PowerUps(t, [&](P& p) {
        if (p.powerUpImages.size() <= index) p.powerUpImages.resize(index + 1);
        p.powerUpImages[index] = &object;
    });
}

// The rows come in three sorts. One that assigns a single field keeps the last object bound to it.
// One that calls emplace_back gathers many objects, in the order they are built: a parent before
// its children, and siblings as the layout lists them. One that calls FillToken stores nothing and
// rewrites the label's text once, during building.
const std::vector<Bind>& Binds() {
    using T = BindTargets;
    using O = GameObject;
    // Unchanged after the first call, like the table of operations: the definitions of nodes and
    // figures keep indexes into it.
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
        {"controlsPanel", BindKind::Object, true, [](T& t, O& o) { t.ui.controlsPanel = &o; }},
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
        {"reducedMotionButtons[0]", BindKind::Object, false, [](T& t, O& o) { t.ui.reducedMotionButtons[0] = &o; }},
        {"reducedMotionButtons[1]", BindKind::Object, false, [](T& t, O& o) { t.ui.reducedMotionButtons[1] = &o; }},
        {"vibrationButtons[0]", BindKind::Object, false, [](T& t, O& o) { t.ui.vibrationButtons[0] = &o; }},
        {"vibrationButtons[1]", BindKind::Object, false, [](T& t, O& o) { t.ui.vibrationButtons[1] = &o; }},
        {"largeInterfaceButtons[0]", BindKind::Object, false, [](T& t, O& o) { t.ui.largeInterfaceButtons[0] = &o; }},
        {"largeInterfaceButtons[1]", BindKind::Object, false, [](T& t, O& o) { t.ui.largeInterfaceButtons[1] = &o; }},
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
        {"shopOfferLabel", BindKind::Text, false,
         [](T& t, O& o) {
             // {offerN.price} and {offerN.goods}: what offer N costs and gives.
             for (size_t i = 0; i < t.layout.shopOffers.size(); ++i) {
                 // With offer 0 priced at 500, "{offer0.price}" becomes "500". The dot after the
                 // number keeps offer1 from matching offer10. A token that names an offer the
                 // layout does not have stays in the label as written.
                 const std::string offer = "offer" + std::to_string(i);
                 FillToken(*Part<Text>(o), offer + ".price", std::to_string(t.layout.shopOffers[i].price));
                 FillToken(*Part<Text>(o), offer + ".goods", UIManager::OfferGoods(t.layout.shopOffers[i]));
             }
         }},
        {"keyMessageText", BindKind::Text, false, [](T& t, O& o) { t.ui.keyMessageText = Part<Text>(o); }},
        // The keys panel's labels, one for each slot, in the order of kKeySlotNames.
        {"keyLeft", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[0] = Part<Text>(o); }},
        {"keyLeft2", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[1] = Part<Text>(o); }},
        {"keyRight", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[2] = Part<Text>(o); }},
        {"keyRight2", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[3] = Part<Text>(o); }},
        {"keyJump", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[4] = Part<Text>(o); }},
        {"keyJump2", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[5] = Part<Text>(o); }},
        {"keyRoll", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[6] = Part<Text>(o); }},
        {"keyRoll2", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[7] = Part<Text>(o); }},
        {"keyPause", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[8] = Part<Text>(o); }},
        {"keyPause2", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[9] = Part<Text>(o); }},
        {"keyHoverboard", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[10] = Part<Text>(o); }},
        {"keyHoverboard2", BindKind::Text, false, [](T& t, O& o) { t.ui.keyLabels[11] = Part<Text>(o); }},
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
        // The upgrade shop.
        {"magnetUpgradedCoinTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui.magnetUpgradedCoinTxt = Part<Text>(o); }},
        {"magnetUpgradedCoinButton", BindKind::Button, false,
         [](T& t, O& o) { t.ui.magnetUpgradedCoinButton = Part<Button>(o); }},
        {"magnetUpgradedVideo", BindKind::Button, false,
         [](T& t, O& o) { t.ui.magnetUpgradedVideo = Part<Button>(o); }},
        {"magnetFilledIcons", BindKind::Object, false, [](T& t, O& o) { t.ui.magnetFilledIcons.emplace_back(&o); }},
        {"magnetSecondsTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui.magnetSecondsTxt.emplace_back(Part<Text>(o)); }},
        {"hoverUpgradedCoinTxt", BindKind::Text, false, [](T& t, O& o) { t.ui.hoverUpgradedCoinTxt = Part<Text>(o); }},
        {"hoverUpgradedCoinButton", BindKind::Button, false,
         [](T& t, O& o) { t.ui.hoverUpgradedCoinButton = Part<Button>(o); }},
        {"hoverUpgradedVideo", BindKind::Button, false, [](T& t, O& o) { t.ui.hoverUpgradedVideo = Part<Button>(o); }},
        {"hoverFilledIcons", BindKind::Object, false, [](T& t, O& o) { t.ui.hoverFilledIcons.emplace_back(&o); }},
        {"hoverboardSecondsTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui.hoverboardSecondsTxt.emplace_back(Part<Text>(o)); }},
        {"headStartUpgradedCoinTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui.headStartUpgradedCoinTxt = Part<Text>(o); }},
        {"headStartUpgradedCoinButton", BindKind::Button, false,
         [](T& t, O& o) { t.ui.headStartUpgradedCoinButton = Part<Button>(o); }},
        {"headStartUpgradedVideo", BindKind::Button, false,
         [](T& t, O& o) { t.ui.headStartUpgradedVideo = Part<Button>(o); }},
        {"headStartFilledIcons", BindKind::Object, false,
         [](T& t, O& o) { t.ui.headStartFilledIcons.emplace_back(&o); }},
        {"headStartSecondsTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui.headStartSecondsTxt.emplace_back(Part<Text>(o)); }},
        {"jetUpgradedCoinTxt", BindKind::Text, false, [](T& t, O& o) { t.ui.jetUpgradedCoinTxt = Part<Text>(o); }},
        {"jetUpgradedCoinButton", BindKind::Button, false,
         [](T& t, O& o) { t.ui.jetUpgradedCoinButton = Part<Button>(o); }},
        {"jetUpgradedVideo", BindKind::Button, false, [](T& t, O& o) { t.ui.jetUpgradedVideo = Part<Button>(o); }},
        {"jetFilledIcons", BindKind::Object, false, [](T& t, O& o) { t.ui.jetFilledIcons.emplace_back(&o); }},
        {"jetUpgradedSecondsTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui.jetUpgradedSecondsTxt.emplace_back(Part<Text>(o)); }},
        {"sneakersUpgradedCoinTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui.sneakersUpgradedCoinTxt = Part<Text>(o); }},
        {"sneakersUpgradedCoinButton", BindKind::Button, false,
         [](T& t, O& o) { t.ui.sneakersUpgradedCoinButton = Part<Button>(o); }},
        {"sneakersUpgradedVideo", BindKind::Button, false,
         [](T& t, O& o) { t.ui.sneakersUpgradedVideo = Part<Button>(o); }},
        {"sneakersFilledIcons", BindKind::Object, false, [](T& t, O& o) { t.ui.sneakersFilledIcons.emplace_back(&o); }},
        {"sneakersSecondsTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui.sneakersSecondsTxt.emplace_back(Part<Text>(o)); }},
        {"_2XCoinsUpgradedCoinTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui._2XCoinsUpgradedCoinTxt = Part<Text>(o); }},
        {"_2XCoinsUpgradedCoinButton", BindKind::Button, false,
         [](T& t, O& o) { t.ui._2XCoinsUpgradedCoinButton = Part<Button>(o); }},
        {"_2XCoinsUpgradedVideo", BindKind::Button, false,
         [](T& t, O& o) { t.ui._2XCoinsUpgradedVideo = Part<Button>(o); }},
        {"_2XCoinsFilledIcons", BindKind::Object, false, [](T& t, O& o) { t.ui._2XCoinsFilledIcons.emplace_back(&o); }},
        {"_2XCoinsSecondsTxt", BindKind::Text, false,
         [](T& t, O& o) { t.ui._2XCoinsSecondsTxt.emplace_back(Part<Text>(o)); }},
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
        // The power-up manager's panels, bars and banner.
        {"shoesUI", BindKind::Object, false, [](T& t, O& o) { PowerUps(t, [&](P& p) { p.shoesUI = &o; }); }},
        {"magnetUI", BindKind::Object, false, [](T& t, O& o) { PowerUps(t, [&](P& p) { p.magnetUI = &o; }); }},
        {"jetsUI", BindKind::Object, false, [](T& t, O& o) { PowerUps(t, [&](P& p) { p.jetsUI = &o; }); }},
        {"hoverboardUI", BindKind::Object, false, [](T& t, O& o) { PowerUps(t, [&](P& p) { p.hoverboardUI = &o; }); }},
        {"coins2XUI", BindKind::Object, false, [](T& t, O& o) { PowerUps(t, [&](P& p) { p.coins2XUI = &o; }); }},
        {"shoesImage", BindKind::Image, false,
         [](T& t, O& o) { PowerUps(t, [&](P& p) { p.shoesImage = Part<Image>(o); }); }},
        {"magnetImage", BindKind::Image, false,
         [](T& t, O& o) { PowerUps(t, [&](P& p) { p.magnetImage = Part<Image>(o); }); }},
        {"jetsImage", BindKind::Image, false,
         [](T& t, O& o) { PowerUps(t, [&](P& p) { p.jetsImage = Part<Image>(o); }); }},
        {"hoverboardImage", BindKind::Image, false,
         [](T& t, O& o) { PowerUps(t, [&](P& p) { p.hoverboardImage = Part<Image>(o); }); }},
        {"coins2XImage", BindKind::Image, false,
         [](T& t, O& o) { PowerUps(t, [&](P& p) { p.coins2XImage = Part<Image>(o); }); }},
        {"pickedUpImage", BindKind::Animator, false,
         [](T& t, O& o) { PowerUps(t, [&](P& p) { p.pickedUpImage = &o; }); }},
        {"powerUpImages[0]", BindKind::Object, false, [](T& t, O& o) { PowerUpImage(t, 0, o); }},
        {"powerUpImages[1]", BindKind::Object, false, [](T& t, O& o) { PowerUpImage(t, 1, o); }},
        {"powerUpImages[2]", BindKind::Object, false, [](T& t, O& o) { PowerUpImage(t, 2, o); }},
        {"powerUpImages[3]", BindKind::Object, false, [](T& t, O& o) { PowerUpImage(t, 3, o); }},
        {"powerUpImages[4]", BindKind::Object, false, [](T& t, O& o) { PowerUpImage(t, 4, o); }},
        {"powerUpImages[5]", BindKind::Object, false, [](T& t, O& o) { PowerUpImage(t, 5, o); }},
        {"powerUpName", BindKind::Text, false,
         [](T& t, O& o) { PowerUps(t, [&](P& p) { p.powerUpName = Part<Text>(o); }); }},
    };
    return table;
}

// Gives the row's index, or -1 for a name no row has. Were two rows to share a name, the first
// would hide the second.
int FindBind(std::string_view name) {
    const std::vector<Bind>& table = Binds();
    for (size_t i = 0; i < table.size(); ++i) {
        if (name == table[i].name) return static_cast<int>(i);
    }
    return -1;
}

// --- Reading ------------------------------------------------------------------------------------------------------

constexpr size_t kMaxNameBytes = 128;
// Counted by the set of names, which holds the canvases as well.
constexpr size_t kMaxObjects = 4096;         // objects of the whole layout; the shipped one has about 300
// Also the limit for the objects directly under a canvas.
constexpr size_t kMaxChildren = 512;         // of one object
// Counted along one chain: a node may take a style that takes another, up to eight styles deep. It
// also ends a loop, such as a style that names itself.
constexpr int kMaxStyleChain = 8;            // styles that take their keys from other styles
// Wider than 0 to 1, so an anchor or a pivot may lie up to one parent size outside on either side.
constexpr Range kAnchor{-1.0, 2.0};          // fractions of the parent (0 to 1 inside it)
constexpr Range kPixels{-10000.0, 10000.0};  // reference pixels: positions, sizes, insets
// The lower end is excluded: a font size of 0 is refused, a fraction above it is accepted.
constexpr Range kFontSize = Above(0.0, 1000.0, "must be above 0 and at most 1000");
constexpr Range kRadius{0.0, 1000.0};
// Also the range of the upgrade prices.
constexpr WholeRange kAmount{0, 1000000};    // coins, keys and hoverboards of a prize, the mystery box's price
constexpr Range kStageUnits{-100.0, 100.0};  // world units on a stage, from its middle

// "#RRGGBB" or "#RRGGBBAA".
glm::vec4 Color(const ContentEntry& entry, glm::vec4 fallback) {
    // A colour left out of the layout is no error; the caller's default stands.
    if (!entry.Exists()) return fallback;
    const std::string text = entry.String({}, 16);
    if (!entry.Reader().Ok()) return fallback;
    // Text without a leading "#", or a "#" alone, leaves this empty. The length test below then
    // refuses it, so "red" and "#" end in the same message as a colour with bad digits.
    const std::string_view hex = text.size() > 1 && text[0] == '#' ? std::string_view(text).substr(1) : "";
    unsigned bits = 0;
    // from_chars takes no "0x" prefix and stops at the first character that is no hex digit. That
    // is why `end` is compared below: "#12345G" would otherwise pass with its first five digits.
    // Eight digits are at most 32 bits, so the longest accepted form fits.
    const auto [end, err] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    if ((hex.size() != 6 && hex.size() != 8) || err != std::errc() || end != hex.data() + hex.size()) {
        entry.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", not " + Quoted(text));
        return fallback;
    }
    // Six digits carry no alpha, so they move up one byte and get full alpha. "#FF8000" becomes
    // 0xFF8000FF, and both forms can be unpacked in the same way.
    if (hex.size() == 6) bits = (bits << 8) | 0xFFu;
    // The highest byte is red and the lowest is alpha, each scaled to 0..1. 0xFF8000FF gives about
    // (1, 0.502, 0, 1).
    return glm::vec4(static_cast<float>((bits >> 24) & 0xFF), static_cast<float>((bits >> 16) & 0xFF),
                     static_cast<float>((bits >> 8) & 0xFF), static_cast<float>(bits & 0xFF)) /
           255.0f;
}

// Turns one JSON object and everything below it into a UiNodeDef. References it cannot settle yet
// are gathered in the public lists, and the caller must check those after the last Node() call.
// One reader serves all the canvases, so that the lists cover the whole layout. It keeps a
// reference to the ContentReader and must not outlive it.
class LayoutReader {
public:
    LayoutReader(ContentReader& contentReader, const ContentEntry& stylesEntry)
        : reader(contentReader), styles(stylesEntry) {
        // Checks every style up front, so a malformed one is reported even when no node uses it.
        for (const std::string& name : styles.Keys()) {
            if (!styles[name].IsObject()) styles[name].Fail("a style is an object");
        }
    }

    // Reads one object, then its children by recursion. `names` is shared by the whole layout and
    // gains this object's name. After a failure the definition comes back partly filled, and
    // callers tell by reader.Ok(), not by the result.
    UiNodeDef Node(const ContentEntry& raw, std::set<std::string>& names) {
        UiNodeDef def;
        if (!raw.IsObject()) {
            raw.Fail("expected an object");
            return def;
        }
        // Only a node with a style is copied (merged with it); others are read where they stand.
        json merged;
        const bool styled = raw["style"].Exists();
        // Declared outside this branch so that the merged JSON lives to the end of the function,
        // for as long as the entries made from it are read, the children included.
        if (styled) merged = Resolve(raw, 0);
        // A style that could not be resolved gives an empty object. Leaving here keeps that from
        // being reported a second time as an object without a name.
        if (!reader.Ok()) return def;
        // The merged copy keeps the path of the node in the file, so messages point to where the
        // node was written and not to its style.
        const ContentEntry object = styled ? reader.EntryOf(merged, raw.Path()) : raw;
        const ContentEntry name = object["name"];
        if (!name.Exists()) object.Fail("every object needs a \"name\"");
        def.name = name.Name({}, kMaxNameBytes);
        if (!reader.Ok()) return def;
        // From here on messages carry the object's name beside its path, which is easier to find
        // in a long layout than a position in nested lists. Builder can do without it; it is kept
        // in the definition for later messages.
        def.entry = raw.Path() + " (" + ShortText(def.name) + ")";
        const ContentEntry e = object.Renamed(def.entry);
        // "style" is not in this list and need not be: a node that has one is read from its merged
        // copy, and Resolve() has taken the key out of that.
        if (!e.Object({"name", "active", "rect", "image", "text", "button", "input", "settingsScript", "animator",
                       "stage", "countdown", "copies", "bind", "children"})) {
            return def;
        }
        // Tested before the name is added, so the 4096th name is still accepted and the next one
        // is refused.
        if (names.size() >= kMaxObjects) {
            e.Fail("more objects than a layout may have (" + std::to_string(kMaxObjects) + ")");
            return def;
        }
        // Names are unique over all canvases, because Builder keeps one map from name to object
        // and Show, Hide and "copies" look objects up by name alone. The insertion also records
        // the name for the checks at the end of ReadLayout().
        if (!names.insert(def.name).second) {
            e.Fail("another object has this name");
            return def;
        }
        def.active = e["active"].Flag(def.active);
        def.rect = Rect(e["rect"]);
        // Each part is read only when its key is there. The optional in the definition stays empty
        // otherwise, and that is how Binding() and Builder tell which parts an object has.
        if (e["image"].Exists()) def.image = ImageDef(e["image"]);
        if (e["text"].Exists()) def.text = TextDef(e["text"]);
        if (e["button"].Exists()) def.button = ButtonDef(e["button"]);
        if (e["input"].Exists()) def.input = InputDef(e["input"]);
        if (const ContentEntry script = e["settingsScript"]; script.Exists()) {
            // Builder adds the script while it adds the input field and connects the two, so a
            // script alone would have nothing to work on. The "input" has to be read before this
            // test.
            if (!def.input) script.Fail("cleans a text field: needs an \"input\" on its object");
            def.settingsScript = SettingsScriptDef(script);
        }
        if (e["stage"].Exists()) def.stage = StageDef(e["stage"]);
        if (e["animator"].Exists()) def.animator = LoadController(e["animator"], {});
        const ContentEntry countdown = e["countdown"];
        def.countdown = countdown.Flag(false);
        // An explicit false asks for nothing, so it is accepted on an object without a text.
        if (def.countdown && !def.text) countdown.Fail("needs a \"text\"");
        if (const ContentEntry copies = e["copies"]; copies.Exists()) {
            def.copies = copies.Name({}, kMaxNameBytes);
            if (!def.text) copies.Fail("needs a \"text\"");
            // Only recorded here, because the object it names may stand further down in the
            // layout.
            labelSources.emplace_back(copies.Path(), def.copies);
        }
        // Comes after the parts, because Binding() looks at which of them the definition now has.
        // Read any earlier, a bind to a label would be refused on an object that has a text.
        if (e["bind"].Exists()) Binding(e["bind"], def);
        if (!reader.Ok()) return def;
        const ContentEntry children = e["children"];
        if (children.Exists() && !children.IsList()) children.Fail("expected a list of objects");
        const size_t count = children.List(0, kMaxChildren);
        // Stops at the first failure, so the siblings after a broken object are not read.
        for (size_t i = 0; i < count && reader.Ok(); ++i) def.children.push_back(Node(children[i], names));
        return def;
    }

    // Actions that show or hide an object name it; they are checked once every name is known.
    std::vector<std::pair<std::string, std::string>> objectArguments;  // entry, name
    // Labels that copy another object's label name it; checked the same way.
    std::vector<std::pair<std::string, std::string>> labelSources;  // entry, name
    // Controls that buy an offer of the shop name it by its number; checked once the offers are known.
    std::vector<std::pair<std::string, int>> offerArguments;  // entry, offer

private:
    // A node with its style applied: the style's entries, with the node's own over them (objects merge key by key).
    // The file's nesting is checked before anything is copied here, and a chain of styles is at most
    // kMaxStyleChain long, so the copies stay as small as the file.
    json Resolve(const ContentEntry& raw, int depth) {
        // Also reached for the styles of a chain, which are checked by the same rule as a node.
        if (!raw.IsObject()) {
            raw.Fail("expected an object");
            return json::object();
        }
        const ContentEntry style = raw["style"];
        // The end of the chain: an entry without a style is copied as it stands, and each caller
        // lays its own keys over that copy.
        if (!style.Exists()) return *raw.Json();
        const std::string name = style.Name({}, kMaxNameBytes);
        if (!reader.Ok()) return json::object();
        if (!styles[name].IsObject()) {
            style.Fail("no style is called " + Quoted(name));
            return json::object();
        }
        // `depth` is 0 for the node and 1 for the style it names. A chain of eight styles ends at
        // depth 8 with an entry that has no style, and passes. If the entry at depth 8 names yet
        // another style, it stops here.
        if (depth >= kMaxStyleChain) {
            style.Fail("styles refer to each other in a loop");
            return json::object();
        }
        // The deepest style comes first and each nearer one goes over it, so the node itself has
        // the last word.
        json merged = Resolve(styles[name].Renamed("styles." + ShortText(name)), depth + 1);
        json own = *raw.Json();
        own.erase("style");
        // merge_patch goes into objects but replaces lists whole. A style with "text": {"size":
        // 40, "color": "#FFFFFF"} under a node with "text": {"size": 60} gives size 60 and keeps
        // the colour, while a node's "bind" list replaces the style's list. A null in the node
        // removes the style's entry.
        merged.merge_patch(own);
        merged.erase("style");
        return merged;
    }

    // The shorthands come first and the exact keys after them. Each later read takes the value so
    // far as its default, so a shorthand sets a start and an exact key changes just its own part.
    // Changing the order would let a shorthand overwrite an exact key.
    static UiRectDef Rect(const ContentEntry& rect) {
        UiRectDef def;
        if (!rect.Object({"stretch", "anchor", "anchorMin", "anchorMax", "pivot", "pos", "size", "clearOfTop"}))
            return def;
        if (rect["stretch"].Exists()) {
            // "stretch" needs a span between the anchors to inset from, and "anchor" would shrink
            // that span to a point.
            if (rect["anchor"].Exists()) rect.Fail("\"stretch\" and \"anchor\" do not go together");
            const float inset = rect["stretch"].Number(kPixels, 0.0f);
            // The size is given relative to the anchors' span, so an inset is a negative size. An
            // inset of 20 gives (-40, -40): 20 pixels off at each of two opposite edges. The
            // anchors themselves keep their defaults.
            def.size = glm::vec2(-2.0f * inset);
        }
        // A point anchor: the rectangle sits at that point of its parent, pivoting there too unless told.
        if (rect["anchor"].Exists())
            def.anchorMin = def.anchorMax = def.pivot = rect["anchor"].Vec2(kAnchor, def.pivot);
        // An "anchor" of [0.5, 1] with a "pivot" of [0.5, 0] leaves both anchors at (0.5, 1),
        // while the pivot, first set to the same point, ends at (0.5, 0).
        def.anchorMin = rect["anchorMin"].Vec2(kAnchor, def.anchorMin);
        def.anchorMax = rect["anchorMax"].Vec2(kAnchor, def.anchorMax);
        def.pivot = rect["pivot"].Vec2(kAnchor, def.pivot);
        def.position = rect["pos"].Vec2(kPixels, def.position);
        // A "size" given beside "stretch" replaces the size worked out from the inset.
        def.size = rect["size"].Vec2(kPixels, def.size);
        def.clearOfTop = rect["clearOfTop"].Flag(false);
        return def;
    }

    static UiImageDef ImageDef(const ContentEntry& image) {
        UiImageDef def;
        if (!image.Object({"color", "icon", "radius", "fill", "amount", "blocksClicks"})) return def;
        def.color = Color(image["color"], def.color);
        if (const ContentEntry icon = image["icon"]; icon.Exists()) {
            def.icon = icon.String(def.icon, kMaxNameBytes);
            // The registry must hold the game's icons before a layout is read, or good names would
            // be refused here; both public readers call RegisterGameArt() first. The test of Ok()
            // keeps a value that is no proper string from being reported again as an unknown icon.
            if (icon.Reader().Ok() && !IconRegistry::Shared().IsKnown(def.icon)) {
                icon.Fail("unknown icon " + Quoted(def.icon) + " (docs/ui.md lists them)");
            }
        }
        def.cornerRadius = image["radius"].Number(kRadius, def.cornerRadius);
        // Without "fill" the definition keeps its default method. An unknown word is an error and
        // does not fall back to that default.
        if (const ContentEntry fill = image["fill"]; fill.Exists()) {
            const std::string method = fill.String({}, kMaxNameBytes);
            if (method == "horizontal") {
                def.fillMethod = FillMethod::Horizontal;
            } else if (method == "radial") {
                def.fillMethod = FillMethod::Radial;
            } else {
                fill.Fail("expected \"horizontal\" or \"radial\"");
            }
        }
        // The fraction of the image the fill shows at first. It is read with or without "fill".
        def.fillAmount = image["amount"].Number({0.0, 1.0, false, "must be 0..1"}, def.fillAmount);
        def.blocksClicks = image["blocksClicks"].Flag(def.blocksClicks);
        return def;
    }

    static UiTextDef TextDef(const ContentEntry& text) {
        UiTextDef def;
        if (!text.Object({"value", "size", "color", "align", "rich"})) return def;
        def.text = text["value"].String(def.text);
        def.size = text["size"].Number(kFontSize, def.size);
        // Color() works with four channels and a label's colour has three, so the default is given
        // a full alpha for the call and the alpha is cut off afterwards. "#FF000080" therefore
        // gives the same red as "#FF0000".
        def.color = glm::vec3(Color(text["color"], glm::vec4(def.color, 1.0f)));
        if (const ContentEntry align = text["align"]; align.Exists()) {
            const std::string value = align.String({}, kMaxNameBytes);
            if (value == "left") {
                def.align = TextAlign::Left;
            } else if (value == "center") {
                def.align = TextAlign::Center;
            } else if (value == "right") {
                def.align = TextAlign::Right;
            } else {
                align.Fail("expected \"left\", \"center\" or \"right\"");
            }
        }
        def.richText = text["rich"].Flag(def.richText);
        return def;
    }

    // Not static, unlike the readers of the other parts: Action() records the objects and offers
    // that the operations name.
    UiButtonDef ButtonDef(const ContentEntry& button) {
        UiButtonDef def;
        if (!button.Object({"onClick", "interactable"})) return def;
        def.interactable = button["interactable"].Flag(def.interactable);
        const ContentEntry list = button["onClick"];
        // An operation standing alone must still be written as a list. The order of the list is
        // the order in which one click runs the operations.
        if (list.Exists() && !list.IsList()) list.Fail("expected a list of operations");
        const size_t count = list.List(0, 64);
        for (size_t i = 0; i < count && reader.Ok(); ++i) def.onClick.push_back(Action(list[i]));
        return def;
    }

    // Accepts two forms: a plain string such as "StartGame", or an object such as {"call":
    // "EnableShopPanel", "arg": true}. The result holds the operation's index and the one value
    // its kind asks for; the other fields keep their defaults.
    UiActionDef Action(const ContentEntry& action) {
        UiActionDef def;
        std::string name;
        // A plain string has no "arg" inside it, so this entry does not exist in the short form.
        // An operation that needs an argument is then refused below, which makes the short form
        // good only for operations without one.
        ContentEntry arg = action["arg"];
        if (action.IsString()) {
            name = action.String({}, kMaxNameBytes);
        } else {
            if (!action.Object({"call", "arg"})) return def;
            if (!action["call"].Exists()) action.Fail("needs \"call\", the operation's name");
            name = action["call"].String({}, kMaxNameBytes);
        }
        // Stops before the lookup, so an unreadable name is not reported again as an unknown
        // operation.
        if (!reader.Ok()) return def;
        def.operation = FindOperation(name);
        if (def.operation < 0) {
            action.Fail("no operation is called " + Quoted(name));
            return def;
        }
        const Operation& op = Operations()[static_cast<size_t>(def.operation)];
        switch (op.arg) {
            case ArgKind::None:
                // A stray argument is an error, so that a layout cannot suggest an effect the
                // operation does not have.
                if (arg.Exists()) arg.Fail(name + " takes no argument");
                break;
            case ArgKind::Flag:
                // Required even where false is meant; without this test a forgotten argument would
                // quietly turn into false.
                if (!arg.Exists()) action.Fail(name + " needs \"arg\": true or false");
                def.flag = arg.Flag(false);
                break;
            case ArgKind::Number:
                if (!arg.Exists()) action.Fail(name + " needs \"arg\": a whole number");
                def.number = arg.Whole({0, 1000}, 0);
                // The range above is the general one for numbers. An offer has the tighter limit
                // of the shop's own list, which ReadLayout() tests at the end.
                if (name == "BuyShopOffer") offerArguments.emplace_back(arg.Path(), def.number);
                break;
            case ArgKind::KeySlot:
                if (!arg.Exists()) action.Fail(name + " needs \"arg\": a slot of the keys panel");
                def.text = arg.String({}, kMaxNameBytes);
                // Checked now so that a wrong slot shows when the layout is read and not at the
                // first click. The name itself is kept, and the CaptureKey row turns it into the
                // slot number when clicked.
                if (reader.Ok() && FindKeySlot(def.text) < 0) {
                    arg.Fail("no slot of the keys panel is called " + Quoted(def.text) +
                             " (left, left2, right, right2, jump, jump2, roll, roll2, pause, pause2, hoverboard, "
                             "hoverboard2)");
                }
                break;
            case ArgKind::Text:
            case ArgKind::Object:
                if (!arg.Exists()) action.Fail(name + " needs \"arg\": a string");
                // An object's name is held to the limit for names, while free text such as a link
                // may be as long as the content rules allow for a string.
                def.text = arg.String({}, op.arg == ArgKind::Object ? kMaxNameBytes : ContentLimits::kMaxStringBytes);
                if (op.arg == ArgKind::Object) objectArguments.emplace_back(arg.Path(), def.text);
                break;
        }
        return def;
    }

    static UiInputDef InputDef(const ContentEntry& input) {
        UiInputDef def;
        if (!input.Object({"placeholder", "limit"})) return def;
        def.placeholder = input["placeholder"].String(def.placeholder);
        def.characterLimit = input["limit"].Whole({0, 1000}, def.characterLimit);
        return def;
    }

    static UiSettingsScriptDef SettingsScriptDef(const ContentEntry& script) {
        UiSettingsScriptDef def;
        if (!script.Object({"isName", "isAge", "maxNameLength", "maxAgeLength"})) return def;
        def.isName = script["isName"].Flag(def.isName);
        def.isAge = script["isAge"].Flag(def.isAge);
        // Either one or both may be true. The test runs after both flags are read, and not at all
        // once something has failed.
        if (script.Reader().Ok() && !def.isName && !def.isAge) script.Fail("needs \"isName\" or \"isAge\" true");
        def.maxNameLength = script["maxNameLength"].Whole({1, 64}, def.maxNameLength);
        def.maxAgeLength = script["maxAgeLength"].Whole({1, 64}, def.maxAgeLength);
        return def;
    }

    static UiStageDef StageDef(const ContentEntry& stage) {
        UiStageDef def;
        if (!stage.Object({"eye", "lookAt", "fieldOfView", "farClip", "figures"})) return def;
        def.eye = stage["eye"].Vec3(kStageUnits, def.eye);
        def.lookAt = stage["lookAt"].Vec3(kStageUnits, def.lookAt);
        // BuildStage() divides by the length of this difference to get the direction of view. A
        // length of zero has no direction and would put NaN into the eye's rotation. Both points
        // are read first, because either may come from its default.
        if (stage.Reader().Ok() && glm::length(def.lookAt - def.eye) < 1e-3f) {
            stage.Fail("the eye must not stand where it looks");
        }
        // In degrees and kept below 180, where a perspective view breaks down.
        def.fieldOfView = stage["fieldOfView"].Number({1.0, 170.0}, def.fieldOfView);
        def.farClip = stage["farClip"].Number(Above(1.0, 1000.0), def.farClip);
        const ContentEntry figures = stage["figures"];
        if (figures.Exists() && !figures.IsList()) figures.Fail("expected a list of figures");
        const size_t count = figures.List(0, 16);
        for (size_t i = 0; i < count && stage.Reader().Ok(); ++i) def.figures.push_back(FigureDef(figures[i]));
        return def;
    }

    static UiFigureDef FigureDef(const ContentEntry& figure) {
        UiFigureDef def;
        if (!figure.Object({"character", "turn", "at", "bind"})) return def;
        // The one required key of a figure. The number must be that of a character the game has,
        // since it is handed on as it is when the figure is dressed.
        def.character = figure.Need("character").Whole({0, GameController::kCharacterCount - 1}, 0);
        def.turn = figure["turn"].Number({-360.0, 360.0}, def.turn);
        def.at = figure["at"].Vec3(kStageUnits, def.at);
        if (const ContentEntry bind = figure["bind"]; bind.Exists()) {
            // Binding() works on a node, so an empty one is used to collect the indexes. As it has
            // no text, button or other part, binds that need one are refused, and the figure gets
            // just those of kind Object.
            UiNodeDef holder;
            Binding(bind, holder);
            for (int index : holder.binds) {
                if (Binds()[static_cast<size_t>(index)].kind != BindKind::Object) {
                    bind.Fail("a figure fills only fields of scene objects");
                }
            }
            def.binds = std::move(holder.binds);
        }
        return def;
    }

    // Takes one name or a list of 1 to 64 names, so an object may fill several fields. The indexes
    // are added to def.binds in the order written, which is the order in which they are applied.
    // It stops at the first name that fails.
    static void Binding(const ContentEntry& value, UiNodeDef& def) {
        std::vector<ContentEntry> names;
        if (value.IsList()) {
            const size_t count = value.List(1, 64);
            for (size_t i = 0; i < count; ++i) names.push_back(value[i]);
        } else {
            names.push_back(value);
        }
        for (const ContentEntry& at : names) {
            const std::string name = at.String({}, kMaxNameBytes);
            if (!at.Reader().Ok()) return;
            const int index = FindBind(name);
            if (index < 0) {
                at.Fail("no field is called " + Quoted(name));
                return;
            }
            const Bind& bind = Binds()[static_cast<size_t>(index)];
            // The object itself is enough for BindKind::Object; each other kind asks for the part
            // of the same name. This test is what allows the rows of Binds() to use Part<>()
            // without looking for null.
            const bool has =
                bind.kind == BindKind::Object || (bind.kind == BindKind::Text && def.text) ||
                (bind.kind == BindKind::Button && def.button) || (bind.kind == BindKind::Image && def.image) ||
                (bind.kind == BindKind::Input && def.input) || (bind.kind == BindKind::Animator && def.animator);
            if (!has) {
                // Indexed by BindKind, in the order of that enum. The first entry is empty because
                // kind Object always passes the test above.
                static constexpr const char* kNeeds[] = {"",          "\"text\"",  "\"button\"",
                                                         "\"image\"", "\"input\"", "\"animator\""};
                at.Fail(name + " needs a " + kNeeds[static_cast<int>(bind.kind)] + " on its object");
                return;
            }
            // The index and not the name is kept, so building needs no second lookup.
            def.binds.push_back(index);
        }
    }

    // The caller's reader, shared by all the entries: a failure noted through any of them shows in
    // its Ok().
    ContentReader& reader;
    ContentEntry styles;
};

ShopOffer Offer(const ContentEntry& value) {
    ShopOffer offer;
    if (!value.Object({"hoverboards", "keys", "price"})) return offer;
    offer.hoverboards = value["hoverboards"].Whole({0, 1000}, offer.hoverboards);
    offer.keys = value["keys"].Whole({0, 1000}, offer.keys);
    // The price must be written out and be at least 1, so an offer cannot become free because a
    // key was forgotten.
    offer.price = value.Need("price").Whole({1, 1000000, "must be 1 to 1000000 coins"}, 1);
    // Each count may be 0 alone but not both. They are at most 1000 each, so their sum is at most
    // 2000. Skipped after a failure, when the counts may be mere defaults.
    if (value.Reader().Ok() && offer.hoverboards + offer.keys == 0) value.Fail("an offer must give something");
    return offer;
}

MysteryBoxPrize Prize(const ContentEntry& value) {
    MysteryBoxPrize prize;
    if (!value.Object({"coins", "keys", "hoverboards", "weight"})) return prize;
    prize.coins = value["coins"].Whole(kAmount, prize.coins);
    prize.keys = value["keys"].Whole(kAmount, prize.keys);
    prize.hoverboards = value["hoverboards"].Whole(kAmount, prize.hoverboards);
    // At least 1, so every prize in the list counts for something and a list with prizes in it has
    // a total weight above zero.
    prize.weight = value["weight"].Whole({1, 1000000, "must be above 0 and at most 1000000"}, prize.weight);
    // One kind of reward is enough. At 1000000 each the sum is at most 3000000, well within an
    // int.
    if (value.Reader().Ok() && prize.coins + prize.keys + prize.hoverboards == 0) {
        value.Fail("a prize must give something");
    }
    return prize;
}

// Reads the sections one after another and gives back a layout only when none of them failed. Most
// sections do not stop the function, since a failure stays noted in the reader and is tested at
// the end; the canvases, the largest section, are left out after one.
std::shared_ptr<MenuLayout> ReadLayout(ContentReader& reader) {
    const ContentEntry root = reader.Root();
    // The result is not needed: an unknown key is noted in the reader, and the return at the end
    // sees it.
    root.Object({"referenceSize", "scale", "styles", "mysteryBox", "upgrades", "shop", "canvases"});
    auto layout = std::make_shared<MenuLayout>();
    // Both sides must be above 0, as the canvases are scaled against this size.
    layout->referenceSize =
        root["referenceSize"].Vec2(Above(0.0, 10000.0, "must be above 0 and at most 10000"), layout->referenceSize);
    if (const ContentEntry scale = root["scale"]; scale.Exists()) {
        const std::string mode = scale.String({}, kMaxNameBytes);
        if (mode == "fit") {
            layout->scaleMode = CanvasScale::Fit;
        } else if (mode == "blend") {
            layout->scaleMode = CanvasScale::Blend;
        } else {
            scale.Fail("expected \"fit\" or \"blend\"");
        }
    }
    const ContentEntry box = root["mysteryBox"];
    // The defaults of MenuLayout stand when the section cannot be read as an object with these
    // keys.
    if (box.Object({"price", "prizes"})) {
        layout->mysteryBoxPrice = box["price"].Whole(kAmount, layout->mysteryBoxPrice);
        const ContentEntry prizes = box["prizes"];
        if (prizes.Exists() && !prizes.IsList()) prizes.Fail("expected a list of prizes");
        const size_t count = prizes.List(0, 64);
        for (size_t i = 0; i < count; ++i) layout->mysteryBoxPrizes.push_back(Prize(prizes[i]));
    }
    const ContentEntry shop = root["shop"];
    if (shop.Object({"offers"})) {
        const ContentEntry offers = shop["offers"];
        if (offers.Exists() && !offers.IsList()) offers.Fail("expected a list of offers");
        const size_t count = offers.List(0, 16);
        // The position in this list is the offer's number, for BuyShopOffer and for the
        // {offerN...} tokens alike. Reordering the list therefore changes what existing buttons
        // buy.
        for (size_t i = 0; i < count; ++i) layout->shopOffers.push_back(Offer(offers[i]));
    }
    const ContentEntry upgrades = root["upgrades"];
    if (upgrades.Object({"upgradePrices", "upgradedSeconds"})) {
        // Indexed by the level itself, entry 0 never read: one entry more than there are levels.
        constexpr size_t kEntries = UIManager::kMaxUpgradeLevel + 1;
        // The same count is passed as the least and the most, so a list that is too short or too
        // long is refused and a level can index it directly. A layout without the key keeps the
        // default list.
        layout->upgradePrices = upgrades["upgradePrices"].Wholes(kAmount, layout->upgradePrices, kEntries, kEntries);
        layout->upgradedSeconds =
            upgrades["upgradedSeconds"].Wholes({0, 3600}, layout->upgradedSeconds, kEntries, kEntries);
        // Runs after both lists are read and also covers a default list. Level 1 is the first real
        // level, so the comparison with the level before starts at 2.
        for (size_t level = 1; reader.Ok() && level < kEntries; ++level) {
            const int32_t seconds = layout->upgradedSeconds[level];
            const ContentEntry at = upgrades["upgradedSeconds"][level];
            if (seconds < 1) at.Fail("a power-up lasts at least a second at every level");
            // Equal lengths pass: 10 seconds at both levels 1 and 2 is accepted, while 10 followed
            // by 9 fails at level 2.
            if (level > 1 && seconds < layout->upgradedSeconds[level - 1]) {
                at.Fail("is shorter than the level before: an upgrade must not shorten a power-up");
            }
        }
    }
    const ContentEntry styles = root["styles"];
    if (styles.Exists() && !styles.IsObject()) styles.Fail("expected an object of named styles");
    LayoutReader layoutReader(reader, styles);
    std::set<std::string> names;
    const ContentEntry canvases = root["canvases"];
    // Tested only while nothing has failed yet, so that an earlier mistake is not followed by a
    // message about the canvases.
    if (reader.Ok() && (!canvases.IsList() || canvases.List() == 0)) {
        canvases.Fail("expected a list of at least one canvas");
    }
    const size_t canvasCount = canvases.List(1, 64);
    for (size_t c = 0; c < canvasCount && reader.Ok(); ++c) {
        const ContentEntry canvas = canvases[c];
        if (!canvas.Object({"name", "order", "children"})) break;
        UiCanvasDef def;
        if (!canvas["name"].Exists()) canvas.Fail("every canvas needs a \"name\"");
        def.name = canvas["name"].Name({}, kMaxNameBytes);
        // Canvases share one set of names with the objects inside them, so an object cannot take
        // the name of a canvas either.
        if (reader.Ok() && !names.insert(def.name).second) {
            canvas.Fail("another object has the name " + Quoted(def.name));
        }
        def.order = canvas["order"].Whole({-1000, 1000}, def.order);
        const ContentEntry children = canvas["children"];
        if (children.Exists() && !children.IsList()) children.Fail("expected a list of objects");
        const size_t count = children.List(0, kMaxChildren);
        for (size_t i = 0; i < count && reader.Ok(); ++i) def.children.push_back(layoutReader.Node(children[i], names));
        // Added even if reading its children failed. That does no harm, because the whole layout
        // is dropped at the end in that case.
        layout->canvases.push_back(std::move(def));
    }
    // Only now are all names known. A button in the first canvas may thus show a panel that stands
    // in the last one, whatever the order in the file.
    for (const auto& [entry, name] : layoutReader.objectArguments) {
        if (!names.count(name)) reader.Fail(entry, "no object is called " + Quoted(name));
    }
    for (const auto& [entry, name] : layoutReader.labelSources) {
        if (!names.count(name)) reader.Fail(entry, "no object is called " + Quoted(name));
    }
    for (const auto& [entry, offer] : layoutReader.offerArguments) {
        // Offers count from 0: with three of them 0, 1 and 2 are good and 3 is refused. Action()
        // has limited the number to 0 and above, so the cast cannot turn a negative number into a
        // huge one.
        if (static_cast<size_t>(offer) >= layout->shopOffers.size()) {
            reader.Fail(entry, "the shop has no offer " + std::to_string(offer) + " (it has " +
                                   std::to_string(layout->shopOffers.size()) + ")");
        }
    }
    // The one place that decides between success and failure for everything read above.
    return reader.Ok() ? layout : nullptr;
}

// --- Building -----------------------------------------------------------------------------------------------------

struct Builder {
    Engine& engine;
    const MenuLayout& layout;
    // Built once for all canvases and passed to each bind.
    BindTargets targets;
    const MenuStaging& staging;
    // Stages laid so far over all canvases. It gives each new stage its own place; see
    // BuildStage().
    int stages = 0;
    // The objects made by Build(), by name, filled as the tree is built and read by the two wiring
    // steps afterwards.
    std::unordered_map<std::string, GameObject*> objects;
    // Buttons waiting for WireButtons(). The second pointer points into the layout, which must
    // stay alive and unchanged until that has run.
    std::vector<std::pair<Button*, const UiButtonDef*>> buttons;
    std::vector<std::pair<GameObject*, std::string>> copies;  // label, the object it copies

    // A copying label follows its source once every object is built.
    void WireCopies() {
        // Works by the sources' names, so a label may copy one that was built after it.
        for (auto& [object, sourceName] : copies) {
            auto* copy = object->AddComponent<TextCopy>();
            copy->target = object->GetComponent<Text>();
            copy->source = objects.at(sourceName)->GetComponent<Text>();
        }
    }

    // Creates the object, its parts and then its children. The order inside matters: parts before
    // binds, because the binds fetch them from the object, and binds before children, so that list
    // fields receive a parent first. Clicks and copied labels are only noted for later.
    GameObject* Build(const UiNodeDef& def, GameObject* parent) {
        GameObject* object = engine.CreateObject(def.name, parent);
        objects[def.name] = object;
        auto* rect = object->AddComponent<UiRect>();
        rect->anchorMin = def.rect.anchorMin;
        rect->anchorMax = def.rect.anchorMax;
        rect->pivot = def.rect.pivot;
        rect->position = def.rect.position;
        rect->size = def.rect.size;
        rect->clearOfTop = def.rect.clearOfTop;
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
            // Not wired yet: an operation may show or hide an object that has not been built at
            // this point.
            buttons.emplace_back(button, &*def.button);
        }
        if (def.input) {
            auto* field = object->AddComponent<InputField>();
            field->placeholder = def.input->placeholder;
            field->characterLimit = def.input->characterLimit;
            // Inside the branch of the input because the script needs the field created just
            // above. The layout reader refuses a script without one.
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
            // The text was added further up in this function, and the reader has made sure that a
            // countdown has one.
            countdown->label = object->GetComponent<Text>();
            // The controller's own wait at the moment of building, so the countdown on screen and
            // the pause it stands for have the same length. The controller must have its value
            // before the menus are built.
            countdown->seconds = targets.controller.waitSeconds.seconds;
        }
        if (!def.copies.empty()) copies.emplace_back(object, def.copies);
        for (int index : def.binds) {
            const Bind& bind = Binds()[static_cast<size_t>(index)];
            bind.apply(targets, *object);
            // The bind's name is used and not the object's, so the log speaks of the game's field
            // whatever the layout calls the object.
            if (bind.panel) object->AddComponent<UiPanel>()->panelName = bind.name;
        }
        for (const UiNodeDef& child : def.children) Build(child, object);
        // Set last, once the parts are attached, the binds have run and the children are built.
        // Children set their own state in their own call, so one can be active under a hidden
        // parent.
        object->SetActive(def.active);
        return object;
    }

    // A stage of its own, far from the track and from every other stage, under the view's object (so it shows, hides
    // and goes with it), seen through the view alone.
    void BuildStage(const UiStageDef& def, GameObject& viewObject) {
        constexpr float kStageSpacing = 100.0f;
        constexpr float kStagesFrom = -2000.0f;  // far to the side of the track, out of every camera's reach
        GameObject* stage = engine.CreateObject(viewObject.name + "Stage", &viewObject);
        // The first stage stands at x = -2000, the second at -2100, the third at -2200. The places
        // are relative to the view's object. Stages are 100 units apart, which is also the reach
        // allowed for a figure or an eye from the middle of its own stage.
        stage->transform.SetLocalPosition({kStagesFrom - kStageSpacing * static_cast<float>(stages++), 0.0f, 0.0f});
        GameObject* eye = engine.CreateObject(viewObject.name + "Eye", stage);
        eye->transform.SetLocalPosition(def.eye);
        // The reader has refused an eye closer than 0.001 to the point it looks at, so there is a
        // length to divide by.
        const glm::vec3 forward = glm::normalize(def.lookAt - def.eye);
        // Turns the direction into pitch and yaw, with no roll; zero angles look along +z. Looking
        // down at (0, -1, 1) gives a forward of about (0, -0.71, 0.71), a pitch of 45 degrees and
        // a yaw of 0. Looking along +x gives a yaw of 90.
        eye->transform.SetLocalEulerDegrees(
            {glm::degrees(std::asin(-forward.y)), glm::degrees(std::atan2(forward.x, forward.z)), 0.0f});
        auto* view = viewObject.AddComponent<StageView>();
        view->eye = eye;
        view->fieldOfView = def.fieldOfView;
        view->farClip = def.farClip;
        // A mask with the single bit of the staging layer, so the view draws nothing that lies on
        // another layer. The layer has to be 0 to 31 for the shift to be defined. SetLayer() below
        // puts the stage on the same layer.
        view->layerMask = 1u << staging.layer;
        int index = 0;
        for (const UiFigureDef& figureDef : def.figures) {
            GameObject* figure = engine.CreateObject(viewObject.name + "Figure" + std::to_string(index++), stage);
            figure->transform.SetLocalPosition(figureDef.at);
            figure->transform.SetLocalEulerDegrees({0.0f, figureDef.turn, 0.0f});
            // Dressing is optional: without the callback the figure is still created, placed and
            // bound, but nothing is put on it here.
            if (staging.dressFigure) staging.dressFigure(*figure, figureDef.character);
            // Figures are not in the map of objects, so Show and Hide cannot name them; these
            // binds are how the game gets hold of them.
            for (int bindIndex : figureDef.binds) Binds()[static_cast<size_t>(bindIndex)].apply(targets, *figure);
        }
        // Comes after the figures are dressed, because whatever dressing hangs below a figure
        // needs the layer as well to be seen through the view.
        SetLayer(*stage, staging.layer);
    }

    static void SetLayer(GameObject& object, int layer) {
        object.layer = layer;
        for (GameObject* child : object.Children()) SetLayer(*child, layer);
    }

    // Clicks call the layout's operations on the live controllers; a controller that is gone skips the click.
    void WireButtons() {
        // The handlers keep Refs and not the references in `targets`, since they stay with the
        // buttons long after this builder is gone.
        Ref<UIManager> ui(&targets.ui);
        Ref<GameController> controller(&targets.controller);
        for (auto& [button, def] : buttons) {
            // What one operation needs at the click, copied out of the layout. The handler thus
            // holds nothing that points into the layout, which may be freed once the menus are
            // built.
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
                // Stays empty for operations that name no object, and their lambdas do not use it.
                Ref<GameObject> target;
                if (op.arg == ArgKind::Object) target = objects.at(action.text);
                calls.push_back({action.operation, action.flag, action.number, action.text, target});
            }
            // The list is moved into the handler, so each button owns its own calls. A button with
            // no operations gets a handler that does nothing.
            button->onClick = [ui, controller, calls = std::move(calls)] {
                // Asked for at each click, once for the whole list of calls. Both controllers must
                // be there even if the operations use just one of them.
                UIManager* menus = ui.Get();
                GameController* run = controller.Get();
                if (!menus || !run) return;
                for (const Call& call : calls) {
                    const Operation& op = Operations()[static_cast<size_t>(call.operation)];
                    // The Number rows have a null `run`, so this test must come before the other
                    // call.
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

// Reads a layout from text in memory; `source` is the name the reader gets for it. Returns null
// and fills `error` on failure, and leaves `error` as it was on success, so callers should test
// the result and not the message.
std::shared_ptr<const MenuLayout> ParseMenuLayout(const std::string& text, const std::string& source,
                                                  std::string& error) {
    RegisterGameArt();  // the icons and poses the layout names
    ContentReader reader = ContentReader::FromText(text, source);
    std::shared_ptr<const MenuLayout> layout = ReadLayout(reader);
    if (!layout) error = reader.Error();
    return layout;
}

// The same reading as ParseMenuLayout(), for the game's own layout file. A file that cannot be
// used is reported like a mistake in the layout: null and a message.
std::shared_ptr<const MenuLayout> LoadMenuLayout(std::string& error) {
    RegisterGameArt();  // the icons and poses the layout names
    ContentReader reader = ContentReader::FromFile(AssetFolder() / kLayoutFile, kLayoutFile);
    std::shared_ptr<const MenuLayout> layout = ReadLayout(reader);
    if (!layout) error = reader.Error();
    return layout;
}

// Creates the menu controller, gives it the layout's numbers, then builds the canvases and wires
// them. `powerUps` may be null, in a scene without any. The layout is needed only during the call,
// but the controllers must be set up beforehand, as some of their values are read here.
UIManager& BuildMenus(Engine& engine, const MenuLayout& layout, GameController& controller, Camera& mainCamera,
                      PowerUpsManager* powerUps, const MenuStaging& staging) {
    auto* ui = engine.CreateObject("UIManager")->AddComponent<UIManager>();
    ui->gameController = &controller;
    // The character as it is now, so the run controller must have its `_char` before the menus are
    // built.
    ui->playerCharacter = controller._char;
    ui->mainCameraa = &mainCamera;
    ui->mysteryBoxPrice = layout.mysteryBoxPrice;
    ui->mysteryBoxPrizes = layout.mysteryBoxPrizes;
    ui->shopOffers = layout.shopOffers;
    ui->upgradePrices = layout.upgradePrices;
    ui->upgradedSeconds = layout.upgradedSeconds;
    // Links the two controllers both ways before any object is built.
    controller._UIManager = ui;

    // The values follow the order of Builder's fields: no stages yet, then an empty map of objects
    // and empty lists of buttons and copies. One builder serves all canvases, which lets a button
    // reach an object in another canvas and keeps the stages apart.
    Builder builder{engine, layout, BindTargets{*ui, controller, layout, powerUps}, staging, 0, {}, {}, {}};
    for (const UiCanvasDef& canvasDef : layout.canvases) {
        // The root is made here and not by Build(): it gets a Canvas where the nodes get a UiRect,
        // and the canvas's nodes hang directly below it.
        GameObject* root = engine.CreateObject(canvasDef.name);
        auto* canvas = root->AddComponent<Canvas>();
        ui->canvases.emplace_back(canvas);
        canvas->referenceSize = layout.referenceSize;
        canvas->scaleMode = layout.scaleMode;
        canvas->order = canvasDef.order;
        for (const UiNodeDef& node : canvasDef.children) builder.Build(node, root);
    }
    // Both wiring steps come after the loop over the canvases, when the map holds the objects of
    // every canvas. Inside the loop a reference to a later canvas would not be found.
    builder.WireButtons();
    builder.WireCopies();
    return *ui;
}

}  // namespace lr
