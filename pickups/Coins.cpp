/*
 * Runs a coin's life: waiting on the track, being touched or pulled in by the magnet, counting,
 * hiding and coming back. OnFrame follows the active power-ups, while OnTriggerEnter and
 * DisableCoinManually are the two ways to collect; both set the same two latches, so a coin counts
 * once until ResetCoins clears them. CoinsRotation spins the coins of a row after the frame's
 * other work, sharing one computed turn among coins and rows.
 */
#include "pickups/Coins.h"
#include "pickups/CoinsRotation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <glm/gtc/quaternion.hpp>

#include "ads/_ads_manager.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "game/SoundManager.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Haptics.h"
#include "platform/services/Profile.h"
#include "runner/Character.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

constexpr int kCoinPulseMilliseconds = 20;
constexpr float kHopStep = 0.1f;  // per frame, up and down
constexpr float kHopTop = 0.75f;  // the rise ends once the coin is above this
constexpr float kPairDepth = 0.1f;

const glm::quat kUpright(1.0f, 0.0f, 0.0f, 0.0f);

void Show(const Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Without a controller the run counts as halted; without a runner it does not.
bool RunHalted() {
    const GameController* controller = GameController::manager;
    if (!controller || controller->isPaused || controller->isDied || controller->isGameEnd) return true;
    return Character::main && Character::main->Dead;
}

void PlayCoinSound(const Character& runner) {
    if (runner.coinSound && SoundManager::SoundSetting()) runner.coinSound->Play();
}

// The interface's runner comes first, the main one only when that is unset; null when there is
// neither.
Character* Runner() {
    if (UIManager::ins && UIManager::ins->playerCharacter) return UIManager::ins->playerCharacter.Get();
    return Character::main;
}

}  // namespace

// Invoke finds the reset by this name, so the string here and those in the two collection paths
// must stay the same.
const NamedCalls& Coins::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<Coins>({{"ResetCoins", &Coins::ResetCoins}});
    return calls;
}

void Coins::OnCreate() {
    once = false;
    // The magnet moves the whole coin, so ResetCoins needs the place it started from.
    initialPosition = transform().LocalPosition();
    if (!childCoin) childCoin = gameObject().Child(0);
    EnableCoinsIfDisabled();
    coinCollider = gameObject().GetComponent<BoxCollider>();
    if (BoxCollider* box = coinCollider.Get()) {
        // The centre stays put while the height changes, so the underside is worked out from the
        // new height: a centre at 0.5 gives 0.5 - 0.25025 = 0.24975.
        const glm::vec3 size = box->Size();
        box->SetSize({size.x, minYValue, size.z});
        boxHeight = minYValue;
        boxBottom = box->Center().y - minYValue * 0.5f;
    }
    highDevice = _ads_manager::deviceRamCapability;
    if (!highDevice && childCoin) {
        childCoin->transform.SetLocalPosition(glm::vec3(0.0f));
        childCoin->transform.SetLocalRotation(kUpright);
    }
}

void Coins::EnableCoinsIfDisabled() {
    if (childCoin && !childCoin->ActiveSelf()) childCoin->SetActive(true);
}

// The box grows upward from its underside, so a tall box still starts where the coin's did.
// Only the coin sizes its box, so the height it last gave it stands for the box's own (asked for every frame).
void Coins::SetBoxHeight(float height) {
    // Exact comparison works because the heights passed in are copies of minYValue or maxYValue,
    // not computed values.
    if (height == boxHeight) return;
    BoxCollider* box = coinCollider.Get();
    if (!box) return;
    boxHeight = box->Size().y;
    if (boxHeight == height) return;
    const glm::vec3 size = box->Size();
    const glm::vec3 center = box->Center();
    box->SetSize({size.x, height, size.z});
    // Half the height above the kept underside: with the underside at 0.25, a height of 9 puts the
    // centre at 4.75 and the top at 9.25.
    box->SetCenter({center.x, boxBottom + height * 0.5f, center.z});
    boxHeight = height;
}

bool Coins::PairShown() const { return gameObject().Children().size() > 1 && childCoin1 && childCoin1->ActiveSelf(); }

void Coins::OnFrame() {
    if (RunHalted()) return;
    if (highDevice) {
        if (isUp) UpEffect();
        if (isDown) DownEffect();
    }
    const PowerUpsManager* powerUps = PowerUpsManager::ins;
    if (!powerUps) return;
    // The branches exclude each other, with the magnet first: while it pulls, neither the box
    // height nor the start of a pair is looked at, and a pair due in that time is set up once the
    // magnet ends.
    if (powerUps->isMagnet) {
        if (!player) {
            if (Character* runner = Runner()) player = &runner->gameObject();
        }
        if (!player) return;
        const glm::vec3 at = transform().Position();
        const glm::vec3 runner = player->transform.Position();
        distanceWithPlayer = glm::length(at - runner);
        if (distanceWithPlayer <= kMagnetReach) {
            // The distance is measured to the runner's feet, but the coin flies to a point 1.7
            // above them. kPullHeight must stay below kMagnetCollect (2.0), or a coin that has
            // arrived might never be near enough to collect.
            const glm::vec3 target = runner + glm::vec3(0.0f, kPullHeight, 0.0f);
            // At 60 frames a second the coin covers 15 / 60 = a quarter of the remaining way each
            // frame. The cap at 1 keeps a frame longer than 1/15 s from throwing it past the
            // target.
            transform().SetPosition(glm::mix(at, target, std::min(1.0f, kPullRate * Time::Delta())));
            if (distanceWithPlayer <= kMagnetCollect) DisableCoinManually();
        }
    } else if (!powerUps->is2XCoins) {
        const float height = powerUps->isShoes ? maxYValue : minYValue;
        if (height != boxHeight) SetBoxHeight(height);
    } else if (!once) {
        // Set up once for each double-coins period. The side offset is given again because
        // DisableDoubleCoin zeroes it.
        once = true;
        EnableDoubleCoins();
        sidePosition = 0.45f;
        isUp = true;
    }
    if (!powerUps->is2XCoins && onlyForDisable && once) {
        onlyForDisable = false;
        DisableDoubleCoin();
    }
}

// --- Double coins ----------------------------------------------------------------------------------------------

void Coins::EnableDoubleCoins() {
    // Armed even when no pair can be shown, so that the end of the period still reaches
    // DisableDoubleCoin and clears `once` for the next.
    onlyForDisable = true;
    if (!highDevice || !childCoin || !childCoin1) return;
    Transform& first = childCoin->transform;
    first.SetLocalPosition({-0.4f, 0.1f, kPairDepth});
    Transform& second = childCoin1->transform;
    // The second coin takes over the first one's rotation, so both keep turning in step. They
    // share one spot until the first hop frame moves them apart.
    second.SetLocalPosition(first.LocalPosition());
    second.SetLocalRotation(first.LocalRotation());
    second.SetLocalScale(first.LocalScale());
    childCoin1->SetActive(true);
}

// The height is tested before the step is applied, so from 0 the coin climbs 0.1, 0.2 and so on to
// 0.8, and the next frame finds it above 0.75 and turns to the fall.
void Coins::UpEffect() {
    upPosition += kHopStep;
    if (!childCoin) return;
    if (childCoin->transform.LocalPosition().y <= kHopTop) {
        childCoin->transform.SetLocalPosition({-sidePosition, upPosition, kPairDepth});
        if (gameObject().Children().size() > 1 && childCoin1) {
            childCoin1->transform.SetLocalPosition({sidePosition, upPosition, kPairDepth});
        }
    } else {
        isUp = false;
        isDown = true;
        downPosition = upPosition;
    }
}

// The side offsets are mirrored against the rise, so the two coins swap places at the top. The
// fall starts from the rise's last count and ends once the coin is no longer above 0.
void Coins::DownEffect() {
    downPosition -= kHopStep;
    if (!childCoin) return;
    if (childCoin->transform.LocalPosition().y > 0.0f) {
        childCoin->transform.SetLocalPosition({sidePosition, downPosition, kPairDepth});
        if (gameObject().Children().size() > 1 && childCoin1) {
            childCoin1->transform.SetLocalPosition({-sidePosition, downPosition, kPairDepth});
        }
    } else {
        isDown = false;
    }
}

// Leaves isUp set with no side offset, so on a high-end device the single coin makes one more hop,
// straight up and down.
void Coins::DisableDoubleCoin() {
    upPosition = 0.0f;
    sidePosition = 0.0f;
    isUp = true;
    once = false;
    if (childCoin) childCoin->transform.SetLocalPosition(glm::vec3(0.0f));
    Show(childCoin1, false);
}

// --- Collection ------------------------------------------------------------------------------------------------

void Coins::AddValue() {
    // The value depends on the runner's own flag, not on the pair being visible, which is why a
    // coin without a pair still counts 2.
    GameController* controller = GameController::manager;
    if (!controller) return;
    const Character* runner = Runner();
    const int32_t value = runner && runner->_have2XCoins ? 2 : 1;
    controller->Coin += value;
    controller->gameplayCoins += value;
    EventLog::Emit("coin", {{"value", value}, {"total", controller->Coin}});
    controller->UpdateCoinsText();
    controller->CoinsOnGameplay();
}

// A collected coin counts no more until its reset, so its box leaves the physics world meanwhile: a coin the magnet
// took follows the runner for 4.5 s, and moving dozens of live boxes every step is what a magnet run would spend
// its time on.
void Coins::HideCoin() {
    const bool pair = PairShown();
    Show(childCoin, false);
    if (pair) Show(childCoin1, false);
    if (coinCollider) coinCollider->SetEnabled(false);
}

// Both latches are set before anything else, so neither a second contact nor the magnet can count
// this coin again. Without the interface's runner the sound and burst are left out, but the coin
// still counts.
void Coins::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player") || onlyColliderOnce || onlyMatcheOnce) return;
    onlyColliderOnce = true;
    onlyMatcheOnce = true;
    if (Character* runner = UIManager::ins ? UIManager::ins->playerCharacter.Get() : nullptr) {
        PlayCoinSound(*runner);
        if (highDevice) {
            Haptics::Pulse(kCoinPulseMilliseconds);
            if (runner->coinParticle) runner->coinParticle->Play();
        }
    }
    AddValue();
    HideCoin();
    // Coins of the tutorial run stay collected.
    if (Profile::GetInt(keys::kTutorialPlayed) == 1) Invoke("ResetCoins", kResetSeconds);
    SetBoxHeight(minYValue);
}

// OnFrame calls this every frame while the coin is within collecting distance, even after it was
// taken; the latch lets only the first call through. Unlike a touch, this path schedules the reset
// during the tutorial as well.
void Coins::DisableCoinManually() {
    if (onlyMatcheOnce) return;
    onlyMatcheOnce = true;
    Character* runner = Runner();
    if (highDevice) {
        Haptics::Pulse(kCoinPulseMilliseconds);
        if (runner && runner->coinParticle) runner->coinParticle->Play();
    }
    if (runner) PlayCoinSound(*runner);
    onlyColliderOnce = true;
    AddValue();
    HideCoin();
    Invoke("ResetCoins", kResetSeconds);
    SetBoxHeight(minYValue);
}

// Undoes HideCoin and the magnet's pull: the latches open, the coin returns to its place, and its
// box rejoins the physics world so that it can be touched again.
void Coins::ResetCoins() {
    onlyColliderOnce = false;
    onlyMatcheOnce = false;
    Show(childCoin, true);
    if (PairShown()) Show(childCoin1, false);
    transform().SetLocalPosition(initialPosition);
    if (coinCollider) coinCollider->SetEnabled(true);
}

// --- The row's spin --------------------------------------------------------------------------------------------

void CoinsRotation::OnActivate() {
    if (!_ads_manager::deviceRamCapability) SetEnabled(false);
}

namespace {

// Bit for bit: equal bits give an equal turn.
bool SameBits(const glm::quat& a, const glm::quat& b) {
    // Relies on a quaternion being four 32-bit floats, 16 bytes in all. Unlike ==, this tells 0.0
    // from -0.0, which at worst costs a fresh computation.
    uint64_t x[2], y[2];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

bool SameBits(const glm::vec3& a, const glm::vec3& b) {
    uint32_t x[3], y[3];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}

// The turn of a frame, worked out once for every row that spins by the same angles (all of them, as a rule).
struct CoinSpin {
    glm::vec3 angles{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    bool known = false;

    // Remembers only the latest angles; rows with differing speeds recompute but still get the
    // right turn. The reference is overwritten by the next call with other angles, so callers
    // should copy it.
    const glm::quat& Turn(const glm::vec3& radians) {
        if (!known || !SameBits(radians, angles)) {
            angles = radians;
            turn = glm::quat(radians);
            known = true;
        }
        return turn;
    }
};

}  // namespace

void CoinsRotation::OnLateFrame() {
    const GameController* controller = GameController::manager;
    if (!controller || !controller->isInGame || RunHalted()) return;
    const float dt = Time::Delta();
    // The speeds are degrees a second: 180 at a frame of 1/60 s gives a turn of 3 degrees. The
    // cache belongs to the engine, so rows with equal speeds share it within a frame.
    const glm::quat turn = Engine::Current().Extension<CoinSpin>().Turn(
        glm::radians(glm::vec3(static_cast<float>(x), static_cast<float>(coinsSpeed), static_cast<float>(z)) * dt));
    const bool pairs = PowerUpsManager::ins && PowerUpsManager::ins->is2XCoins;
    // The coins of a row start upright and turn together, so they share one rotation bit for bit: the turn of a
    // rotation is worked out once and handed to each coin that had the same one.
    glm::quat from(1.0f, 0.0f, 0.0f, 0.0f);
    glm::quat to = from;
    bool known = false;
    auto spin = [&](Transform& coin) {
        const glm::quat& rotation = coin.LocalRotation();
        if (known && SameBits(rotation, from)) {
            coin.SetLocalRotationAsIs(to);
            return;
        }
        // `rotation` may refer to the transform's own value, so it is copied before the setter
        // changes it. The result is read back, so that later coins get exactly what this transform
        // stored.
        from = rotation;
        coin.SetLocalRotation(rotation * turn);
        to = coin.LocalRotation();
        known = true;
    };
    // Empty references are skipped. The second coin turns only while double coins are on.
    for (size_t i = coinsInList.size(); i-- > 0;) {
        const GameObject* coin = coinsInList[i].Get();
        if (!coin) continue;
        if (GameObject* first = coin->Child(0)) spin(first->transform);
        if (pairs && coin->Children().size() >= 2) spin(coin->Child(1)->transform);
    }
}

}  // namespace lr
