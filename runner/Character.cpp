/*
 * Runs the player's runner: input and contacts change its state, each physics step turns that
 * state into movement, and power-ups bend both. OnFrame polls the controls, the handlers attached
 * in OnFirstFrame make the moves, and OnPhysicsStep eases the body toward its lane and pushes it
 * forward. Contacts come in through OnTriggerEnter, are classed by where they overlap the runner,
 * and end in Stumble or DeathPlayer. The gap to the guard, curDistance, links these paths: a
 * stumble shrinks it, running widens it, and a stumble while it is small kills. Resetting after a
 * start, a revive or a hit taken by the board goes through ResetValues.
 */
#include "runner/Character.h"

#include <algorithm>
#include <cmath>

#include "ads/_ads_manager.h"
#include "chase/CameraFollow.h"
#include "chase/FollowGuard.h"
#include "game/Approach.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "game/SoundManager.h"
#include "input/PlayerControls.h"
#include "input/SwipeControl.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Haptics.h"
#include "platform/services/Profile.h"
#include "ui/UIManager.h"
#include "world/EnvironmentGenerator.h"

namespace lr {
namespace {

constexpr float kFallResetHeight = -2.0f;  // below this the runner is put back on the ground
// Below this gap a stumble kills, a dead runner is caught, and the gap recovers at half speed. A
// stumble sets the gap to 0.6, which then grows by 0.1 a second, so it takes (1.25 - 0.6) / 0.1 =
// 6.5 seconds of running before another stumble can be survived.
constexpr float kFatalGuardDistance = 1.25f;
constexpr int kDeathPulseMilliseconds = 250;
constexpr int kBlastPulseMilliseconds = 120;

}  // namespace

// Delayed calls go by name: the strings given to Invoke and CancelInvoke in this class must match
// the entries here exactly, so a renamed or newly scheduled method needs its entry changed too.
const NamedCalls& Character::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<Character>({
        {"ResetMe", &Character::ResetMe},
        {"ActiveCollision", &Character::ActiveCollision},
        {"CallRevivePanelFewSecLater", &Character::CallRevivePanelFewSecLater},
        {"EnableDestroyedObjects", &Character::EnableDestroyedObjects},
        {"ReleaseCamera", &Character::ReleaseCamera},
        // The ends of the power-ups, which a scene may schedule (and each cancels for itself).
        {"DisableMagnet", &Character::DisableMagnet},
        {"Disable2XCoins", &Character::Disable2XCoins},
        {"DisableJet", &Character::DisableJet},
        {"DisableSneakers", &Character::DisableSneakers},
        {"DisableHoverboard", &Character::DisableHoverboard},
        {"DisableJump", &Character::DisableJump},
    });
    return calls;
}

// --- Lifecycle -------------------------------------------------------------------------------------------------

void Character::OnCreate() {
    main = this;
    isHighDevice = _ads_manager::deviceRamCapability;
}

void Character::OnActivate() { main = this; }

void Character::OnDestroyed() {
    // Another character may have become main since, by being created or activated later; its
    // pointer must not be cleared by this one's end.
    if (main == this) main = nullptr;
}

void Character::OnFirstFrame() {
    // Without the guard, neither the start nor a stumble pulls curDistance down to 0.6, and the
    // physics step no longer moves the guard. This has to be settled before the first StartGame.
    if (!isHighDevice) HaveGuard = false;
    if (anim) anim->Play("Idle");
    lastJetmultiple = JetSpeedMultiple;
    _control = gameObject().GetComponent<SwipeControl>();
    rigid = gameObject().GetComponent<RigidBody>();
    _source = gameObject().GetComponent<AudioSource>();
    cam = gameObject().engine().FindComponent<CameraFollow>();
    if (_col) {
        // The standing sizes are read once, while the colliders are still at full height. RollDown
        // halves these values and ResetRollColl restores them, so repeated rolls cannot shrink the
        // runner bit by bit.
        ColHeight = _col->Height();
        ColCenterY = _col->Center().y;
    }
    if (bcol) {
        BColHeight = bcol->Height();
        BColCenterY = bcol->Center().y;
    }
    if (_spraycan) _spraycan->SetActive(true);
    // The moves below run from these events and not straight from InputHandle, which just sets the
    // swipe values. The handlers are also called with false, which is why the move methods test
    // their argument first or among their guards.
    OnGroundChange.Attach([this](bool v) { GroundChangeDelegte(v); });
    OnSwipeUp.Attach([this](bool v) { JumpUp(v); });
    OnSwipeDown.Attach([this](bool v) { RollDown(v); });
    OnSwipeLeft.Attach([this](bool v) { SwipeLeftDelegate(v); });
    OnSwipeRight.Attach([this](bool v) { SwipeRightDelegate(v); });
    stopInputForTutorial = false;
    for (Ref<GameObject>* prop : {&magnetObject, &jetObject, &hoverboardObject, &sneakerObjectLeft, &shoesForDrChar2,
                                  &shoesForDrChar1, &sneakerObjectRight, &jumpObject}) {
        if (*prop) (*prop)->SetActive(false);
    }
    // The followers come with the scene, so their sparks are made then, and wait hidden for their power-ups.
    for (const Ref<ParticleEffect>* follower : {&magnetFollowingPlayer, &coins2XFollowingPlayer}) {
        if (*follower) (*follower)->gameObject().SetActive(false);
    }
}

// --- Starting and resetting ------------------------------------------------------------------------------------

void Character::StartGame() {
    // IsStart turns true in ResetValues, so the first start takes the path with the camera and
    // guard intro and a 0.55 second wait, while a later call resets the runner at once.
    if (IsStart) {
        ResetMe();
        return;
    }
    if (cam) cam->TakingPos = true;
    if (guard) guard->gameObject().transform.SetPosition({0.0f, 0.0f, -3.0f});
    // 0.6 is chosen against two limits: it is above the 0.5 below which ResetMe would widen the
    // gap to 5, and below kFatalGuardDistance, so a stumble in the first seconds of a run is
    // fatal.
    if (HaveGuard) curDistance = 0.6f;
    if (guard) guard->StartRun();
    Invoke("ResetMe", 0.55f);
}

// Puts the runner back into a plain run from any state, death included. It undoes what
// MovingTrainDeath does to the collider and body, but leaves m_Side and the position alone, so a
// revived runner goes on in the lane it was in.
void Character::ResetValues() {
    IsStart = true;
    SetLayerOneWeight(0.0f);
    ResetRollColl();
    if (anim) anim->Play("run");
    if (_col) _col->SetTrigger(false);
    hitmovingtrain = false;
    if (rigid) {
        rigid->SetUseGravity(true);
        rigid->SetKinematic(false);
    }
    m_state = State::Run;
    timer = 0.0f;
    y = 0.0f;
    if (cam) cam->IsDead = false;
    // A RollForce routine that is still going needs no stopping here: its loop tests InRoll and
    // leaves when it next resumes.
    Dead = InJump = InRoll = StopAllState = false;
    CanInput = true;
    hitZ = HitZ::None;
    hitX = HitX::None;
    hitY = HitY::None;
    blockCollision = false;
    if (_spraycan) _spraycan->SetActive(false);
    if (_control) _control->isCanPlayNextAnimation = true;
}

void Character::ResetMe() {
    ResetValues();
    Invoke("ReleaseCamera", 0.2f);
    if (guard) guard->ResetGuard();
    // A gap that has closed, such as the 0 left after the guard caught the runner, becomes 5. The
    // 0.6 set by StartGame is not below 0.5 and stays, so the guard starts close behind.
    if (curDistance < 0.5f) curDistance = 5.0f;
}

void Character::ReleaseCamera() {
    if (cam) cam->PosTaken = true;
}

// False saves the animator's "item" value and replaces it with 4; true puts the saved value back.
// The calls have to alternate, because a second false in a row would save the 4 itself and lose
// the real value.
void Character::ResetRunningState(bool isResetRunningState) {
    if (!anim) return;
    if (isResetRunningState) {
        m_state = State::Run;
        anim->SetFloat("item", lastItemValue);
    } else {
        lastItemValue = anim->GetFloat("item");
        anim->SetFloat("item", 4.0f);
    }
}

// --- Each frame ------------------------------------------------------------------------------------------------

bool Character::RunHalted() const {
    // With no controller the run counts as going on. Both OnFrame and OnPhysicsStep ask this
    // first, so a pause stops input, timers and movement together.
    const GameController* controller = GameController::manager;
    return controller && (controller->isPaused || controller->isDied || controller->isGameEnd);
}

void Character::OnFrame() {
    if (RunHalted()) return;
    InputHandle();
    FwdSpeed = GameController::GameSpeed;
    if (HaveGuard && guard) guard->curDis = curDistance;

    Transform& body = transform();
    glm::vec3 position = body.Position();
    // The height alone is reset; x and z are kept, so falling through the ground does not cost the
    // runner its lane or distance.
    if (position.y < kFallResetHeight) body.SetPosition({position.x, 0.0f, position.z});

    if (Dead && HaveGuard) {
        if (curDistance < kFatalGuardDistance) {
            // The guard closes in at 5 units a second, so a gap of 0.6 is gone in about 0.12
            // seconds. At 0 the physics step switches from Follow to DirectPos, which is given the
            // runner's own position.
            curDistance = MoveToward(curDistance, 0.0f, 5.0f * Time::Delta());
            if (hitmovingtrain) {
                if (guard) guard->HitMovingTrain();
                // Clearing the flag makes HitMovingTrain a single call for one hit; the return
                // skips the ordinary catch in this frame.
                hitmovingtrain = false;
                return;
            }
            if (guard) guard->CaughtPlayer();
            if (anim) anim->Play("caught1");
            if (UIManager::ins) UIManager::ins->canEnableCrackImage = true;
        } else {
            curDistance = 1000.0f;  // the guard has lost the runner
        }
    }
    // A dead runner stops here: its ground state and its clip timer are left as they were until
    // ResetValues gives input back.
    if (!CanInput) return;
    CheckGround();
    timer = MoveToward(timer, 0.0f, Time::Delta());
    // The timer holds the length of a jump or stumble clip. The exact comparison relies on
    // MoveToward landing on its target and not passing it. With the timer at 0 this block runs
    // every frame, so a layer-one weight of 1 set elsewhere lasts no longer than a running timer.
    if (timer == 0.0f) {
        StopAllState = false;
        SetLayerOneWeight(0.0f);
    }
}

void Character::InputHandle() {
    if (CanInput) {
        SwipeControl* control = _control.Get();
        // The keys (the player's own, A/D/W/S and the arrows unless changed) and a gamepad's d-pad, stick and face
        // buttons are the desktop's swipes: while the tutorial runs they pass the same gates as a swipe.
        const PlayerControls& controls = PlayerControls::Get();
        // A key press counts straight away when there is no swipe control or the tutorial has been
        // played. Otherwise AdmitKey decides, so a key cannot skip a tutorial step that a swipe
        // would have to obey.
        auto key = [control, &controls](ControlAction action, SwipeControl::Direction direction) {
            if (!controls.Pressed(action)) return false;
            if (!control || Profile::GetInt(keys::kTutorialPlayed) == 1) return true;
            return control->AdmitKey(direction);
        };
        using D = SwipeControl::Direction;
        SetSwipeLeft(key(ControlAction::Left, D::Left) || (control && control->swipeLeft));
        SetSwipeRight(key(ControlAction::Right, D::Right) || (control && control->swipeRight));
        SetSwipeUp(key(ControlAction::Jump, D::Up) || (control && control->swipeUp));
        SetSwipeDown(key(ControlAction::Roll, D::Down) || (control && control->swipeDown));
    } else {
        // All four are set to false while input is off, so a swipe value from before a death does
        // not stay set until the revive.
        SetSwipeUp(false);
        SetSwipeDown(false);
        SetSwipeRight(false);
        SetSwipeLeft(false);
    }
}

void Character::CheckGround() {
    const Transform& body = transform();
    const glm::vec3 up = body.Up();
    // The cast starts 0.75 above the feet. In a jump its centre travels 0.75, just to foot level,
    // so ground further down does not end the jump early. Otherwise it travels 1.1, 0.35 below the
    // feet, and small dips or a downhill slope still count as ground.
    const glm::vec3 origin = body.Position() + up * 0.75f;
    // Only whether there is ground matters here: without a hit to fill, the cast stops at the first ground it is
    // sure of.
    const bool grounded =
        Physics::SphereCast(origin, 0.1f, -up, InJump ? 0.75f : 1.1f, nullptr, GroundLayer, true, rigid.Get());
    SetIsGrounded(grounded);
}

// --- Each physics step -----------------------------------------------------------------------------------------

void Character::OnPhysicsStep() {
    if (RunHalted() || isStopController) return;
    const float step = Time::Delta();
    if (CanInput && !Dead) {
        // The gap widens to at most 50, and does so while the runner is alive and has input. It
        // grows by 0.1 a second inside the fatal distance and by 0.2 beyond it, which keeps the
        // danger after a stumble going longer.
        curDistance = MoveToward(curDistance, 50.0f, step * (curDistance < kFatalGuardDistance ? 0.1f : 0.2f));
    }
    // This comes before the CanInput test on purpose of order: after a death the runner no longer
    // moves, but the guard must still be brought up to it as OnFrame closes the gap.
    if (HaveGuard && guard) {
        const glm::vec3 at = transform().Position();
        if (curDistance > 0.0f) {
            guard->Follow(at, FwdSpeed);
        } else {
            guard->DirectPos(at);
        }
    }
    if (!CanInput) return;

    // The value of m_Side serves as the lane's x position. Each step covers a fraction of what is
    // left, so the move starts fast and settles softly; the clamp to 1 keeps a long step from
    // shooting past the lane.
    x += (static_cast<float>(m_Side) - x) * std::clamp(step * SpeedDodge, 0.0f, 1.0f);
    const float speedFactor = _haveJet ? JetSpeedMultiple : 1.0f;
    const glm::vec3 current = transform().Position();
    float heightChange = 0.0f;
    if (_haveJet) {
        if (rigid) rigid->SetUseGravity(false);
        gravity = 0.0f;
        // In flight, y is a smoothed height of its own that eases toward JetY_value. Since
        // heightChange is y - current.y, the next height comes out as y itself, within the limits
        // of -1 and 6 applied below; gravity is off so that it does not pull against this.
        y += (JetY_value - y) * std::clamp(step, 0.0f, 1.0f);
        heightChange = y - current.y;
    } else {
        gravity = _haveSneaker ? 8.0f : 7.0f;
        if (rigid) rigid->SetUseGravity(true);
    }
    pos = glm::vec3(x, std::clamp(current.y + heightChange, -1.0f, 6.0f), current.z + FwdSpeed * speedFactor * step);

    // The tutorial stop freezes the pose and returns before MovePosition, so pos is worked out but
    // not used. The first step after the flag clears sets the animator's speed back to 1.
    if (stopInputForTutorial) {
        if (Animator* own = gameObject().GetComponent<Animator>()) own->SetSpeed(0.0f);
        return;
    }
    // ClimbGround edits pos, so it has to run after pos is set and before MovePosition uses it.
    if (!_haveJet && !InJump && IsGrounded()) ClimbGround();
    if (rigid) rigid->MovePosition(pos);
    if (Animator* own = gameObject().GetComponent<Animator>()) own->SetSpeed(1.0f);

    if (!rigid) return;
    // Rolling pushes down with an impulse, which brings an airborne runner to the ground quickly.
    // Otherwise the full extra pull applies in the air, and a third of it, 7 / 3 or about 2.3,
    // when a jump is on while the ground is still felt. A plain run on the ground gets no extra
    // force.
    if (InRoll) {
        rigid->AddForce({0.0f, -gravity * gravityMultiplayer, 0.0f}, ForceMode::Impulse);
    } else if (IsGrounded() || _haveJet) {
        if (InJump) rigid->AddForce({0.0f, -gravity / 3.0f, 0.0f});
    } else {
        rigid->AddForce({0.0f, -gravity, 0.0f});
    }
}

// The solver alone lets a fast runner sink a few tenths into a slope before it pushes it out, enough for its feet to
// meet a train roof's front edge at the top of a ramp. On the ground and not jumping, the runner stands on the
// surface under its next position instead; only ever lifted, by at most a step's worth of climb.
void Character::ClimbGround() {
    constexpr float kCastStart = 0.75f;
    constexpr float kMaxClimb = 0.5f;
    const glm::vec3 up = transform().Up();
    RaycastHit hit;
    if (!Physics::SphereCast(pos + up * kCastStart, 0.1f, -up, kCastStart, &hit, GroundLayer, true, rigid.Get())) {
        return;
    }
    // The rise is measured from the next position, not the current one. With pos.y at 0.2, ground
    // at 0.5 is a rise of 0.3 and lifts the runner; ground at 0.8 is a rise of 0.6, over the
    // limit, and is left to the contact code as something to run into.
    const float rise = hit.point.y - pos.y;
    if (rise <= 0.0f || rise > kMaxClimb) return;
    pos.y = hit.point.y;
    if (rigid) {
        glm::vec3 velocity = rigid->Velocity();
        // Falling speed left in the body would press it back into the slope on the next step.
        // Upward speed is kept.
        if (velocity.y < 0.0f) rigid->SetVelocity({velocity.x, 0.0f, velocity.z});
    }
}

// --- Moves -----------------------------------------------------------------------------------------------------

void Character::JumpUp(bool v) {
    // A jump may start from a roll: InRoll is still set then, and RollForce sees InJump and ends
    // the roll. The InJump test stops a second jump in the frames before the ground check notices
    // that the runner has left the ground.
    if (_haveJet || (m_state != State::Run && m_state != State::Roll) || !IsGrounded() || !v || InJump) return;
    m_state = State::Jump;
    InJump = true;
    EventLog::Emit("jump");
    PlayAnimation("Jump");
    // This must follow PlayAnimation, which refuses to play while StopAllState is set. From here
    // until the timer runs out or the runner lands, clips started through PlayAnimation cannot cut
    // the jump short.
    StopAllState = true;
    timer = anim ? anim->CurrentStateLength(0) : 0.0f;
    if (HaveGuard && guard) guard->Jump();
    PlaySound(_haveSneaker ? kShoesJumpSound : kJumpSound);
    Transform& body = transform();
    const glm::vec3 position = body.Position();
    // The runner is lifted at once so that CheckGround loses the ground. Even the smaller lift of
    // 0.85 is enough, since the cast in a jump reaches just 0.1 below the feet.
    body.SetPosition(position + glm::vec3(0.0f, position.y <= 0.5f ? 1.8f : 0.85f, 0.0f));
    if (rigid) {
        glm::vec3 velocity = rigid->Velocity();
        // The vertical speed is replaced and not added to, so a runner that was sinking or
        // climbing a ramp jumps as fast as one on flat ground.
        velocity.y = _haveSneaker ? SuperJumpPower : JumpPower;
        rigid->SetVelocity(velocity);
    }
    TakeBufferedMove(1);
}

// Called when a jump or roll begins, with 1 from JumpUp and 0 from RollDown. If the waiting moves
// hold that value anywhere, they are all dropped; otherwise the oldest goes. With 1, a buffer of
// {0, 0} becomes {0}, and {0, 1} becomes empty.
void Character::TakeBufferedMove(int32_t opposite) {
    if (!_control) return;
    _control->isCanPlayNextAnimation = false;
    std::vector<int32_t>& buffer = _control->inputBuffer;
    if (buffer.empty()) return;
    if (std::find(buffer.begin(), buffer.end(), opposite) != buffer.end()) buffer.clear();
    if (!buffer.empty()) buffer.erase(buffer.begin());
}

void Character::RollDown(bool v) {
    // Both m_state and InRoll are tested because landing in the middle of a roll sets m_state back
    // to Run while the roll goes on. Being in the air is no obstacle: the roll then cuts the jump.
    if (!v || _haveJet || m_state == State::Roll || InRoll) return;
    InJump = false;
    InRoll = true;
    EventLog::Emit("roll");
    if (_col) {
        // Halving the centre along with the height keeps the feet in place. For a collider 1.8
        // high centred at 0.9, the roll gives 0.9 and 0.45, and the bottom stays at 0.
        _col->SetCenter({0.0f, ColCenterY * 0.5f, 0.0f});
        _col->SetHeight(ColHeight * 0.5f);
    }
    if (bcol) {
        const glm::vec3 center = bcol->Center();
        bcol->SetCenter({center.x, BColCenterY * 0.5f, center.z});
        bcol->SetHeight(BColHeight * 0.5f);
    }
    // Played directly, since PlayAnimation would refuse while a jump clip still holds
    // StopAllState.
    if (anim) anim->Play("Roll");
    m_state = State::Roll;
    PlaySound(kRollSound);
    StartRoutine(RollForce());
    TakeBufferedMove(0);
}

// Keeps the roll going for about 0.45 seconds, or until a jump starts or other code clears InRoll.
// The loop still waits one frame after clearing the flag, so the colliders grow back on the
// following frame. If the routine is stopped from outside, none of the cleanup below runs, and
// EndRoll has to do it.
Routine Character::RollForce() {
    InJump = false;
    float countdown = 0.45f;
    while (InRoll) {
        countdown -= Time::Delta();
        if (countdown <= 0.0f || InJump) InRoll = false;
        co_await NextFrame{};
    }
    m_state = State::Run;
    InJump = false;
    ResetRollColl();
    StopAllState = false;
    if (_control) _control->isCanPlayNextAnimation = true;
}

void Character::ResetRollColl() {
    if (_col) {
        _col->SetCenter({0.0f, ColCenterY, 0.0f});
        _col->SetHeight(ColHeight);
    }
    if (bcol) {
        const glm::vec3 center = bcol->Center();
        bcol->SetCenter({center.x, BColCenterY, center.z});
        bcol->SetHeight(BColHeight);
    }
}

// On landing, StopAllState is cleared after the "Landing" clip is asked for, so that clip is
// skipped if a jump or stumble clip is still running. A landing in a roll stays silent and keeps
// the roll's pose. Leaving the ground plays "Falling" just when no jump or held clip explains it.
void Character::GroundChangeDelegte(bool v) {
    if (v) {
        EventLog::Emit("land");
        InJump = false;
        m_state = State::Run;
        if (_control) _control->isCanPlayNextAnimation = true;
        if (!InRoll) {
            PlaySound(kLandSound);
            PlayAnimation("Landing");
        }
        StopAllState = false;
    } else if (!InJump && !StopAllState) {
        if (anim) anim->Play("Falling");
    }
    if (anim) anim->SetBool("IsGrounded", IsGrounded());
}

// --- Lane changes ----------------------------------------------------------------------------------------------

void Character::SetSide(SIDE side) {
    if (side == m_Side) return;
    m_Side = side;
    if (EventLog::IsOpen()) {
        const char* name = side == SIDE::Left ? "Left" : side == SIDE::Right ? "Right" : "Mid";
        EventLog::Emit("lane", {{"side", name}});
    }
}

// One frame's worth of movement at 50 units a second, about 0.83 at 60 frames a second. It gives
// an instant reaction but does not change x, so the next MovePosition puts the body back on the
// eased path to the lane.
void Character::Nudge(float direction) { transform().Translate({direction * 50.0f * Time::Delta(), 0.0f, 0.0f}); }

void Character::DodgeFeedback(bool left) {
    if (HaveGuard && guard) {
        if (left) {
            guard->LeftDodge();
        } else {
            guard->RightDodge();
        }
    }
    PlayAnimation(left ? "dodgeLeft" : "dodgeRight");
    PlaySound(kLaneSound);
    if (_control) _control->isCanPlayNextAnimation = true;
    if (headStars) headStars->SetActive(true);
}

void Character::SwipeLeftDelegate(bool swipe) {
    if (!swipe || m_state == State::Idle) return;
    // The lane changes in the air and in a roll too; this just decides whether the dodge clip,
    // sound and guard reaction go with it, so that they do not replace the jump or roll pose.
    const bool onGround = IsGrounded() && !InRoll;
    switch (m_Side) {
        case SIDE::Right:
            // From the right lane the nudge shows even in the air.
            Nudge(-1.0f);
            LastSide = SIDE::Right;
            SetSide(SIDE::Mid);
            if (onGround) DodgeFeedback(true);
            break;
        case SIDE::Mid:
            SetSide(SIDE::Left);
            if (onGround) {
                Nudge(-1.0f);
                DodgeFeedback(true);
            }
            break;
        case SIDE::Left: StumbleOffEdge(SIDE::Left, "stumbleOffLeft"); break;
    }
}

void Character::SwipeRightDelegate(bool swipe) {
    if (!swipe || m_state == State::Idle) return;
    const bool onGround = IsGrounded() && !InRoll;
    switch (m_Side) {
        case SIDE::Left:
            LastSide = SIDE::Left;
            SetSide(SIDE::Mid);
            if (onGround) {
                Nudge(1.0f);
                DodgeFeedback(false);
            }
            break;
        case SIDE::Mid:
            LastSide = SIDE::Mid;
            SetSide(SIDE::Right);
            if (onGround) {
                Nudge(1.0f);
                DodgeFeedback(false);
            }
            break;
        case SIDE::Right: StumbleOffEdge(SIDE::Right, "stumbleOffRight"); break;
    }
}

void Character::StumbleOffEdge(SIDE edge, std::string_view _anim) {
    // LastSide also works as a latch. Once the runner has stumbled off an edge it holds that edge,
    // and more swipes the same way do nothing until another lane is recorded there. Otherwise a
    // repeated swipe would be a second stumble within the fatal gap.
    if (LastSide == edge || _haveJet) return;
    LastSide = edge;
    Stumble(_anim, 0);
    if (_control) _control->isCanPlayNextAnimation = true;
    if (headStars) headStars->SetActive(true);
}

// The polite way to start a clip: it gives way to a held clip and to death. Clips that must win,
// such as stumbles, deaths and "run" after a reset, call the animator directly.
void Character::PlayAnimation(std::string_view _anim) {
    if (StopAllState || Dead || !anim) return;
    anim->Play(_anim);
}

void Character::SetLayerOneWeight(float weight) {
    if (anim && anim->LayerCount() > 1) anim->SetLayerWeight(1, weight);
}

void Character::PlaySound(int index) {
    // An index past the clips set up for this character is silent, so a shorter list of sounds
    // does no harm.
    if (!_source || index < 0 || static_cast<size_t>(index) >= clips.size() || !SoundManager::SoundSetting()) return;
    _source->PlayOneShot(clips[static_cast<size_t>(index)]);
}

// --- Stumbles and death ----------------------------------------------------------------------------------------

// --- Contacts --------------------------------------------------------------------------------------------------

namespace {

constexpr float kSideBand = 0.33f;  // units from either side of an obstacle that count as its edge

// The middle of the stretch two ranges share: 0 to 1 and 0.6 to 2 share 0.6 to 1, giving 0.8. The
// three hit tests use it as the point of contact.
float OverlapMiddle(float aMin, float aMax, float bMin, float bMax) {
    return (std::max(aMin, bMin) + std::min(aMax, bMax)) * 0.5f;
}

bool IsBlastable(const GameObject& object) {
    for (const char* tag : {"Train", "Ramp", "Bush", "MovingTrain", "Obstacles"}) {
        if (object.CompareTag(tag)) return true;
    }
    return false;
}

}  // namespace

Character::HitX Character::GetHitX(const Bounds& runner, const Bounds& other) {
    // Measured in units from the obstacle's left edge, so the edge bands stay equally wide on wide
    // and narrow things. With an obstacle from 0 to 2 and a runner from 1.5 to 2.3, the middle is
    // 1.75, above 2 - 0.33, so Right. On obstacles narrower than 0.66 the bands overlap and Right
    // wins, being tested first.
    const float r = OverlapMiddle(runner.min.x, runner.max.x, other.min.x, other.max.x) - other.min.x;
    if (r > other.Size().x - kSideBand) return HitX::Right;
    if (r < kSideBand) return HitX::Left;
    return HitX::Mid;
}

Character::HitY Character::GetHitY(const Bounds& runner, const Bounds& other) {
    const float c = OverlapMiddle(runner.min.y, runner.max.y, other.min.y, other.max.y);
    // A fraction of the runner's own height, not the obstacle's. For a runner from 0 to 1.8, a
    // barrier up to 0.5 gives 0.25 / 1.8 = 0.14, Low; one up to 1.0 gives 0.28, Down; a tall train
    // gives 0.5, Mid; a beam from 1.4 up gives 0.89, UP. The box is half as high in a roll, so the
    // same barrier then ranks higher.
    const float r = (c - runner.min.y) / runner.Size().y;
    if (r < 0.2f) return HitY::Low;
    if (r < 0.33f) return HitY::Down;
    if (r < 0.72f) return HitY::Mid;
    return HitY::UP;
}

Character::HitZ Character::GetHitZ(const Bounds& runner, const Bounds& other) {
    const float c = OverlapMiddle(runner.min.z, runner.max.z, other.min.z, other.max.z);
    // A fraction of the runner's depth, with the front at 1. Meeting something head-on overlaps
    // just the front, near 1, so Forward. Moving sideways into a long train overlaps the whole
    // depth, which gives 0.5 and so Mid.
    const float r = (c - runner.min.z) / runner.Size().z;
    if (r < 0.25f) return HitZ::Backward;
    if (r < 0.72f) return HitZ::Mid;
    return HitZ::Forward;
}

void Character::OnTriggerEnter(Collider& other) {
    // The hit volume is a trigger: a solid obstacle entering it is a contact. Triggers (recycle volumes, vehicle
    // starts) and the floor are not.
    const GameObject& object = other.gameObject();
    if (object.CompareTag("Player") || object.CompareTag("Floor") || object.CompareTag("Nothing")) return;
    // DeathPlayer clears CanInput, so further contacts of a dead runner are ignored and cannot
    // start a second death.
    if (!CanInput || other.IsTrigger()) return;
    OnCollision(other);
}

void Character::MovingTrainDeath() {
    // The collider and body are changed before DeathPlayer, and the order matters: with a
    // hoverboard on, DeathPlayer runs ResetValues, which turns both back and clears
    // hitmovingtrain. Done afterwards, these lines would leave the saved runner kinematic and
    // unable to be moved by forces.
    if (_col) _col->SetTrigger(true);
    if (rigid) rigid->SetKinematic(true);
    hitmovingtrain = true;
    DeathPlayer("death_movingTrain");
    if (UIManager::ins) UIManager::ins->EnableScreenCrack();
    if (headStars) headStars->SetActive(true);
}

void Character::OnCollision(Collider& col) {
    if (!bcol) return;
    // While rolling this box is half as high, which is how a roll passes under things that would
    // hit a standing runner.
    const Bounds runnerBox = bcol->WorldBounds();
    const Bounds otherBox = col.WorldBounds();
    hitX = GetHitX(runnerBox, otherBox);
    hitY = GetHitY(runnerBox, otherBox);
    hitZ = GetHitZ(runnerBox, otherBox);
    const GameObject& object = col.gameObject();
    if (object.CompareTag("Bush")) col.SetTrigger(true);  // the same bush is not met again
    lastcollision = &col;

    const bool ramp = object.CompareTag("Ramp");
    const bool movingTrain = object.CompareTag("MovingTrain");
    const bool train = object.CompareTag("Train") || movingTrain;
    auto stars = [this] {
        if (headStars) headStars->SetActive(true);
    };
    auto deathOrMovingTrain = [&] {
        if (movingTrain) {
            MovingTrainDeath();
        } else {
            DeathPlayer("death_bounce");
            stars();
        }
    };

    // Head-on in the middle of the obstacle: the height decides, and the order of the tests
    // matters because the earlier ones take cases away from the later. Ramps are left out of most
    // of them, so running up one from the ground does nothing here, and neither does a low hit
    // taken while rolling on the ground, unless it is tagged Obstacles.
    if (hitZ == HitZ::Forward && hitX == HitX::Mid) {
        if (hitY == HitY::Low && object.CompareTag("Obstacles")) {
            col.SetTrigger(true);  // a barrier clipped low stops counting
            Stumble("stumble_low", 0);
        } else if (hitY == HitY::Low && !InRoll && !ramp) {
            if (train) {
                DeathPlayer("death_lower");
            } else {
                Stumble("stumble_low", 0);
            }
            stars();
        } else if (hitY == HitY::Down && object.CompareTag("Bush")) {
            Stumble("stumble_low", 0);
            stars();
        } else if (hitY == HitY::Down && !ramp) {
            DeathPlayer("death_lower");
            stars();
        } else if (hitY == HitY::Mid && !ramp) {
            deathOrMovingTrain();
        } else if (hitY == HitY::UP) {
            DeathPlayer("death_upper");
            stars();
        } else if (hitY == HitY::Low && !IsGrounded()) {
            // By now a low hit can just be a ramp or a hit during a roll, the other low ones
            // having been taken above. On the ground these are let through; in the air they kill.
            DeathPlayer("death_bounce");
            stars();
        }
        return;
    }
    if (hitZ == HitZ::Mid) {
        // The runner's side is against the obstacle, usually from a lane change. A contact at
        // middle height and away from the edges kills, one near an edge sends the runner back.
        if (hitX == HitX::Mid && hitY == HitY::Mid && !ramp) {
            deathOrMovingTrain();
        } else if (hitY == HitY::Low && !InRoll && !ramp) {
            if (movingTrain) {
                MovingTrainDeath();
            } else {
                Stumble("stumble_low", 0);
                stars();
            }
        } else if (hitX == HitX::Left) {
            // LastSide is taken as the lane the runner came from, so a blocked lane change is
            // turned back instead of pressing on into the obstacle.
            SetSide(LastSide);
            Stumble("stumbleSideLeft", 0);
        } else if (hitX == HitX::Right) {
            SetSide(LastSide);
            Stumble("stumbleSideRight", 0);
        }
        return;
    }
    // Forward or backward at the obstacle's edge: a corner.
    if (hitX == HitX::Left) {
        // Corner clips belong to animator layer 1, so its weight is raised first and Stumble is
        // told to time that layer. OnFrame lowers the weight again when the timer runs out. The
        // runner keeps its lane, and a contact behind it away from the edges does nothing.
        SetLayerOneWeight(1.0f);
        Stumble("stumbleCornerLeft", 1);
    } else if (hitX == HitX::Right) {
        SetLayerOneWeight(1.0f);
        Stumble("stumbleCornerRight", 1);
    }
}

// --- Stumbles and death ----------------------------------------------------------------------------------------

void Character::EndRoll() {
    if (!InRoll) return;
    InRoll = false;
    ResetRollColl();
    // The state may have moved on since the roll began, to Jump for example, and is then left
    // alone.
    if (m_state == State::Roll) m_state = State::Run;
    if (_control) _control->isCanPlayNextAnimation = true;
}

void Character::Stumble(std::string_view _anim, int layer) {
    EventLog::Emit("stumble", {{"anim", _anim}});
    StopAllState = true;
    _timer = 0.0f;
    if (anim) anim->Play(_anim);
    StopAllRoutines();
    // The roll's own routine was just stopped, and it is what ends a roll: end it here, so a stumble never leaves
    // the runner stuck at half height and pushed down.
    EndRoll();
    // Started after StopAllRoutines, which would otherwise stop it too. If an earlier stumble's
    // ResetCol was cut off while the hit volume was solid, this new one still ends by making it a
    // trigger again.
    StartRoutine(ResetCol(0.05f));
    timer = anim ? anim->CurrentStateLength(layer) : 0.0f;
    // Tested before the gap is reset to 0.6 below, so what counts is how far away the guard was
    // when the runner stumbled. At 5 the runner gets away with it and the gap drops to 0.6; at
    // 0.9, three seconds later, it dies.
    if (curDistance < kFatalGuardDistance) {
        DeathPlayer("stumbleFall");
        return;
    }
    if (HaveGuard && guard) guard->Stumble();
    if (cam) cam->ShakeCam();
    if (HaveGuard) curDistance = 0.6f;
    PlaySound(kStumbleSound);
    hitZ = HitZ::None;
    hitX = HitX::None;
    hitY = HitY::None;
}

// Makes the hit volume solid for a moment and then a trigger again. OnTriggerEnter relies on it
// being a trigger, so the second half must run for contacts to go on counting.
Routine Character::ResetCol(float v) {
    if (bcol) bcol->SetTrigger(false);
    co_await WaitSeconds{v};
    if (bcol) bcol->SetTrigger(true);
}

// The one way to die, also used by a stumble with the guard close, so a hoverboard saves the
// runner from that as well. Without a board it stops input and movement at once, lets OnFrame
// bring the guard in, and leaves the end of the game to a delayed call.
void Character::DeathPlayer(std::string_view _anim) {
    if (_haveHoverboard) {
        // The board takes the hit: clear the obstacles around and run on. The blast ends every power-up, the board
        // with them, so the next fatal hit kills.
        RunOnAfterHit();
        if (SoundManager* sounds = SoundManager::main; sounds && SoundManager::SoundSetting()) {
            sounds->PlaySimpleClip(sounds->crash);
        }
        DisableHoverboard();
        Haptics::Pop();
        PlayOnHighDevice(particleSystemOnRemaingPowerup);
        if (_control) {
            _control->isCanPlayNextAnimation = true;
            _control->inputBuffer.clear();
        }
        return;
    }
    EventLog::Emit("death", {{"anim", _anim}});
    EventLog::Emit("phase", {{"name", "Dying"}});
    if (_control) _control->isCanPlayNextAnimation = false;
    Haptics::Pulse(kDeathPulseMilliseconds);
    Dead = true;
    StopAllState = true;
    CanInput = false;
    if (cam) cam->IsDead = true;
    // The 1.9 seconds leave time for the death clip and the guard's catch before EndGame is
    // called.
    Invoke("CallRevivePanelFewSecLater", 1.9f);
    if (UIManager* ui = UIManager::ins) {
        SetShown(ui->gamePlayPanel, false);
        SetShown(ui->pausedPanel, false);
    }
    SetLayerOneWeight(0.0f);
    if (anim) anim->Play(_anim);
    PlaySound(kDeathSound);
    if (cam) cam->ShakeCam();
    // Clears hitmovingtrain even when OnFrame did not use it up, as happens when there is no guard
    // or it was too far behind.
    Invoke("ActiveCollision", 0.3f);
    SoundManager::MusicDown();
    if (_control) _control->inputBuffer.clear();
    // Dead is already true here, which keeps DisableSneakers from playing "run" over the death
    // clip. The hoverboard is not in this list because this point is reached without one.
    Disable2XCoins();
    DisableJet();
    DisableMagnet();
    DisableSneakers();
}

void Character::ActiveCollision() {
    hitmovingtrain = false;
    blockCollision = false;
}

void Character::CallRevivePanelFewSecLater() {
    if (UIManager* ui = UIManager::ins) {
        SetShown(ui->pausedPanel, false);
        SetShown(ui->gamePlayPanel, false);
    }
    if (GameController::manager) GameController::manager->EndGame();
}

// Shared by the hoverboard's rescue and SaveMe. A gap of 5 is well above the fatal 1.25, so the
// next stumble is survived. ResetValues comes after the blast: ending the jet or sneakers changes
// animator values and poses, and the run must start from the final ones.
void Character::RunOnAfterHit() {
    if (HaveGuard && guard) guard->ResetGuard();
    curDistance = 5.0f;
    PlayOnHighDevice(saveMeParticle);
    BlastNeighbourItems();
    hitmovingtrain = false;
    ResetValues();
    Invoke("ActiveCollision", 0.3f);
}

void Character::SaveMe() {
    RunOnAfterHit();
    if (SoundManager* sounds = SoundManager::main; sounds && SoundManager::SoundSetting()) {
        sounds->PlaySimpleClip(sounds->SaveDeath);
    }
    if (SoundManager::MusicSetting()) SoundManager::GameplayMusic();
    if (GameController::manager) GameController::manager->StartGame();
}

void Character::BlastNeighbourItems() {
    Haptics::Pulse(kBlastPulseMilliseconds);
    // A pending return from an earlier blast would bring obstacles back too soon, perhaps right in
    // front of the runner. Those objects stay listed in hitColliderTemp, and when this blast hides
    // something too, they come back with it after 7.5 seconds.
    CancelInvoke("EnableDestroyedObjects");
    blastScratch.clear();
    Physics::OverlapSphere(transform().Position(), 15.0f, blastScratch);
    bool any = false;
    for (Collider* collider : blastScratch) {
        GameObject& object = collider->gameObject();
        if (!IsBlastable(object)) continue;
        object.SetActive(false);
        hitColliderTemp.emplace_back(collider);
        any = true;
    }
    if (any) Invoke("EnableDestroyedObjects", 7.5f);
    // The hoverboard is ended under both its names, since each end cancels just the delayed call
    // that carries its own name.
    Disable2XCoins();
    DisableHoverboard();
    DisableJet();
    DisableMagnet();
    DisableSneakers();
    DisableJump();
}

void Character::EnableDestroyedObjects() {
    for (const Ref<Collider>& collider : hitColliderTemp) {
        // An object can be gone by the time the 7.5 seconds are up, so its reference is tested
        // before use.
        if (collider) collider->gameObject().SetActive(true);
    }
    hitColliderTemp.clear();
}

void Character::CanShake() {
    if (SoundManager* sounds = SoundManager::main; sounds && SoundManager::SoundSetting()) {
        sounds->PlaySimpleClip(sounds->shakeCan);
    }
}

void Character::CanSpray() {
    if (SoundManager* sounds = SoundManager::main; sounds && SoundManager::SoundSetting()) {
        sounds->PlaySimpleClip(sounds->CanSpray);
    }
}

// --- Power-ups -------------------------------------------------------------------------------------------------

namespace {

void Show(const Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void RefillBar(const Ref<Image>& bar) {
    if (bar) bar->fillAmount = 1.0f;
}

// A follower effect shows with its object and streams while shown.
void ShowFollower(const Ref<ParticleEffect>& effect, bool shown) {
    if (!effect) return;
    effect->gameObject().SetActive(shown);
    if (shown) {
        effect->Play();
    } else {
        effect->Stop();
    }
}

bool SoundOn() { return SoundManager::SoundSetting(); }

// The sound manager's power-up start or end sound, when the player's setting has sounds on.
void PowerUpSound(Ref<AudioSource> SoundManager::*source) {
    SoundManager* sounds = SoundManager::main;
    if (!sounds || !SoundOn()) return;
    if (AudioSource* played = (sounds->*source).Get()) played->Play();
}

// The power-ups by their names in the event log.
enum PowerUpIndex { kMagnet, kDoubleCoins, kJetPack, kPowerShoes, kHoverboard };
// Kept in the order of PowerUpIndex: the index picks the name here and the bit in poweredOn, which
// as a uint8_t has room for eight.
constexpr const char* kPowerUpNames[] = {"magnet", "doubleCoins", "jetPack", "powerShoes", "hoverboard"};

}  // namespace

bool Character::IsOn(int index) const { return (poweredOn & (1u << index)) != 0; }

void Character::LogPowerUp(int index, bool on) {
    const uint8_t bit = static_cast<uint8_t>(1u << index);
    // An event is written when the state changes and not on each call. With the jet on, poweredOn
    // is 4; the magnet, bit 0, makes it 5, and turning the magnet on again writes nothing.
    if (((poweredOn & bit) != 0) == on) return;
    poweredOn = static_cast<uint8_t>(on ? poweredOn | bit : poweredOn & ~bit);
    EventLog::Emit("powerup", {{"name", kPowerUpNames[index]}, {"on", on}});
}

void Character::PlayOnHighDevice(const Ref<ParticleEffect>& effect) const {
    if (isHighDevice && effect) effect->Play();
}

// The "item" value is shared by the power-ups: 0 for none, 1 for the board, 2 for sneakers and 3
// for the jet. Ending one of these, or the double coins, sets it back to 0 whatever else is on.
void Character::SetItem(float item, float normal) {
    if (!anim) return;
    anim->SetFloat("item", item);
    anim->SetFloat("normal", normal);
}

void Character::PowerUpStarts() {
    PowerUpSound(&SoundManager::powerUpStrtaedSound);
    if (PowerUpsManager* manager = PowerUpsManager::ins) {
        manager->ifPowerUpActivated = true;
        manager->isPowerupPresentInEnv = true;
    }
}

// Must be called before LogPowerUp turns the bit off, or IsOn is already false and the end sound
// is lost. The cancelled call is the power-up's own scheduled end, which could otherwise fire
// later and cut short a newly collected one.
void Character::PowerUpEnds(std::string_view operation, int index) {
    // The end sound only when a power-up really ends: every death and blast ends four or six power-ups, on or not.
    if (IsOn(index)) PowerUpSound(&SoundManager::powerUpEndedSound);
    if (PowerUpsManager* manager = PowerUpsManager::ins) {
        manager->ifPowerUpActivated = false;
        manager->isPowerupPresentInEnv = false;
    }
    CancelInvoke(operation);
}

void Character::ShowSneakers(bool shown) {
    // Character 0, also assumed when there is no controller, has its own pair of shoe objects.
    const int32_t character = GameController::manager ? GameController::manager->characterNumber : 0;
    if (character != 0) {
        Show(sneakerObjectLeft, shown);
        Show(sneakerObjectRight, shown);
    } else {
        Show(shoesForDrChar1, shown);
        Show(shoesForDrChar2, shown);
    }
}

void Character::EnableMagnet() {
    PowerUpStarts();
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) Show(manager->magnetUI, true);
    Show(magnetObject, true);
    LogPowerUp(kMagnet, true);
    _haveMagnet = true;
    if (manager) manager->isMagnet = true;
    ShowFollower(magnetFollowingPlayer, true);
}

void Character::Enable2XCoins() {
    PowerUpStarts();
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) Show(manager->coins2XUI, true);
    LogPowerUp(kDoubleCoins, true);
    _have2XCoins = true;
    if (manager) manager->is2XCoins = true;
    ShowFollower(coins2XFollowingPlayer, true);
}

void Character::EnableJet() {
    PowerUpSound(&SoundManager::powerUpStrtaedSound);
    // The climb starts from where the runner is: the smoothed height of an earlier flight would lift it to the
    // flying height in one step.
    if (!_haveJet) y = transform().Position().y;
    if (cam) cam->_status = CameraFollow::CameraStatus::OnJet;
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) {
        manager->ifPowerUpActivated = true;
        manager->isPowerupPresentInEnv = true;
        Show(manager->jetsUI, true);
    }
    Show(jetObject, true);
    LogPowerUp(kJetPack, true);
    // From the next physics step this flag switches off gravity, eases the height toward
    // JetY_value and multiplies the forward speed; it also blocks jumps, rolls and edge stumbles.
    _haveJet = true;
    SetItem(3.0f, 1.0f);
    if (anim) anim->Play("run");
    if (manager) manager->isJet = true;
    if (EnvironmentGenerator::ins) EnvironmentGenerator::ins->HideObjectsOnJet(true);
}

void Character::EnableSneakers() {
    PowerUpStarts();
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) Show(manager->shoesUI, true);
    ShowSneakers(true);
    LogPowerUp(kPowerShoes, true);
    _haveSneaker = true;
    if (anim) {
        anim->SetFloat("item", 2.0f);
        anim->Play("run");
    }
    if (manager) manager->isShoes = true;
    for (const Ref<GameObject>& object : hideWhenInShoesPowerup) Show(object, false);
}

void Character::EnableHoverboards() {
    // The board does not join another power-up, nor start on a dead runner. EnableJump has no such
    // test.
    if (_have2XCoins || _haveHoverboard || _haveJet || _haveMagnet || _haveSneaker || Dead) return;
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) Show(manager->hoverboardUI, true);
    Show(hoverboardObject, true);
    LogPowerUp(kHoverboard, true);
    _haveHoverboard = true;
    SetItem(1.0f, 1.0f);
    if (anim) anim->Play("run");
    SetLayerOneWeight(1.0f);
    if (manager) {
        manager->isHoverboard = true;
        manager->DestroyActivePowerUp();
        // Set after DestroyActivePowerUp, so both flags end up true whatever that call does to
        // them.
        manager->ifPowerUpActivated = true;
        manager->isPowerupPresentInEnv = true;
    }
    Haptics::Pop();
    PowerUpSound(&SoundManager::powerUpStrtaedSound);
}

void Character::EnableJump() {
    PowerUpStarts();
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) Show(manager->hoverboardUI, true);
    Show(hoverboardObject, false);
    LogPowerUp(kHoverboard, true);
    // Sets the same flag as the board, so the next fatal hit is absorbed here too, though the
    // board object itself stays hidden. The event log also counts it as a hoverboard.
    _haveHoverboard = true;
    SetItem(1.0f, 1.0f);
    if (anim) anim->Play("run");
    if (manager) manager->isHoverboard = true;
}

void Character::CheckHoverboardAvailability() {
    // The power-up tests of EnableHoverboards are made here first, so that a board is not taken
    // off the count when another power-up would make that call refuse.
    if (_haveMagnet || _haveJet || _haveHoverboard || _have2XCoins || _haveSneaker) return;
    if (Profile::GetInt(keys::kTotalHoverBoard) <= 0 || !_ads_manager::deviceRamCapability) return;
    if (GameController* controller = GameController::manager) {
        controller->totalHoverBoardAvailable -= 1;
        Profile::SetInt(keys::kTotalHoverBoard, controller->totalHoverBoardAvailable);
    }
    EnableHoverboards();
}

// May be called with the magnet off, as each death and blast does. The end sound and the log event
// are then skipped, but the haptic pop and the end effect still happen.
void Character::DisableMagnet() {
    PowerUpEnds("DisableMagnet", kMagnet);
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) manager->isMagnet = false;
    LogPowerUp(kMagnet, false);
    _haveMagnet = false;
    Show(magnetObject, false);
    PlayOnHighDevice(powerUpEnded);
    if (manager) {
        RefillBar(manager->magnetImage);
        Show(manager->magnetUI, false);
    }
    Haptics::Pop();
    ShowFollower(magnetFollowingPlayer, false);
}

void Character::Disable2XCoins() {
    PowerUpEnds("Disable2XCoins", kDoubleCoins);
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) manager->is2XCoins = false;
    LogPowerUp(kDoubleCoins, false);
    _have2XCoins = false;
    SetLayerOneWeight(0.0f);
    SetItem(0.0f, 0.0f);
    PlayOnHighDevice(powerUpEnded);
    if (manager) {
        RefillBar(manager->coins2XImage);
        Show(manager->coins2XUI, false);
    }
    Haptics::Pop();
    ShowFollower(coins2XFollowingPlayer, false);
}

void Character::DisableJet() {
    // Does the work of PowerUpEnds in place, so the same order holds: the sound is decided before
    // LogPowerUp clears the bit. With _haveJet false, the next physics step turns gravity back on
    // and the runner drops from its height.
    if (IsOn(kJetPack)) PowerUpSound(&SoundManager::powerUpEndedSound);
    if (cam) cam->_status = CameraFollow::CameraStatus::Normal;
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) {
        manager->ifPowerUpActivated = false;
        manager->isPowerupPresentInEnv = false;
    }
    CancelInvoke("DisableJet");
    if (manager) manager->isJet = false;
    LogPowerUp(kJetPack, false);
    _haveJet = false;
    Show(jetObject, false);
    SetLayerOneWeight(0.0f);
    SetItem(0.0f, 0.0f);
    PlayOnHighDevice(powerUpEnded);
    if (manager) {
        RefillBar(manager->jetsImage);
        Show(manager->jetsUI, false);
    }
    if (EnvironmentGenerator::ins) EnvironmentGenerator::ins->CallOnLanding();
    Haptics::Pop();
}

void Character::DisableSneakers() {
    PowerUpEnds("DisableSneakers", kPowerShoes);
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) manager->isShoes = false;
    LogPowerUp(kPowerShoes, false);
    _haveSneaker = false;
    if (manager) Show(manager->shoesUI, false);
    ShowSneakers(false);
    SetLayerOneWeight(0.0f);
    if (anim) anim->SetFloat("item", 0.0f);
    PlayOnHighDevice(powerUpEnded);
    if (manager) RefillBar(manager->shoesImage);
    Haptics::Pop();
    for (const Ref<GameObject>& object : hideWhenInShoesPowerup) Show(object, true);
    // Leaves the sneakers' pose at once, except on a dead runner, whose death clip must not be
    // replaced.
    if (!Dead && anim) anim->Play("run");
}

void Character::DisableHoverboard() { EndHoverboard("DisableHoverboard", true); }

void Character::DisableJump() { EndHoverboard("DisableJump", false); }

// The board's two ends differ only in their name and in whether the end sound plays on every phone.
void Character::EndHoverboard(const char* name, bool soundOnEveryPhone) {
    // The name is that of the calling end, so the other one's delayed call stays scheduled unless
    // that end is run too, as the blast does.
    PowerUpEnds(name, kHoverboard);
    PowerUpsManager* manager = PowerUpsManager::ins;
    if (manager) manager->isHoverboard = false;
    LogPowerUp(kHoverboard, false);
    _haveHoverboard = false;
    Show(hoverboardObject, false);
    SetLayerOneWeight(0.0f);
    SetItem(0.0f, 0.0f);
    if (soundOnEveryPhone) {
        if (powerUpEnded) powerUpEnded->Play();
    } else {
        PlayOnHighDevice(powerUpEnded);
    }
    if (manager) {
        RefillBar(manager->hoverboardImage);
        Show(manager->hoverboardUI, false);
    }
    if (!Dead && anim) anim->Play("run");
}

}  // namespace lr
