#pragma once
// A coin of a row along the track: a trigger box with its visible coin as a child. The runner collects it by
// touching it, or, while the magnet is on, the coin flies to the runner and is collected on the way. A collected
// coin hides and comes back at its place 4.5 s later (a coin touched in the tutorial run stays collected). While
// double coins are on it shows as a pair that hops and counts 2; while the power shoes are on its box reaches up
// so the high-jumping runner still gets it.
//
// The pair's second coin is made with the coin (hidden until double coins start), so starting them in a run
// clones nothing. On a low-end phone coins do not hop, the pair stays hidden (a coin still counts 2), and a
// collection gives no haptic pulse and no burst.

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

class BoxCollider;

class Coins : public Component {
public:
    static constexpr float kResetSeconds = 4.5f;
    static constexpr float kMagnetReach = 4.5f;    // the magnet pulls coins this close to the runner
    static constexpr float kMagnetCollect = 2.0f;  // and collects them this close
    static constexpr float kPullRate = 15.0f;      // fraction of the remaining way a second
    static constexpr float kPullHeight = 1.7f;     // a pulled coin flies to this height above the runner's feet

    Ref<GameObject> childCoin;   // the visible coin; the first child when unset
    Ref<GameObject> childCoin1;  // the pair's second coin, shown while double coins are on
    bool onlyColliderOnce = false;
    glm::vec3 initialPosition{0.0f};
    float distanceWithPlayer = 0.0f;
    Ref<GameObject> player;  // the runner's object; the menus' runner when unset
    Ref<BoxCollider> coinCollider;
    bool highDevice = true;
    bool once = false;           // the pair has been set up in this double-coins period
    bool onlyForDisable = true;  // the pair is to be taken down when double coins end
    float upPosition = 0.0f;
    float downPosition = 0.0f;
    float sidePosition = 0.45f;
    bool isUp = false, isDown = false;
    bool onlyMatcheOnce = false;  // collected, by either path, until the reset

    void EnableDoubleCoins();
    // Collected and not yet back.
    bool Collected() const { return onlyMatcheOnce || onlyColliderOnce; }
    float MinYValue() const { return minYValue; }
    float MaxYValue() const { return maxYValue; }

    const NamedCalls& Calls() const override;
    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void EnableCoinsIfDisabled();
    void UpEffect();
    void DownEffect();
    void DisableDoubleCoin();
    void DisableCoinManually();
    void ResetCoins();
    void AddValue();
    void SetBoxHeight(float height);
    void HideCoin();
    bool PairShown() const;

    float minYValue = 0.5005f;  // the trigger box's normal height
    float maxYValue = 9.0f;     // its height while the power shoes are on
    float boxBottom = 0.0f;     // the box's underside, kept when it grows
    float boxHeight = -1.0f;    // the height the coin last gave its box (none yet: below any it gives)
};

}  // namespace lr
