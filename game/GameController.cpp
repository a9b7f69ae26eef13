#include "game/GameController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/_ads_manager.h"
#include "chase/CameraFollow.h"
#include "chase/FollowGuard.h"
#include "game/ProfileKeys.h"
#include "game/SoundManageer.h"
#include "game/SoundManager.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Device.h"
#include "platform/services/Haptics.h"
#include "platform/services/Profile.h"
#include "platform/services/audio/Audio.h"
#include "runner/Character.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

// Devices with this much memory or less never speed up.
constexpr int kSpeedRampMemoryMB = 1200;
constexpr float kSpeedRampCeiling = 18.0f;
// Where the intro puts the guard, behind the runner's start.
constexpr glm::vec3 kIntroGuardPosition{0.0f, 0.0f, -2.5f};

void FormatWhole(float value, char (&out)[32]) { std::snprintf(out, sizeof out, "%.0f", static_cast<double>(value)); }

void SetInteractable(const Ref<Button>& button, bool value) {
    if (button) button->interactable = value;
}

void ClickSound() {
    if (SoundManageer::ins) SoundManageer::ins->ButtonSound();
}

}  // namespace

const NamedCalls& GameController::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<GameController>({
        {"AfterFewSec", &GameController::AfterFewSec},
        {"FewSecLater", &GameController::FewSecLater},
        {"AfterOneSec", &GameController::AfterOneSec},
        {"DisableThings", &GameController::DisableThings},
        {"AfterFewSecAd", &GameController::AfterFewSecAd},
        {"DisableFewSec", &GameController::DisableFewSec},
    });
    return calls;
}

FollowGuard* GameController::Guard() const { return _char ? _char->guard.Get() : nullptr; }

void GameController::SetMainCamera(bool on) {
    if (UIManager* ui = _UIManager.Get(); ui && ui->mainCameraa) ui->mainCameraa->SetEnabled(on);
}

void GameController::FormatScore(float score, char (&out)[32]) {
    std::snprintf(out, sizeof out, "%07lld", static_cast<long long>(std::trunc(score)));
}

// The live label changes a few times a second: a frame whose whole score is the one the label already shows leaves it.
void GameController::ShowScore() {
    Text* label = scoreText.Get();
    const auto whole = static_cast<long long>(std::trunc(Score));
    if (label == shownScoreLabel && whole == shownScore && label->text == shownScoreText) return;
    FormatScore(Score, shownScoreText);
    label->SetText(shownScoreText);
    shownScoreLabel = label;
    shownScore = whole;
}

void GameController::RefreshLabels(const std::vector<Ref<Text>>& labels, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    for (const Ref<Text>& label : labels) {
        if (label) label->SetText(text);
    }
}

// --- Creation and the first frame ------------------------------------------------------------------------------

void GameController::OnCreate() {
    isInGame = false;
    keysRequiredToRevive = 1;
    isPaused = false;
    Time::SetScale(1.0f);
    manager = this;
    reviveTime = 8.0f;
    if (startingObjects) startingObjects->SetActive(true);
    isInCutScene = true;

    if (!Profile::HasKey(keys::kTotalKeys)) {
        // First start: the defaults, in the order the profile has always been written. A key that is there
        // already is left alone: "TotalKeys" missing beside coins, a high score or owned characters is a profile
        // that lost that one row, not a first start, and its progress must not be written over.
        auto firstInt = [](const char* key, int32_t value) {
            if (!Profile::HasKey(key)) Profile::SetInt(key, value);
        };
        firstInt(keys::kTotalKeys, 5);
        firstInt(keys::kCoins, 0);
        if (!Profile::HasKey(keys::kHighScore)) Profile::SetFloat(keys::kHighScore, 0.0f);
        firstInt(keys::kTotalHoverBoard, 1);
        firstInt(keys::kPlayerUnlocked1, 0);
        firstInt(keys::kPlayerUnlocked2, 0);
        firstInt(keys::kPlayerUnlocked0, 1);
        firstInt(keys::kSelectedPlayer, 0);
    }
    highScore = Profile::GetFloat(keys::kHighScore);
    if (highScoreText) {
        // Whole points, as the end of a run shows it: a fraction of a point or an exponent ("1.23457e+06") on the
        // menu's best would only look broken.
        char text[32];
        FormatWhole(highScore, text);
        highScoreText->SetText(text);
    }
    Coin = Profile::GetInt(keys::kCoins);
    availableKeys = Profile::GetInt(keys::kTotalKeys);
    totalHoverBoardAvailable = Profile::GetInt(keys::kTotalHoverBoard);
    RefreshLabels(CoinText, Coin);
    RefreshLabels(keyTexts, availableKeys);
    RefreshLabels(hoverBoardText, totalHoverBoardAvailable);
    Haptics::Init();
    canIncreaseGameSpeed = Device::SystemMemoryMB() > kSpeedRampMemoryMB;
    if (SoundManager::main) SoundManager::main->Music(false);
}

void GameController::OnActivate() {
    manager = this;
    onlyOnStart = false;
    SetMainCamera(false);
}

void GameController::OnDestroyed() {
    if (manager == this) manager = nullptr;
}

void GameController::OnFirstFrame() {
    if (timerImageReset) timerImageReset->fillAmount = 1.0f;
    // The played character, as stored: its figure shows and its runner is the one the run, the camera and the
    // bend follow, after every launch and reload.
    characterNumber = StoredSelectedPlayer();
    ButtonsManager();
    SelectCharacter();
    if (_char) GameSpeed = _char->FwdSpeed;
    Audio::SetMasterVolume(1.0f);
    Invoke("AfterFewSec", 1.0f);
    if (_char) {
        if (Animator* own = _char->gameObject().GetComponent<Animator>()) own->SetRealTimeUpdate(true);
    }
    if (Profile::GetInt(keys::kTutorialPlayed) == 1) canInputSwipe = true;
    // A play-again reload goes straight into the intro; any other load shows the menu first.
    if (!isPlayAgain) EventLog::Emit("phase", {{"name", "Menu"}});
}

void GameController::AfterFewSec() {
    // The scene's start is over and the menu may take the back key, unless play was pressed within this first
    // second: then the intro has begun and keeps the flag, so the back key cannot open the quit panel over it.
    if (!onlyOnce) isInCutScene = false;
    if (isPlayAgain) {
        isPlayAgain = false;
        StartGame();
        if (UIManager* ui = _UIManager.Get()) ui->disableMenupanles();
        Show(&UIManager::bottomPanel, false);
        // The loading panel has covered the reload until now (see UIManager::EnableMainMenuPanel).
        Show(&UIManager::loadingGamePanel, false);
        isInCutScene = true;
    }
}

// --- The start of a run ----------------------------------------------------------------------------------------

void GameController::StartGame() {
    isInCutScene = true;
    isInGame = false;
    isGameEnd = false;
    if (SoundManager::MusicSetting()) SoundManager::GameplayMusic();
    if (FollowGuard* guard = Guard()) {
        guard->PlayStartShout();
        guard->EnableGuardFollow();
    }
    if (!onlyOnStart) {
        onlyOnStart = true;
        if (UIManager* ui = _UIManager.Get()) ui->disableMenupanles();
        Show(&UIManager::bottomPanel, false);
        Invoke("FewSecLater", 5.0f);
    }
    if (onlyOnce) {
        // A run already began in this scene: this start is a revive.
        if (_char) _char->StartGame();
        isInGame = true;
        EventLog::Emit("phase", {{"name", "Running"}});
        Invoke("FewSecLater", 3.0f);
        return;
    }
    onlyOnce = true;
    EventLog::Emit("phase", {{"name", "Intro"}});
    StartRoutine(StartingCutScene());
}

Routine GameController::StartingCutScene() {
    // The intro is seen through the main camera itself (the scene has no camera of its own for it), so the
    // camera comes on with the intro instead of going off.
    SetMainCamera(true);
    co_await zoomOutCamera;
    if (startingCamera) startingCamera->Play("CameraAnimatorr");
    co_await zoomInOnFollower;
    if (startingCamera) startingCamera->Play("FollwingAnimation");
    co_await guardActive;
    if (colliders) colliders->SetActive(true);
    if (FollowGuard* guard = Guard()) {
        guard->gameObject().transform.SetPosition(kIntroGuardPosition);
        if (guard->guardAnimator) guard->guardAnimator->Play("intro");
    }
    co_await playerPanic;
    if (startingCamera) startingCamera->Play("FocusOnPlayer");
    if (_char && _char->anim) _char->anim->SetBool("Start", true);
    if (FollowGuard* guard = Guard()) guard->gameObject().transform.SetPosition(kIntroGuardPosition);
    co_await getOnPlayerBack;
    if (_char) _char->StartGame();
    if (startingCamera) startingCamera->Play("BackupAnimation");
    if (_char) {
        _char->IsStart = true;
        _char->ResetMe();
    }
    DisableThings();
    SetMainCamera(true);
    co_await setGameStart;
    isInGame = true;
    EventLog::Emit("phase", {{"name", "Running"}});
}

void GameController::FewSecLater() {
    Show(&UIManager::gamePlayPanel, true);
    if (UIManager* ui = _UIManager.Get()) ui->DisableUIPanelsAll();
}

void GameController::AfterOneSec() { Show(&UIManager::pausedPanel, false); }

// --- Each frame ------------------------------------------------------------------------------------------------

void GameController::OnFrame() {
    const float dt = Time::Delta();
    if (isInGame && !isGameEnd) {
        if (!isDied && scoreText) ShowScore();
        const bool runnerDead = _char && _char->Dead;
        if (Time::Scale() != 0.0f && !isPaused && !runnerDead) {
            if (_charAnimator && _charAnimator->Speed() > 0.5f) {
                Score += GameSpeed * dt * static_cast<float>(multiple);
            }
            if (Score >= highScore) highScore = Score;
        }
        // The score once a second of game time, on the second, in whole points as the live label shows it; not
        // once the runner is down, when it no longer counts.
        if (!runnerDead && std::floor(Time::Now()) > std::floor(Time::Now() - dt)) {
            EventLog::Emit("score", {{"value", static_cast<int64_t>(std::trunc(Score))}});
        }
        if (canIncreaseGameSpeed) {
            speedUPTime -= dt;
            if (speedUPTime < 0.0f && GameSpeed < kSpeedRampCeiling) {
                speedUPTime = static_cast<float>(Random::Range(12, 30));
                GameSpeed += 0.8f;
                EventLog::Emit("speed", {{"value", GameSpeed}});
                if (_char) {
                    if (_char->anim && _char->anim->Speed() <= 2.0f)
                        _char->anim->SetSpeed(_char->anim->Speed() + 0.01f);
                    if (_char->SpeedDodge <= 16.0f) {
                        _char->SpeedDodge += 1.4f;
                        if (mainCameraFollow) mainCameraFollow->childLerpSpeed += 0.5f;
                    }
                }
            }
        }
    }
    if (isDied && isGameEnd) ReviveOffer(dt);
}

void GameController::ReviveOffer(float dt) {
    if (!onStartOnly) {
        onStartOnly = true;
        SetInteractable(ReviveCloseButton, true);
        SetInteractable(watchAdButtonRevive, true);
        if (availableKeys >= 1) SetInteractable(RunButtonRevive, true);
    }
    if (!isOnDead && availableKeys <= 0) SetInteractable(RunButtonRevive, false);
    reviveTime -= dt;
    float fill = 1.0f;
    if (timerImageReset) {
        timerImageReset->fillAmount -= 0.125f * dt;
        fill = timerImageReset->fillAmount;
    }
    if (reviveTime <= 0.0f || fill <= 0.1f) {
        reviveTime = 8.0f;
        GameOverFunction();
    }
    if (reviveTime <= 1.5f) {
        isOnDead = true;
        SetInteractable(watchAdButtonRevive, false);
    }
}

// --- The end of a run ------------------------------------------------------------------------------------------

void GameController::EndGame() {
    CancelInvoke("FewSecLater");
    CancelInvoke();
    Show(&UIManager::pausedPanel, false);
    Show(&UIManager::revivePanel, true);
    SetMainCamera(false);
    isDied = true;
    isInGame = false;
    isGameEnd = true;
    EventLog::Emit("phase", {{"name", "ReviveOffer"}});
    SoundManager::MusicDown();
    if (PowerUpsManager* powerUps = PowerUpsManager::ins) powerUps->DisableAllPowerUps();
    if (scoreRemainingFromHighScoreTxt) {
        const float missing = highScore - Score;
        if (missing > 0.0f) {
            char text[160];
            std::snprintf(text, sizeof text, "in <size=50><color=#FFE14B><b>%lld</b></color></size> points",
                          static_cast<long long>(std::trunc(missing)));
            scoreRemainingFromHighScoreTxt->SetText(text);
        } else {
            scoreRemainingFromHighScoreTxt->SetText("ACHIEVED! RUN MORE");
        }
    }
    Show(&UIManager::pausedPanel, false);
    Invoke("AfterOneSec", 0.5f);
}

void GameController::GameOverFunction() {
    if (isDiedOnce) return;
    Time::SetScale(1.0f);
    Show(&UIManager::revivePanel, false);
    char text[32];
    if (endScore) {
        FormatWhole(Score, text);
        endScore->SetText(text);
    }
    SetMainCamera(false);
    const UIManager* ui = _UIManager.Get();
    if (highScore <= Score) {
        if (highScoreText) {
            FormatWhole(highScore, text);
            highScoreText->SetText(text);
        }
        Profile::SetFloat(keys::kHighScore, highScore);
        Show(&UIManager::highScorePanel, true);
    } else if (ui && ui->isKeysPickedUp) {
        Show(&UIManager::openKeyPanel, true);
    } else if (ui && ui->isMysteryBoxPickedUp) {
        Show(&UIManager::openMysteryBoxPanel, true);
    } else {
        Show(&UIManager::deathPanel, true);
        if (SoundManager::MusicSetting()) SoundManager::EndingMusic();
        adShown = true;
    }
    isDied = isDiedOnce = isGameEnd = true;
    isInGame = false;
    EventLog::Emit("phase", {{"name", "GameOver"}});
    SetInteractable(watchAdButtonRevive, true);
    UpdateCoinsText();
}

void GameController::GameOverPanelAfterPickup() {
    Show(&UIManager::deathPanel, true);
    if (SoundManager::MusicSetting()) SoundManager::EndingMusic();
}

// --- Leaving ---------------------------------------------------------------------------------------------------

void GameController::HomeFunction() {
    EventLog::Emit("phase", {{"name", "Reloading"}});
    StartRoutine(LoadScene());
    ClickSound();
    Time::SetScale(1.0f);
    SetMainCamera(false);
    Show(&UIManager::deathPanel, false);
    Show(&UIManager::pausedPanel, false);
    Show(&UIManager::loadingGamePanel, true);
}

Routine GameController::LoadScene() {
    co_await WaitRealSeconds{0.1f};
    Time::SetScale(1.0f);
    // Silent while the scene reloads; the new scene's first frame turns the sound up again.
    Audio::SetMasterVolume(0.0f);
    co_await WaitRealSeconds{2.8f};
    Engine& engine = gameObject().engine();
    engine.LoadScene(engine.ActiveSceneIndex());
}

void GameController::PlayAgainFunction() {
    ClickSound();
    SetMainCamera(false);
    isPlayAgain = true;
    Show(&UIManager::deathPanel, false);
    HomeFunction();
}

void GameController::CloseGame() { gameObject().engine().Quit(); }

// --- Counters and labels ---------------------------------------------------------------------------------------

void GameController::UpdateCoinsText() {
    Profile::SetInt(keys::kCoins, Coin);
    RefreshLabels(CoinText, Coin);
}

void GameController::CoinsOnGameplay() {
    if (!coinsTextGameplay) return;
    char text[32];
    std::snprintf(text, sizeof text, "%d", gameplayCoins);
    coinsTextGameplay->SetText(text);
}

void GameController::UpdateKeysText() {
    Profile::SetInt(keys::kTotalKeys, availableKeys);
    RefreshLabels(keyTexts, availableKeys);
}

void GameController::UpdateHoverBoardFunction() {
    totalHoverBoardAvailable = Profile::GetInt(keys::kTotalHoverBoard);
    RefreshLabels(hoverBoardText, totalHoverBoardAvailable);
}

void GameController::HoverBoardFunction(bool isActive) { Show(&UIManager::buyHoverBoardPanel, isActive); }

// --- The start area --------------------------------------------------------------------------------------------

void GameController::DisableThings() {
    if (colliders) colliders->SetActive(false);
    if (box) box->SetActive(false);
}

void GameController::DisableBox() {
    if (colliders) colliders->SetActive(true);
    if (_char) _char->StartGame();
    Invoke("DisableThings", 1.2f);
}

void GameController::DisableStartingObject() {
    if (startingObjects) gameObject().engine().Destroy(startingObjects.Get());
}

void GameController::DisableAllPanels() {
    if (UIManager* ui = _UIManager.Get()) ui->disableMenupanles();
    Show(&UIManager::characterSelectionPanel, false);
}

// --- Revive ----------------------------------------------------------------------------------------------------

// What both revives do once they have decided to go on: the run restarts at once, the runner in the middle lane
// with the obstacles around it cleared, the camera back behind it and the end panels gone.
void GameController::ReviveRunner() {
    isDied = false;
    isGameEnd = false;
    reviveTime = 8.0f;
    if (timerImageReset) timerImageReset->fillAmount = 1.0f;
}

void GameController::RevivePlayerOnDeath() {
    if (availableKeys < keysRequiredToRevive) return;
    availableKeys = std::max(availableKeys - 1, 0);
    ReviveRunner();
    Profile::SetInt(keys::kTotalKeys, availableKeys);
    UpdateKeysText();
    StartGame();
    if (_char) {
        if (_char->IsHighDevice() && _char->saveMeParticle) _char->saveMeParticle->Play();
        _char->BlastNeighbourItems();
        _char->m_Side = Character::SIDE::Mid;
    }
    if (mainCameraFollow) mainCameraFollow->RestCameraChildValue();
    if (UIManager* ui = _UIManager.Get()) ui->DisableEndingPanels();
    SetMainCamera(true);
    SetInteractable(watchAdButtonRevive, true);
}

void GameController::WatchVideoRevive() {
    // The countdown runs on until the reward comes back (or does not).
    isReviveVideo = true;
    if (_ads_manager* ads = _ads_manager::Instance()) ads->showRewarded_ad();
}

void GameController::RewardAfterRevive() {
    Time::SetScale(1.0f);
    Invoke("AfterFewSecAd", 0.2f);
}

void GameController::AfterFewSecAd() {
    UIManager* ui = _UIManager.Get();
    if (ui && IsShown(ui->deathPanel)) {
        // The run ended while the advert played: the reward comes too late to revive anything.
        isInGame = false;
        if (_char) _char->Dead = true;
        isDied = true;
        SetShown(ui->deathPanel, true);
        SetShown(ui->highScorePanel, false);
        SetShown(ui->openMysteryBoxPanel, false);
        return;
    }
    ReviveRunner();
    StartGame();
    if (_char) {
        if (_char->IsHighDevice() && _char->saveMeParticle) _char->saveMeParticle->Play();
        _char->BlastNeighbourItems();
        _char->m_Side = Character::SIDE::Mid;
    }
    Show(&UIManager::deathPanel, false);
    if (mainCameraFollow) mainCameraFollow->RestCameraChildValue();
    if (ui) ui->DisableEndingPanels();
    SetMainCamera(true);
    if (_ads_manager* ads = _ads_manager::Instance()) {
        ads->isLastSmallBannerShow = true;
        ads->show_Banner(AdPosition::Top);
    }
}

void GameController::CloseRevivePanel() {
    ClickSound();
    SetMainCamera(false);
    Show(&UIManager::revivePanel, false);
    GameOverFunction();
}

// --- Pause and resume ------------------------------------------------------------------------------------------

void GameController::PauseGameFunction() {
    if (_char && _char->Dead) return;
    Show(&UIManager::gamePlayPanel, false);
    Show(&UIManager::pausedPanel, true);
    isPaused = true;
    if (_char) {
        _char->ResetRunningState(false);
        if (_char->hoverboardObject) _char->hoverboardObject->SetActive(false);
    }
    if (SoundManager::main) SoundManager::main->Music(false);
    Time::SetScale(0.0f);
    EventLog::Emit("phase", {{"name", "Paused"}});
    _ads_manager* ads = _ads_manager::Instance();
    if (ads && ads->isAdsInilized) ads->show_interstitial_Ad();
}

void GameController::ResumeGameFunction() {
    ClickSound();
    Show(&UIManager::afterPausedWaitPanel, true);
    Show(&UIManager::pausedPanel, false);
    StartRoutine(ResumeGameUnPausedFunction());
    StartRoutine(ResetTimer());
}

Routine GameController::ResumeGameUnPausedFunction() {
    co_await waitSeconds;
    Time::SetScale(1.0f);
    // The board the pause hid comes back while its power-up still runs.
    if (PowerUpsManager::ins && PowerUpsManager::ins->isHoverboard && _char && _char->hoverboardObject) {
        _char->hoverboardObject->SetActive(true);
    }
    if (SoundManager::MusicSetting() && SoundManager::main) SoundManager::main->Music(true);
    Show(&UIManager::afterPausedWaitPanel, false);
    if (UIManager* ui = _UIManager.Get()) ui->SetSoundEffectValues();
    Time::SetScale(1.0f);
    isPaused = false;
    EventLog::Emit("phase", {{"name", "Running"}});
    if (_char) _char->ResetRunningState(true);
    Audio::SetMasterVolume(1.0f);
    co_await waitSeconds2;
    Show(&UIManager::gamePlayPanel, true);
    Time::SetScale(1.0f);
}

Routine GameController::ResetTimer() {
    co_await restForTimer;
    Time::SetScale(1.0f);
}

}  // namespace lr
