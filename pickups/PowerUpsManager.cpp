/*
 * Keeps a scene's power-up state: the pool of pickups, the countdown to the next placement and the
 * bars of the running power-ups. OnFrame drives it: it answers a fresh pickup with slow motion and
 * banner timers, then, only in a live run and on a capable phone, calls Placement and CountDown.
 * Pickups find the manager through `ins` and work with it by setting its flags and calling
 * RemovePickup. OnFirstFrame must have loaded the durations and filled the pool before Place has
 * anything to lay out.
 */
#include "pickups/PowerUpsManager.h"

#include <algorithm>

#include "ads/_ads_manager.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "game/SoundManager.h"
#include "pickups/Pickup.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/services/Profile.h"
#include "runner/Character.h"
#include "ui/UIManager.h"
#include "world/EnvironmentGenerator.h"
#include "world/ObstacleManager.h"

namespace lr {

const NamedCalls& PowerUpsManager::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<PowerUpsManager>({
        {"DIsablePowerup", &PowerUpsManager::DIsablePowerup},
        {"InvokeFunctionReset", &PowerUpsManager::InvokeFunctionReset},
        {"ReverseAnimatorOnPublic", &PowerUpsManager::ReverseAnimatorOnPublic},
        {"DisablePowerUpsPanel", &PowerUpsManager::DisablePowerUpsPanel},
    });
    return calls;
}

// --- Lifecycle -------------------------------------------------------------------------------------------------

void PowerUpsManager::OnCreate() {
    ins = this;
    ifPowerUpActivated = isPowerupPresentInEnv = false;
    isMagnet = isShoes = isJet = is2XCoins = isHoverboard = false;
    // Range leaves out its upper end, hence the + 1: the defaults 5 and 9 give Range(5, 10), so 5
    // to 9 seconds. The copy below keeps the drawn value, since the countdown itself is used up.
    powerUpInstantiateTime = static_cast<float>(Random::Range(firstPlacementMin, firstPlacementMax + 1));
    firstPlacement = powerUpInstantiateTime;
}

void PowerUpsManager::OnDestroyed() {
    // Tested so that a manager destroyed late does not wipe the pointer of one created after it.
    if (ins == this) ins = nullptr;
}

void PowerUpsManager::OnFirstFrame() {
    using namespace keys;
    // The shoes key alone decides whether the profile is fresh, so all six durations must be
    // written together, as the other branch does.
    if (Profile::HasKey(kShoesTime)) {
        shoesTime = Profile::GetFloat(kShoesTime);
        magnetTime = Profile::GetFloat(kMagnetTime);
        jetsTime = Profile::GetFloat(kJetsTime);
        headStartTime = Profile::GetFloat(kHeadStartTime);
        hoverboardTime = Profile::GetFloat(kHoverboardTime);
        coins2XTime = Profile::GetFloat(kCoins2XTime);
    } else {
        shoesTime = magnetTime = jetsTime = headStartTime = hoverboardTime = coins2XTime = defaultDuration;
        for (const char* key : {kShoesTime, kMagnetTime, kJetsTime, kHeadStartTime, kHoverboardTime, kCoins2XTime}) {
            Profile::SetFloat(key, defaultDuration);
        }
    }
    SetPowerUpSliderValues();

    // The pool: one of each template, off the track under an inactive holder.
    Engine& engine = gameObject().engine();
    GameObject* holder = engine.CreateObject("PickupPool", &gameObject());
    holder->SetActive(false);
    poolRoot = holder;
    pool.reserve(powerUpPrefabs.size() * 2);
    for (size_t i = 0; i < powerUpPrefabs.size(); ++i) {
        // The entry stores the template's index i, not its place in the pool; the two drift apart
        // as soon as an empty template is skipped.
        if (powerUpPrefabs[i]) pool.push_back({i, engine.Instantiate(*powerUpPrefabs[i], holder), false});
    }
}

void PowerUpsManager::SetPowerUpSliderValues() {
    auto fill = [](const Ref<Image>& bar, float seconds) {
        // A duration of one second or more gives a full bar: 8 seconds is clamped to 1.
        if (bar) bar->fillAmount = std::clamp(seconds, 0.0f, 1.0f);
    };
    fill(shoesImage, shoesTime);
    fill(magnetImage, magnetTime);
    fill(jetsImage, jetsTime);
    fill(hoverboardImage, hoverboardTime);
    fill(coins2XImage, coins2XTime);
}

// --- The banner ------------------------------------------------------------------------------------------------

void PowerUpsManager::InvokeFunctionReset() { isResetTime = true; }

void PowerUpsManager::ReverseAnimatorOnPublic() {
    if (!pickedUpImage) return;
    if (Animator* banner = pickedUpImage->GetComponent<Animator>()) banner->Play("PowerUpPickedReversed");
}

void PowerUpsManager::DisablePowerUpsPanel() {
    if (pickedUpImage) pickedUpImage->SetActive(false);
    for (const Ref<GameObject>& icon : powerUpImages) {
        if (icon) icon->SetActive(false);
    }
}

// --- Each frame ------------------------------------------------------------------------------------------------

bool PowerUpsManager::RunIsLive() const {
    // A missing controller counts as not live, while a missing UIManager does not stop the run.
    const GameController* controller = gameController.Get();
    if (!controller || controller->isDied || controller->isGameEnd || !controller->isInGame || controller->isPaused) {
        return false;
    }
    const UIManager* ui = UIManager::ins;
    return !(ui && IsShown(ui->pausedPanel));
}

void PowerUpsManager::OnFrame() {
    // Handled before the live check, so a pickup taken in the frame in which the run stops still
    // gets its timers. Clearing the flag first makes one pickup start them once.
    if (isPowerUpPickedUp) {
        isPowerUpPickedUp = false;
        Time::SetScale(slowMotionScale);
        Invoke("InvokeFunctionReset", slowMotionSeconds);
        Invoke("ReverseAnimatorOnPublic", bannerReverseSeconds);
        Invoke("DisablePowerUpsPanel", bannerHideSeconds);
    }
    if (!RunIsLive()) return;
    // The slow motion ends on every phone: a low-end phone that ever saw a pickup would otherwise run slowed for
    // the rest of the run.
    if (isResetTime) {
        // InvokeFunctionReset only raises the flag, and the scale changes here, behind the live
        // check, so a timer expiring during a pause leaves the time scale alone.
        Time::SetScale(1.0f);
        isResetTime = false;
    }
    if (!_ads_manager::deviceRamCapability) return;
    Placement();
    CountDown();
}

void PowerUpsManager::Placement() {
    // The countdown stands still, and is not reset, while a pickup lies on the track, a power-up
    // runs or the tutorial has not been played.
    if (ifPowerUpActivated || isPowerupPresentInEnv || Profile::GetInt(keys::kTutorialPlayed) != 1) return;
    powerUpInstantiateTime -= Time::Delta();
    if (powerUpInstantiateTime > 0.0f || powerUpPrefabs.empty()) return;
    // Drawn anew before the checks below, so an expiry that places nothing waits a full new
    // interval instead of trying again on the next frame.
    powerUpInstantiateTime = static_cast<float>(Random::Range(placementMin, placementMax + 1));
    const int count = static_cast<int>(powerUpPrefabs.size());
    int drawn = Random::Range(0, count);
    // One mystery box until the menus clear the flag.
    if (drawn == 0 && count > 1 && UIManager::ins && UIManager::ins->isMysteryBoxPickedUp)
        drawn = Random::Range(1, count);
    // For example, a pickup passed 2 seconds after its placement with 8 on the countdown: it
    // expires at about 10, inside the 20 second gap, and only a new interval starts. If that is
    // 14, the next expiry at about 24 can place.
    if (enableOncePower) return;  // less than placementGap since the last one: only the countdown starts again
    // The gap starts only after a successful placement; a patch without a power-up point does not
    // use it up.
    if (!Place(static_cast<size_t>(drawn))) return;
    enableOncePower = true;
    isPowerupPresentInEnv = true;
    Invoke("DIsablePowerup", placementGap);
}

void PowerUpsManager::DIsablePowerup() { enableOncePower = false; }

bool PowerUpsManager::Place(size_t prefab) {
    const EnvironmentGenerator* generator = _EvnrionmentGenerator.Get();
    GameObject* patch = generator ? generator->latestEnvironment.Get() : nullptr;
    const ObstacleManager* obstacles = patch ? patch->GetComponent<ObstacleManager>() : nullptr;
    const GameObject* point = obstacles ? obstacles->powerupTransforms.Get() : nullptr;
    // Every missing link on the way, from generator to patch to obstacles to point, ends up as a
    // null point and is caught here, before a pickup is taken from the pool.
    if (!point || !powerUpPrefabs[prefab]) return false;
    Pooled* pickup = FreePickup(prefab);
    if (!pickup) return false;
    GameObject& object = *pickup->object;
    // A fresh pickup of its template: a taken mystery box or keys pickup has cleared its own kind.
    if (auto* own = object.GetComponent<Pickup>()) {
        if (const auto* original = powerUpPrefabs[prefab]->GetComponent<Pickup>()) own->CopyKind(*original);
    }
    object.transform.SetPosition(point->transform.Position());
    // The identity rotation (glm takes w first): the pickup stands upright whatever way the point
    // is turned.
    object.transform.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    pickup->placed = true;
    refferenceOfPowerUp = &object;
    // Moving it from the inactive holder to the patch is what brings it into play; RemovePickup
    // does the reverse.
    object.SetParent(patch, true);
    if (EventLog::IsOpen()) {
        const Pickup* kind = object.GetComponent<Pickup>();
        EventLog::Emit("placed",
                       {{"kind", kind ? Pickup::KindName(kind->FirstKind()) : "none"}, {"patch", patch->name}});
    }
    return true;
}

// The returned pointer aims into the vector and holds only until the pool grows again. Place is
// done with it before that can happen.
PowerUpsManager::Pooled* PowerUpsManager::FreePickup(size_t prefab) {
    for (Pooled& entry : pool) {
        if (entry.prefab == prefab && !entry.placed && entry.object) return &entry;
    }
    // Every pickup of this template still lies somewhere on the track: one more joins the pool.
    if (!poolRoot) return nullptr;
    pool.push_back({prefab, gameObject().engine().Instantiate(*powerUpPrefabs[prefab], poolRoot.Get()), false});
    return &pool.back();
}

// Works for pooled and foreign objects alike. A pooled pickup already off the track is left as it
// is, so removing it twice does no harm, and only an object found in no entry reaches Destroy.
void PowerUpsManager::RemovePickup(GameObject& pickup) {
    if (refferenceOfPowerUp.Get() == &pickup) refferenceOfPowerUp = nullptr;
    for (Pooled& entry : pool) {
        if (entry.object.Get() != &pickup) continue;
        if (entry.placed && poolRoot) {
            entry.placed = false;
            pickup.SetParent(poolRoot.Get(), false);
        }
        return;
    }
    gameObject().engine().Destroy(&pickup);
}

bool PowerUpsManager::IsPlaced(const GameObject& object) const {
    for (const Pooled& entry : pool) {
        // An object the pool did not make is never reported as placed, even if it stands on the
        // track.
        if (entry.object.Get() == &object) return entry.placed;
    }
    return false;
}

void PowerUpsManager::DestroyActivePowerUp() {
    if (refferenceOfPowerUp) RemovePickup(*refferenceOfPowerUp);
}

// Clears flags only. CountDown then skips all five bars, but panels, bar fills and the runner's
// own state stay as they are.
void PowerUpsManager::DisableAllPowerUps() { isHoverboard = isMagnet = isShoes = isJet = is2XCoins = false; }

// The bars of the running power-ups, in the order shoes, hoverboard, double coins, magnet, then the jet pack.
void PowerUpsManager::CountDown() {
    Character* runner = playerCharacter.Get();
    const float dt = Time::Delta();
    // Runs a bar down; true when it has just emptied.
    auto runsOut = [dt](const Ref<Image>& bar, float seconds) {
        // Without a bar nothing measures the time, so that power-up does not end here.
        if (!bar) return false;
        // A bar goes from 1 to 0 in `seconds`: with 8 seconds and a frame of 0.02 it loses 0.0025
        // a frame, so it takes about 400 frames. The floor of a millisecond prevents a division by
        // zero.
        bar->fillAmount -= dt / std::max(seconds, 1e-3f);
        return bar->fillAmount <= 0.0f;
    };
    if (isShoes && runsOut(shoesImage, shoesTime)) {
        if (runner) runner->_haveSneaker = false;
        // Read again from the profile, so a duration stored during the run applies from the next
        // use. The other power-ups do the same.
        shoesTime = Profile::GetFloat(keys::kShoesTime);
        isShoes = false;
        SetShown(shoesUI, false);
        // Refilled after the panel is hidden, ready for the next pair of shoes.
        if (shoesImage) shoesImage->fillAmount = 1.0f;
        if (runner) runner->DisableSneakers();
    }
    if (isHoverboard && runsOut(hoverboardImage, hoverboardTime)) {
        isHoverboard = false;
        if (runner) runner->_haveHoverboard = false;
        hoverboardTime = Profile::GetFloat(keys::kHoverboardTime);
        SetShown(hoverboardUI, false);
        if (runner) {
            SetShown(runner->hoverboardObject, false);
            runner->DisableHoverboard();
        }
    }
    if (is2XCoins && runsOut(coins2XImage, coins2XTime)) {
        is2XCoins = false;
        if (runner) runner->_have2XCoins = false;
        coins2XTime = Profile::GetFloat(keys::kCoins2XTime);
        SetShown(coins2XUI, false);
        if (runner) runner->Disable2XCoins();
    }
    if (isMagnet && runsOut(magnetImage, magnetTime)) {
        isMagnet = false;
        if (runner) runner->_haveMagnet = false;
        magnetTime = Profile::GetFloat(keys::kMagnetTime);
        SetShown(magnetUI, false);
        if (runner) runner->DisableMagnet();
    }
    if (isJet && runsOut(jetsImage, jetsTime)) {
        isJet = false;
        jetsTime = Profile::GetFloat(keys::kJetsTime);
        SetShown(jetsUI, false);
        if (runner) runner->DisableJet();
    }
}

// --- The manager's own trigger ---------------------------------------------------------------------------------

void PowerUpsManager::OnTriggerEnter(Collider& other) {
    // Separate from Pickup::OnTriggerEnter: this contact sets none of the running flags and
    // touches neither pool nor banner.
    GameObject& object = other.gameObject();
    if (!object.CompareTag("Player")) return;
    if (auto* runner = object.GetComponent<Character>()) runner->_haveSneaker = true;
    // The pickup's item sound plays whatever the sound setting.
    if (SoundManager* sounds = SoundManager::main) sounds->PlaySimpleClip(sounds->ItemPickup);
}

}  // namespace lr
