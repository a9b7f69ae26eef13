#pragma once
// The player's runner: lanes, forward motion, jumping, rolling, ground sensing, its animation, and the start of
// every stumble and death. One lives in a game scene; Character::main points at it.
//
// Geometry: the runner moves along +z, up is +y, the lanes are at x = -3, 0, 3 (the SIDE values), ground at y = 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "game/Event.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/physics/Physics.h"
#include "platform/services/audio/AudioSource.h"
#include "runner/CharacterSettings.h"

namespace lr {

class CameraFollow;
class FollowGuard;
class ParticleEffect;
class SwipeControl;

// The scene's settings (JetY_value, SpeedDodge, JumpPower, SuperJumpPower, HaveGuard, FwdSpeed, JetSpeedMultiple,
// gravityMultiplayer) are public fields from CharacterSettings.
class Character : public Component, public CharacterSettings {
public:
    enum class State : int32_t { Idle = 0, Run = 1, Jump = 2, InAir = 3, Roll = 4 };
    enum class SIDE : int32_t { Left = -3, Mid = 0, Right = 3 };
    // Where a contact lies: across the obstacle, up the runner's body, along the runner's body.
    enum class HitX : int32_t { Left = 0, Mid = 1, Right = 2, None = 3 };
    enum class HitY : int32_t { UP = 0, Mid = 1, Down = 2, Low = 3, None = 4 };
    enum class HitZ : int32_t { Forward = 0, Mid = 1, Backward = 2, None = 3 };

    static inline Character* main = nullptr;  // the live runner

    // The entries of `clips`.
    static constexpr int kJumpSound = 0, kRollSound = 1, kLaneSound = 2, kLandSound = 3, kStumbleSound = 4,
                         kDeathSound = 5, kShoesJumpSound = 6;

    // Scene settings and state, in the order the design lists them.
    SIDE m_Side = SIDE::Mid;  // lane the runner is heading for
    State m_state = State::Idle;
    float gravity = 10.0f;  // extra downward force; recomputed every physics step
    bool InJump = false;
    bool InRoll = false;
    bool _isgrounded = false;  // backing field of IsGrounded
    bool CanInput = true;      // obeys input and moves; false once dead
    Ref<FollowGuard> guard;    // the chasing guard
    float curDistance = 0.6f;  // how far the guard is behind; < 1.25 makes a stumble fatal
    bool Dead = false;
    bool hitmovingtrain = false;  // the death was a hit by a moving train
    Ref<Animator> anim;           // the runner's animation controller
    Ref<CapsuleCollider> _col;    // solid body
    Ref<CapsuleCollider> bcol;    // hit volume (a trigger while running)
    // The runner's sounds, played once on its own source while "soundsetting" is 1: kJumpSound ... kShoesJumpSound.
    std::vector<AudioClip> clips;
    uint32_t GroundLayer = 0;   // layers that count as ground
    Ref<CameraFollow> cam;      // the follow camera, found on the first frame
    Ref<GameObject> _spraycan;  // prop shown until the run starts
    Ref<GameObject> magnetObject, jetObject, hoverboardObject, sneakerObjectLeft, sneakerObjectRight, shoesForDrChar1,
        shoesForDrChar2, jumpObject;  // power-up props, hidden on the first frame
    bool _haveMagnet = false, _haveJet = false, _haveHoverboard = false, _have2XCoins = false, _haveSneaker = false;
    bool blockCollision = false;
    bool IsStart = false;        // the first start of the scene has happened
    Ref<GameObject> headObject;  // head anchor for the camera
    Ref<AudioSource> coinSound;  // the coin sound, played as a coin is collected
    Ref<GameObject> headStars;   // effect over the head after lane changes, stumbles and hits
    bool canGiveInput = false;
    bool isStopController = false;               // the tutorial holds the physics step
    bool stopInputForTutorial = false;           // the tutorial holds the runner in place, animation frozen
    std::vector<Ref<Collider>> hitColliderTemp;  // obstacles hidden by a blast
    // Scene objects hidden while the power shoes are worn (what a high jump would poke through).
    std::vector<Ref<GameObject>> hideWhenInShoesPowerup;
    // Effects of coins, pickups, power-ups and saves; all but the revive's are skipped on a low-end phone.
    Ref<ParticleEffect> coinParticle, saveMeParticle, powerUpEnded, MagnetPickedUpParticleSystem,
        coins2XPickedUpParticleSystem, coins2XFollowingPlayer, magnetFollowingPlayer, particleSystemOnRemaingPowerup;

    // Watched properties: a write of a new value stores it, then invokes the event.
    bool IsGrounded() const { return _isgrounded; }
    void SetIsGrounded(bool value) { Write(_isgrounded, OnGroundChange, value); }
    bool swipeUp() const { return _swipeUp; }
    void SetSwipeUp(bool value) { Write(_swipeUp, OnSwipeUp, value); }
    bool swipeDown() const { return _swipeDown; }
    void SetSwipeDown(bool value) { Write(_swipeDown, OnSwipeDown, value); }
    bool swipeLeft() const { return _swipeLeft; }
    void SetSwipeLeft(bool value) { Write(_swipeLeft, OnSwipeLeft, value); }
    bool swipeRight() const { return _swipeRight; }
    void SetSwipeRight(bool value) { Write(_swipeRight, OnSwipeRight, value); }

    void StartGame();
    void ResetMe();
    void ResetValues();
    void ResetRunningState(bool isResetRunningState);
    void JumpUp(bool v);
    void RollDown(bool v);
    void SwipeLeftDelegate(bool swipe);
    void SwipeRightDelegate(bool swipe);
    void GroundChangeDelegte(bool v);
    void ResetRollColl();
    void PlayAnimation(std::string_view _anim);
    void InputHandle();
    void CheckGround();
    void ClimbGround();
    Routine RollForce();

    // Contacts: where a contact lies on the obstacle (x) and on the runner's hit volume (y, z), from the world
    // boxes of the hit volume (`runner`) and the obstacle (`other`).
    static HitX GetHitX(const Bounds& runner, const Bounds& other);
    static HitY GetHitY(const Bounds& runner, const Bounds& other);
    static HitZ GetHitZ(const Bounds& runner, const Bounds& other);
    void OnCollision(Collider& col);
    void Stumble(std::string_view _anim, int layer);
    void DeathPlayer(std::string_view _anim);
    void ActiveCollision();
    void CallRevivePanelFewSecLater();
    void SaveMe();
    void BlastNeighbourItems();
    void EnableDestroyedObjects();
    // The spray-can moments of the start area (scene bindings): the can's shake and spray sounds.
    void CanShake();
    void CanSpray();
    Routine ResetCol(float v);
    // Lets the follow camera switch to following; a delayed call, so a stumble's stop of the runner's routines
    // cannot leave the camera waiting forever.
    void ReleaseCamera();

    // Power-ups: each Enable switches one on for the runner (props, flags, pose, bar, sound) and each Disable
    // switches it off again, whether or not it was on. The pickups call the Enables, the power-up manager the
    // Disables when a bar runs out, death and the blast the Disables to end everything at once.
    void EnableMagnet();
    void DisableMagnet();
    void Enable2XCoins();
    void Disable2XCoins();
    void EnableJet();
    void DisableJet();
    void EnableSneakers();
    void DisableSneakers();
    void EnableHoverboards();
    void DisableHoverboard();
    // The hoverboard's protection without the board; bound from the scene if at all.
    void EnableJump();
    void DisableJump();
    // The double tap: a hoverboard from the player's stock, when no power-up is on and the stock allows.
    void CheckHoverboardAvailability();
    bool IsHighDevice() const { return isHighDevice; }

    HitX LastHitX() const { return hitX; }
    HitY LastHitY() const { return hitY; }
    HitZ LastHitZ() const { return hitZ; }
    Collider* LastCollision() const { return lastcollision.Get(); }

    // Read by tests and the camera.
    SIDE LastSideValue() const { return LastSide; }
    bool StopAllStateValue() const { return StopAllState; }
    float TimerValue() const { return timer; }
    const glm::vec3& Target() const { return pos; }
    float SmoothedX() const { return x; }

    const NamedCalls& Calls() const override;
    void OnCreate() override;
    void OnActivate() override;
    void OnDestroyed() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void MovingTrainDeath();
    void EndRoll();
    void Write(bool& field, const OnVariableChangeDelegate& event, bool value) {
        if (field == value) return;
        field = value;
        if (event.HasHandlers()) event.Invoke(value);
    }
    bool RunHalted() const;
    // Heads for `side`; a change is logged as a lane event.
    void SetSide(SIDE side);
    void Nudge(float direction);
    void DodgeFeedback(bool left);
    // A swipe off the outer lane `edge`: a stumble against the side, once until the runner moves back in.
    void StumbleOffEdge(SIDE edge, std::string_view _anim);
    // A jump or roll began: the next animation waits for it, and the buffer gives up its first move, or all of
    // them when the `opposite` move is among them.
    void TakeBufferedMove(int32_t opposite);
    // After a hit the runner survives (board or revive): the guard drops back, the obstacles around are cleared
    // and the run goes on with collisions back shortly.
    void RunOnAfterHit();
    void SetLayerOneWeight(float weight);
    // What every power-up's start and end do first: the sound, and the manager's flags that hold the placement of
    // the next pickup (and the double tap) while a power-up runs.
    void PowerUpStarts();
    void PowerUpEnds(std::string_view operation, int index);
    // Plays an effect of the runner's on a capable phone.
    void PlayOnHighDevice(const Ref<ParticleEffect>& effect) const;
    void EndHoverboard(const char* name, bool soundOnEveryPhone);
    void SetItem(float item, float normal);
    void ShowSneakers(bool shown);
    // Logs a power-up switching on or off; only real changes make a line (the Disables also run for power-ups
    // that are off).
    void LogPowerUp(int index, bool on);
    // Whether the power-up of that index is on, as its start and end saw it.
    bool IsOn(int index) const;
    // Plays one of `clips` once on the runner's source, if "soundsetting" is 1.
    void PlaySound(int index);

    float x = 0.0f;  // smoothed lateral position, following m_Side
    float y = 0.0f;  // smoothed height on the jet pack
    bool isHighDevice = true;
    OnVariableChangeDelegate OnGroundChange, OnSwipeDown, OnSwipeUp, OnSwipeLeft, OnSwipeRight;
    bool _swipeUp = false, _swipeLeft = false, _swipeRight = false, _swipeDown = false;
    HitX hitX = HitX::None;
    HitY hitY = HitY::None;
    HitZ hitZ = HitZ::None;
    float ColHeight = 0, ColCenterY = 0, BColHeight = 0, BColCenterY = 0;
    float _timer = 0.0f;
    SIDE LastSide = SIDE::Mid;
    bool StopAllState = false;  // while true, PlayAnimation plays nothing
    float timer = 0.0f;         // time left of the animation that holds StopAllState
    float lastJetmultiple = 0.0f;
    Ref<RigidBody> rigid;
    Ref<SwipeControl> _control;
    Ref<AudioSource> _source;  // plays `clips`; the source on the runner's own object
    glm::vec3 pos{0.0f};       // target position of the last physics step
    float lastItemValue = 0.0f;
    Ref<Collider> lastcollision;
    std::vector<Collider*> blastScratch;  // the blast's overlap query, reused
    uint8_t poweredOn = 0;                // power-ups on, a bit each, as their starts and ends saw them
};

}  // namespace lr
