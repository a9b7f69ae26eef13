#pragma once
// The run controller: owns a run from the menu to the end panels. Loads the profile at creation, plays the intro
// before the first run of a scene, counts the score, raises the game speed, stops the run when the runner dies,
// offers the revive, stores the high score and leaves by reloading the scene. Holds the coin, key and hoverboard
// counts and the phase flags every other component reads.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/gui/Widgets.h"
#include "platform/render/CameraShake.h"
#include "ui/UIManager.h"

namespace lr {

class Character;
class CameraFollow;
class FollowGuard;
class WorldBendingController;

// What the scene gives the run controller (assets/scenes/game.json, section "controller").
struct GameControllerSettings {
    static constexpr int kCharacterCount = 3;  // the roster's characters, 0 to 2
    static constexpr size_t kMaxNameBytes = 24;

    int32_t multiple = 2;  // score multiplier
    // The roster: each character's coin price (character 0 is owned from the start) and its name.
    std::vector<int32_t> characterPrice{0, 3000, 6000};
    std::vector<std::string> chaacterNameString{"DASH", "RILEY", "MAYA"};

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("multiple", multiple, 0, 1000);
        field("characterPrice", characterPrice, 0, 10000000, kCharacterCount);
        field("chaacterNameString", chaacterNameString, kMaxNameBytes, kCharacterCount);
    }
};

class GameController : public Component, public GameControllerSettings {
public:
    // Shared by all instances; they outlive scene reloads.
    static inline GameController* manager = nullptr;
    static inline float GameSpeed = 7.0f;  // forward speed of the run, units per second
    static inline bool isPlayAgain = false;

    // The game scene's build index.
    static constexpr int kGameScene = 2;

    Ref<UIManager> _UIManager;  // owner of every panel switched here
    float speedUPTime = 5.0f;   // time left until the next speed step
    int32_t Coin = 0;
    int32_t availableKeys = 0;
    std::vector<Ref<Text>> CoinText;
    std::vector<Ref<Text>> keyTexts;
    bool isInGame = false;
    bool isGameEnd = false;
    float Score = 0.0f;
    float highScore = 0.0f;
    Ref<Text> scoreText;
    Ref<Text> coinsTextGameplay;
    Ref<Text> highScoreText;
    Ref<Text> endScore;
    Ref<Character> _char;
    Ref<Animator> _charAnimator;
    float reviveTime = 8.0f;
    bool isDied = false;
    int32_t keysRequiredToRevive = 1;
    Ref<Image> timerImageReset;
    bool isPaused = false;
    int32_t totalHoverBoardAvailable = 0;
    std::vector<Ref<Text>> hoverBoardText;
    Ref<GameObject> startingObjects;
    bool canIncreaseGameSpeed = false;
    Ref<CameraFollow> mainCameraFollow;
    bool onStartOnly = false;
    bool isOnDead = false;
    Ref<Button> watchAdButtonRevive, ReviveCloseButton, RunButtonRevive;
    Ref<Animator> startingCamera;
    Ref<GameObject> colliders;
    Ref<GameObject> box;
    bool onlyOnce = false;
    bool tutRight = false, tutLeft = false, tutAllInput = false, tutUp = false, tutDown = false;
    bool canInputSwipe = false;
    bool isInCutScene = true;
    WaitRealSeconds zoomOutCamera{0.0f}, zoomInOnFollower{0.5f}, guardActive{0.6f}, playerPanic{0.3f},
        getOnPlayerBack{1.5f};
    WaitSeconds setGameStart{2.2f};
    bool onlyOnStart = false;
    bool isDiedOnce = false;
    bool adShown = false;
    Ref<Text> scoreRemainingFromHighScoreTxt;
    Ref<CameraShake> cameraShake;
    int32_t gameplayCoins = 0;
    bool isReviveVideo = false;
    WaitRealSeconds waitSeconds{3.0f}, restForTimer{3.1f}, waitSeconds2{3.5f};

    // The character roster (its prices and names are settings, above). Lists are indexed by character number (0, 1,
    // 2) unless told; an entry that is not there is skipped.
    int32_t characterNumber = 0;                       // the character on view on the character screen
    std::vector<Ref<GameObject>> character;            // the character screen's figures
    std::vector<Ref<GameObject>> gameplayChracters;    // the run's figures, each a child of the runner
    Ref<Text> characterPurchaseText;                   // the price of the character on view
    Ref<Text> characterName;                           // the name of the character on view
    Ref<GameObject> buyButton, selectButton;           // exactly one shows: buy for one not owned, select for one owned
    std::vector<Ref<GameObject>> tickImages;           // a tick on the slot of the character on view
    Ref<GameObject> hero1NormalImage, hero1GrayImage;  // slot 0's picture while character 0 is on view, and otherwise
    // Entry 0: slot 0's button; entries 1 and 2: the highlighted button of slots 1 and 2, shown while that character
    // is on view and owned.
    std::array<Ref<GameObject>, 3> unLockedCharacterButtons;
    std::array<Ref<GameObject>, 2> lockedCharacterButtons;  // the plain buttons of slots 1 and 2
    std::array<Ref<GameObject>, 2> lockedImages;            // the padlocks over slots 1 and 2, while not owned
    Ref<WorldBendingController> curveWorldController;       // its pivot follows the played runner's head
    // How long the not-enough-coins notice of a failed purchase stays up.
    static constexpr float kCashNoticeSeconds = 1.5f;

    void StartGame();
    void AfterFewSec();
    void FewSecLater();
    void AfterOneSec();
    Routine StartingCutScene();
    void EndGame();
    void GameOverFunction();
    void HomeFunction();
    void PlayAgainFunction();
    void CloseGame();
    Routine LoadScene();
    void UpdateCoinsText();
    void CoinsOnGameplay();
    void UpdateKeysText();
    void UpdateHoverBoardFunction();
    void HoverBoardFunction(bool isActive);
    void GameOverPanelAfterPickup();
    void DisableThings();
    void DisableBox();
    void DisableStartingObject();
    void DisableAllPanels();

    // Revive, pause and resume.
    void RevivePlayerOnDeath();
    void WatchVideoRevive();
    void RewardAfterRevive();
    void AfterFewSecAd();
    void CloseRevivePanel();
    void PauseGameFunction();
    void ResumeGameFunction();
    Routine ResumeGameUnPausedFunction();
    Routine ResetTimer();

    // The roster's operations.
    void SelectCharacterButtons(int characterNum);
    void BuyCharacter();
    void DisableFewSec();
    void DisableCashPanel(bool isEnable);
    void PlayFromCharacterSelection();
    void ResetCharacterPlayerIfNotPurchased();
    void BackToMainMenu();
    void ButtonsManager();
    void SelectCharacter();
    // Whether the profile owns character `number` ("playerunlocked" followed by the number reads 1).
    static bool IsCharacterOwned(int number);
    // The played character as stored ("selectedPlayer"); a stored number outside 0..2 reads as character 0.
    static int StoredSelectedPlayer();

    // Score text as the live label shows it: whole points, zero-padded to seven digits.
    static void FormatScore(float score, char (&out)[32]);

    const NamedCalls& Calls() const override;
    void OnCreate() override;
    void OnActivate() override;
    void OnDestroyed() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void ShowScore();
    void RefreshLabels(const std::vector<Ref<Text>>& labels, int32_t value);
    FollowGuard* Guard() const;
    void ReviveOffer(float dt);
    // Shows or hides one of the menu controller's panels, if both are there.
    template <class Panel>
    void Show(Panel panel, bool shown) {
        if (UIManager* ui = _UIManager.Get()) SetShown(ui->*panel, shown);
    }
    void SetMainCamera(bool on);
    void ReviveRunner();
    void StoreSelectedPlayer(int number);
    int ViewedCharacter() const;

    // What the live score label was last given.
    const Text* shownScoreLabel = nullptr;
    long long shownScore = 0;
    char shownScoreText[32] = {};
};

}  // namespace lr
