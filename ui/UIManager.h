#pragma once
// The menu controller: owns every panel of the game's interface. It shows the privacy panel at the first start
// and the main menu afterwards, switches the menu tabs and the settings, keeps the music and sound switches and
// the player's name, runs the end-of-run panel chain, holds the pending flags by which a rewarded advert knows
// what to grant, and shows the cracked-screen overlay. The run controller switches many panels itself through
// these fields. One lives in a game scene; UIManager::ins points at it.
//
// Panels are scene objects shown and hidden by activating them. While a full-screen panel covers the scene the
// main camera's rendering is switched off ("camera off"), so every such panel is drawn opaque.
//
// Keys and pads: Escape (a pad's B or Back) is the back key (the quit panel, under the rules of the frame step).
// While no run is live the menus have the keys: the arrows (also the player's move keys, a pad's d-pad and stick)
// move a visible focus between the controls of the screen that is up (platform/gui/UiFocus.h), and Return or Space
// (a pad's A) presses the focused one. The focus starts on the screen's primary control, the one Return pressed
// before there was a focus; a screen without one (the revive panel) has no focus until the first arrow, so a key
// or an advert is spent only by a deliberate choice. The player's pause key (P unless changed) or a pad's Start
// presses the pause control during a run; a pad pulled out mid-run does too.
//
// The settings panel also holds the player's options (reduced motion, vibration, larger text and controls) and the
// panel of the keys, where each action's keys are caught from the next key pressed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/PlayerControls.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/gui/Widgets.h"
#include "platform/render/Camera.h"

namespace lr {

class Character;
class GameController;
class PowerUpsManager;

// One prize a mystery box can hold, drawn by weight when the box is opened.
struct MysteryBoxPrize {
    int32_t coins = 0;
    int32_t keys = 0;
    int32_t hoverboards = 0;
    int32_t weight = 1;
};

// One offer of the shop panel: what it gives for its price in coins.
struct ShopOffer {
    int32_t hoverboards = 0;
    int32_t keys = 0;
    int32_t price = 0;
};

class UIManager : public Component {
public:
    static inline UIManager* ins = nullptr;  // the live menu controller

    Ref<Character> playerCharacter;
    Ref<GameController> gameController;
    Ref<GameObject> revivePanel, deathPanel, pausedPanel, afterPausedWaitPanel, loadingGamePanel, settingsPanel,
        mainMenuPanel, gamePlayPanel, notEnoughCashPanel, shopPanel, upgradePanel, notEnoughKeys, buyHoverBoardPanel,
        gameplaySettingPanel, characterSelectionPanel, highScorePanel, openMysteryBoxPanel, openKeyPanel, quitPanel,
        ClaimFreeReward, privacyPolicyPanel;
    Ref<GameObject> showAdTick, personalizeTick;  // the privacy panel's two tick marks
    Ref<GameObject> bottomPanel;                  // the main menu's tab bar
    Ref<GameObject> homeSelected, characterSelected, upgradeSelected, settingsSelected, shopSelected;
    // Switch faces: entry 0 is shown while the setting is on, entry 1 while it is off.
    std::array<Ref<GameObject>, 2> musicOnOffButtons, musicOnOffButtonsGamePlay, soundOnOffButtons,
        soundOnOffButtonsGamePlay;
    int32_t musicEffectValue = 1;       // 1 music on, 0 off
    int32_t soundEffectValue = 1;       // 1 sound effects on, 0 off
    bool isKeysPickedUp = false;        // keys were picked up in this run
    bool isMysteryBoxPickedUp = false;  // a mystery box was picked up in this run
    Ref<Animator> mysteryBoxAnimator, openKeyAnimator;
    // The menus' objects of each character (its figure behind the main menu ...), one list per character; entry i of
    // the played character's list shows and entry i of the other two is hidden.
    std::vector<Ref<GameObject>> _character1, _character2, _character3;
    Ref<InputField> nameTxtField;
    Ref<InputField> ageTxtField;    // the privacy panel's age field (its checks come with the name entry)
    int32_t mysteryBoxPrice = 500;  // coins to open the mystery box at once
    Ref<Camera> mainCameraa;
    Ref<Text> versionNumber, versionNumber1;
    Ref<GameObject> screenCrack;
    // The tutorial's hints: the objects shown for each taught swipe, the objects shown when it is finished, and the
    // swipe-hint animation ("SwipeRightAnim", "SwipeLeftAnim", "SwipeUpAnim", "SwipeDownAnim").
    std::vector<Ref<GameObject>> rightObjectsUI, leftObjectsUI, JumpObjectsUI, DownObjectsUI, FinishedObjectsUI;
    Ref<Animator> TutorialAnimation;
    std::vector<Ref<Text>> inputNameTxt;  // every label that shows the player's name
    std::string userName;
    bool canEnableCrackImage = false;          // the guard has just caught the runner: no crack for this death
    bool isAd = false, isPersonalize = false;  // the privacy panel's consents as ticked
    Ref<Button> okayButtonOnPrivacy;
    // Pending rewards of rewarded adverts; the ad manager's reward dispatch grants the first one set and clears
    // them all.
    bool isMagnetUpgrade = false;
    bool addFreeCoins = false;
    bool isHoverboardUpgrade = false, isHeadStartUpgrade = false, isJetPackUpgrade = false, isSuperBootsUpgrade = false,
         isCoins2XUpgrade = false;
    bool isWatchVideoClaim = false;
    Ref<Button> claimButton;  // the 500-coin claim
    bool isWatchReward = false;
    Ref<GameObject> garageCharacters;

    // The upgrade shop: six power-ups, each with a level 1..kMaxUpgradeLevel that sets how long it lasts. Both tables
    // are indexed by the level itself (entry 0 is never read): upgradePrices[L] coins buy the step from L to L + 1,
    // and the power-up lasts upgradedSeconds[L] whole seconds at level L.
    static constexpr int32_t kMaxUpgradeLevel = 8;
    std::vector<int32_t> upgradePrices;
    std::vector<int32_t> upgradedSeconds;
    // Per power-up: the level (1 at creation, then loaded), the price label (the next level's price, or "Max
    // Upgraded"), the buttons that buy the next level with coins or by a rewarded advert, one pip per level (the
    // first L shown) and one seconds label per level position (only the current level's shown; all say the same).
    int32_t _magnetUpgradeValue = 1;
    Ref<Text> magnetUpgradedCoinTxt;
    Ref<Button> magnetUpgradedCoinButton, magnetUpgradedVideo;
    std::vector<Ref<GameObject>> magnetFilledIcons;
    std::vector<Ref<Text>> magnetSecondsTxt;
    int32_t _hoverboardUpgradeValue = 1;
    Ref<Text> hoverUpgradedCoinTxt;
    Ref<Button> hoverUpgradedCoinButton, hoverUpgradedVideo;
    std::vector<Ref<GameObject>> hoverFilledIcons;
    std::vector<Ref<Text>> hoverboardSecondsTxt;
    int32_t _headStartUpgradeValue = 1;
    Ref<Text> headStartUpgradedCoinTxt;
    Ref<Button> headStartUpgradedCoinButton, headStartUpgradedVideo;
    std::vector<Ref<GameObject>> headStartFilledIcons;
    std::vector<Ref<Text>> headStartSecondsTxt;
    int32_t _jetUpgradeValue = 1;
    Ref<Text> jetUpgradedCoinTxt;
    Ref<Button> jetUpgradedCoinButton, jetUpgradedVideo;
    std::vector<Ref<GameObject>> jetFilledIcons;
    std::vector<Ref<Text>> jetUpgradedSecondsTxt;
    int32_t _sneakersUpgradeValue = 1;
    Ref<Text> sneakersUpgradedCoinTxt;
    Ref<Button> sneakersUpgradedCoinButton, sneakersUpgradedVideo;
    std::vector<Ref<GameObject>> sneakersFilledIcons;
    std::vector<Ref<Text>> sneakersSecondsTxt;
    int32_t _2XCoinsUpgradeValue = 1;
    Ref<Text> _2XCoinsUpgradedCoinTxt;
    Ref<Button> _2XCoinsUpgradedCoinButton, _2XCoinsUpgradedVideo;
    std::vector<Ref<GameObject>> _2XCoinsFilledIcons;
    std::vector<Ref<Text>> _2XCoinsSecondsTxt;

    // The shop panel's offers, bought with coins (this game's own; see docs/menus.md).
    std::vector<ShopOffer> shopOffers;

    // The mystery box's contents and what shows them (this game's own; see docs/menus.md).
    std::vector<MysteryBoxPrize> mysteryBoxPrizes;
    Ref<Text> mysteryBoxPrizeText;     // shows what the opened box held
    Ref<Button> mysteryBoxOpenButton;  // made unusable once the box is open
    Ref<Image> mysteryBoxImage;        // its icon turns to the opened box
    // Each screen's primary control, where the keys' focus starts when it is up and nothing covers it.
    std::vector<Ref<Button>> primaryControls;
    Ref<Button> pauseControl;  // the gameplay panel's pause button, pressed by P

    // The player's options: the switch faces (entry 0 on, 1 off) of reduced motion, vibration and the larger
    // interface; the panel of the keys, a label for each action's two keys (ControlAction order, two slots each),
    // the line that says what the key capture waits for or why a key was refused; and the interface's canvases,
    // whose interface scale the option sets.
    std::array<Ref<GameObject>, 2> reducedMotionButtons, vibrationButtons, largeInterfaceButtons;
    Ref<GameObject> controlsPanel;
    static constexpr int kKeySlots = PlayerControls::kActions * PlayerControls::kSlots;
    std::array<Ref<Text>, kKeySlots> keyLabels;
    Ref<Text> keyMessageText;
    std::vector<Ref<Canvas>> canvases;

    // Lifecycle and switching.
    void EnableMainMenuPanel();
    void SetSoundEffectValues();
    void ChangeMusicStatus();
    void ChangeSoundStatus();
    // The options: each flips, is stored and takes effect at once.
    void ChangeReducedMotion();
    void ChangeVibration();
    void ChangeInterfaceScale();
    // Applies the stored options: vibration, the camera's shake, the canvases' scale and the switch faces.
    void ApplyOptions();
    // Waits for the next key for slot `slot` (ControlAction × 2 + 0 or 1) of the keys panel: Escape (a pad's B)
    // gives up, Backspace leaves the slot without a key, a key another action has is refused with a message.
    void CaptureKey(int slot);
    void ResetKeys();
    bool CapturingKey() const { return captureSlot >= 0; }
    // Whether the run has the keys (it is live, or its intro plays); otherwise the menus do.
    bool RunHasTheKeys() const;
    void disableMenupanles();
    void DisableEndingPanels();
    void DisableUIPanelsAll();
    void HomeSelectedFunction();
    void CharacterSelectedFunction();
    void UpgradeSelectedFunction();
    void SettingsSelectedFunction();
    void ShopSelectedFunction();
    void EnableShopPanel(bool isPanelActive);
    void EnableUpgradePanel(bool isPanelActive);
    void SettingPanel(bool isEnable);
    void SettingPanelGamePlay(bool isEnable);
    void IsYesButton(bool isQuit);

    // The privacy panel and the name.
    void DisablePrivacyPanel();
    void SetTickAds();
    void SetTickPersonalize();
    void OpenLinks(std::string_view openLink);
    void SetAgeAndOkayButton();
    void UpdateNameValue();
    void DisableAppOpen();

    // The end-of-run panels.
    void MysteryBoxOpenNow();
    void MysteryBoxCloseFunction();
    void MysteryCloseee();
    void HighScoreCloseFunction();
    void OpenedKeyCloseFunction();

    // Rewards: requests and grants.
    void WatchVideoClaim();
    void ClaimWatchVideo();
    void Add1000Coins();
    // The grant of `addFreeCoins`, for the ad manager's reward dispatch: 1000 coins, stored, and the offer closed.
    void GrantFreeCoins();
    void AddRewardForClaimVideo();
    void WatchAdForReward();

    // The upgrade shop, one family of five operations per power-up: the load step (a delayed call from the first
    // frame), the redraw, buying the next level with coins, asking for a rewarded advert for it, and granting it once
    // the advert has paid. A level is never raised past kMaxUpgradeLevel.
    void MagnetUpgradeFunction();
    void MagnetUpgradeUIController();
    void UpgradeMagnetWithCoins();
    void WatchAdMagnet();
    void WatchAdUpgradeMagnet();
    void HoverboardUpgradeFunction();
    void HoverboardUpgradeUIController();
    void UpgradeHoverboardWithCoins();
    void WatchAdHoverboard();
    void WatchAdUpgradeHoverboard();
    void HeadStartUpgradeFunction();
    void HeadStartUpgradeUIController();
    void UpgradeHeadStartWithCoins();
    void WatchAdHeadStart();
    void WatchAdUpgradeHeadStart();
    void JetPackUpgradeFunction();
    void JetPackUpgradeUIController();
    void UpgradeJetPackStartWithCoins();
    void WatchAdJetPack();
    void WatchAdJetPackStart();
    void SuperBootsUpgradeFunction();
    void SuperBootsUpgradeUIController();
    void UpgradeSuperBootsStartWithCoins();
    void WatchAdSuperBoots();
    void WatchAdSuperBootsStart();
    void Coins2XUpgradeFunction();
    void Coins2XUpgradeUIController();
    void UpgradeCoins2XStartWithCoins();
    void WatchAdCoins2X();
    void WatchAdCoins2XStart();

    // One power-up of the shop: its names, profile keys and the menu controller's fields for it, in the order the
    // load steps run (magnet, hoverboard, head start, jet pack, power shoes, double coins).
    struct UpgradeFamily {
        const char* name;         // in the event log ("magnet" ...)
        const char* loadCall;     // the load step's delayed call
        float loadDelay;          // seconds after the first frame
        const char* levelKey;     // profile keys
        const char* durationKey;  //
        int32_t UIManager::*level;
        bool UIManager::*pending;
        Ref<Text> UIManager::*priceLabel;
        Ref<Button> UIManager::*coinButton;
        Ref<Button> UIManager::*videoButton;
        std::vector<Ref<GameObject>> UIManager::*pips;
        std::vector<Ref<Text>> UIManager::*secondsLabels;
        float PowerUpsManager::*duration;  // the live power-up manager's seconds of it
    };
    static constexpr int kUpgradeFamilyCount = 6;
    static const std::array<UpgradeFamily, kUpgradeFamilyCount>& UpgradeFamilies();
    // Whether every power-up's level has been loaded from the profile in this scene.
    bool UpgradesLoaded() const { return loadedUpgrades == (1u << kUpgradeFamilyCount) - 1; }

    // Buys offer `index` of the shop with coins: what it gives is stored at once. Too few coins show the
    // not-enough-coins notice for GameController::kCashNoticeSeconds and buy nothing.
    void BuyShopOffer(int index);
    // What an offer gives, as its label reads ("5 HOVERBOARDS", "KEY").
    static std::string OfferGoods(const ShopOffer& offer);

    // The cracked screen.
    void EnableScreenCrack();
    void CrackScreenFewSecLater();
    void ResetCrackImage();
    void DisableCrackScreen();

    // The tutorial. Each hint operation hides the hints of the lesson before it (the lessons come right, left, up,
    // down, finish) and does nothing once the tutorial has been played.
    void RightTutObjects();
    void LeftTutObjects();
    void UpTutObjects();
    void DownTutObjects();
    void FinishedTutObjects();  // and ends the tutorial run kTutorialEndDelay later
    void FailedGameTut();       // stores "TutorialPlayed" = 1 and ends the run as a game over
    void DisableObjects();      // hides every swipe hint
    static constexpr float kTutorialEndDelay = 1.5f;

    // Coins the opened-key panel credits when it closes.
    static constexpr int32_t kOpenedKeyBonus = 1000;
    // Coins of the free-coins offer.
    static constexpr int32_t kFreeCoins = 1000;

    const NamedCalls& Calls() const override;
    void OnCreate() override;
    void OnDestroyed() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void CameraOff();
    void CameraOn();
    void DeathPanelAfterChain();
    bool BackKeyOpensQuitPanel() const;
    void OpenQuitPanel();
    Button* PrimaryControl() const;
    void WorkTheMenus();
    void CatchKey();
    void EndCapture(std::string_view message);
    void RefreshKeyLabels();
    void RefreshPrivacyOkay();
    const MysteryBoxPrize* DrawMysteryBoxPrize() const;
    void LoadUpgrade(const UpgradeFamily& family);
    void RedrawUpgrade(const UpgradeFamily& family);
    void UpgradeLabels(const UpgradeFamily& family);
    void BuyUpgrade(const UpgradeFamily& family);
    void RequestUpgradeAdvert(const UpgradeFamily& family);
    void GrantUpgrade(const UpgradeFamily& family);
    // The level's entry of a table, or 0 for a level the table does not reach.
    static int32_t AtLevel(const std::vector<int32_t>& table, int32_t level);

    bool mysteryBoxOpened = false;  // the box of this run has been paid for and opened
    uint32_t loadedUpgrades = 0;    // bit i: family i's level has been loaded from the profile
    int captureSlot = -1;           // the keys panel's slot waiting for a key, -1 for none
    uint64_t captureFrame = 0;      // the frame the capture began in: its own keys do not count
};

// Shows or hides an object if it is present; the menus' way of switching panels.
void SetShown(const Ref<GameObject>& object, bool shown);
// Whether an object is present and shown in its own right.
bool IsShown(const Ref<GameObject>& object);
// Whether a click at the centre of `button` would reach it: it is active, interactable and nothing drawn over it
// takes the click. Judged on a screen of the canvas's reference size.
bool IsReachable(const Button& button);
// Clicks `button` as a tap at its centre would, if it is reachable. Returns whether it took the click.
bool PressButton(Button& button);

}  // namespace lr
