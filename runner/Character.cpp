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
#include "input/SwipeControl.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/services/Haptics.h"
#include "platform/services/Profile.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

constexpr float kFallResetHeight = -2.0f;  // below this the runner is put back on the ground
constexpr float kFatalGuardDistance = 1.25f;
constexpr int kDeathPulseMilliseconds = 250;
constexpr int kBlastPulseMilliseconds = 120;

}  // namespace

const NamedCalls& Character::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<Character>({
        {"ResetMe", &Character::ResetMe},
        {"ActiveCollision", &Character::ActiveCollision},
        {"CallRevivePanelFewSecLater", &Character::CallRevivePanelFewSecLater},
        {"EnableDestroyedObjects", &Character::EnableDestroyedObjects},
        {"ReleaseCamera", &Character::ReleaseCamera},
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
    if (main == this) main = nullptr;
}

void Character::OnFirstFrame() {
    if (!isHighDevice) HaveGuard = false;
    if (anim) anim->Play("Idle");
    lastJetmultiple = JetSpeedMultiple;
    _control = gameObject().GetComponent<SwipeControl>();
    rigid = gameObject().GetComponent<RigidBody>();
    _source = gameObject().GetComponent<AudioSource>();
    cam = gameObject().engine().FindComponent<CameraFollow>();
    if (_col) {
        ColHeight = _col->Height();
        ColCenterY = _col->Center().y;
    }
    if (bcol) {
        BColHeight = bcol->Height();
        BColCenterY = bcol->Center().y;
    }
    if (_spraycan) _spraycan->SetActive(true);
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
}

// --- Starting and resetting ------------------------------------------------------------------------------------

void Character::StartGame() {
    if (IsStart) {
        ResetMe();
        return;
    }
    if (cam) cam->TakingPos = true;
    if (guard) guard->gameObject().transform.SetPosition({0.0f, 0.0f, -3.0f});
    if (HaveGuard) curDistance = 0.6f;
    if (guard) guard->StartRun();
    Invoke("ResetMe", 0.55f);
}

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
    if (curDistance < 0.5f) curDistance = 5.0f;
}

void Character::ReleaseCamera() {
    if (cam) cam->PosTaken = true;
}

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
    if (position.y < kFallResetHeight) body.SetPosition({position.x, 0.0f, position.z});

    if (Dead && HaveGuard) {
        if (curDistance < kFatalGuardDistance) {
            curDistance = MoveToward(curDistance, 0.0f, 5.0f * Time::Delta());
            if (hitmovingtrain) {
                if (guard) guard->HitMovingTrain();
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
    if (!CanInput) return;
    CheckGround();
    timer = MoveToward(timer, 0.0f, Time::Delta());
    if (timer == 0.0f) {
        StopAllState = false;
        SetLayerOneWeight(0.0f);
    }
}

void Character::InputHandle() {
    if (CanInput) {
        SwipeControl* control = _control.Get();
        // The keys are the desktop's swipes: while the tutorial runs they pass the same gates as a swipe.
        auto key = [control](Key a, Key b, SwipeControl::Direction direction) {
            if (!Input::GetKeyDown(a) && !Input::GetKeyDown(b)) return false;
            if (!control || Profile::GetInt(keys::kTutorialPlayed) == 1) return true;
            return control->AdmitKey(direction);
        };
        using D = SwipeControl::Direction;
        SetSwipeLeft(key(Key::A, Key::Left, D::Left) || (control && control->swipeLeft));
        SetSwipeRight(key(Key::D, Key::Right, D::Right) || (control && control->swipeRight));
        SetSwipeUp(key(Key::W, Key::Up, D::Up) || (control && control->swipeUp));
        SetSwipeDown(key(Key::S, Key::Down, D::Down) || (control && control->swipeDown));
    } else {
        SetSwipeUp(false);
        SetSwipeDown(false);
        SetSwipeRight(false);
        SetSwipeLeft(false);
    }
}

void Character::CheckGround() {
    const Transform& body = transform();
    const glm::vec3 up = body.Up();
    const glm::vec3 origin = body.Position() + up * 0.75f;
    RaycastHit hit;
    const bool grounded =
        Physics::SphereCast(origin, 0.1f, -up, InJump ? 0.75f : 1.1f, &hit, GroundLayer, true, rigid.Get());
    SetIsGrounded(grounded);
}

// --- Each physics step -----------------------------------------------------------------------------------------

void Character::OnPhysicsStep() {
    if (RunHalted() || isStopController) return;
    const float step = Time::Delta();
    if (CanInput && !Dead) {
        curDistance = MoveToward(curDistance, 50.0f, step * (curDistance < kFatalGuardDistance ? 0.1f : 0.2f));
    }
    if (HaveGuard && guard) {
        const glm::vec3 at = transform().Position();
        if (curDistance > 0.0f) {
            guard->Follow(at, FwdSpeed);
        } else {
            guard->DirectPos(at);
        }
    }
    if (!CanInput) return;

    x += (static_cast<float>(m_Side) - x) * std::clamp(step * SpeedDodge, 0.0f, 1.0f);
    const float speedFactor = _haveJet ? JetSpeedMultiple : 1.0f;
    const glm::vec3 current = transform().Position();
    float heightChange = 0.0f;
    if (_haveJet) {
        if (rigid) rigid->SetUseGravity(false);
        gravity = 0.0f;
        y += (JetY_value - y) * std::clamp(step, 0.0f, 1.0f);
        heightChange = y - current.y;
    } else {
        gravity = _haveSneaker ? 8.0f : 7.0f;
        if (rigid) rigid->SetUseGravity(true);
    }
    pos = glm::vec3(x, std::clamp(current.y + heightChange, -1.0f, 6.0f), current.z + FwdSpeed * speedFactor * step);

    if (stopInputForTutorial) {
        if (Animator* own = gameObject().GetComponent<Animator>()) own->SetSpeed(0.0f);
        return;
    }
    if (!_haveJet && !InJump && IsGrounded()) ClimbGround();
    if (rigid) rigid->MovePosition(pos);
    if (Animator* own = gameObject().GetComponent<Animator>()) own->SetSpeed(1.0f);

    if (!rigid) return;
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
    const float rise = hit.point.y - pos.y;
    if (rise <= 0.0f || rise > kMaxClimb) return;
    pos.y = hit.point.y;
    if (rigid) {
        glm::vec3 velocity = rigid->Velocity();
        if (velocity.y < 0.0f) rigid->SetVelocity({velocity.x, 0.0f, velocity.z});
    }
}

// --- Moves -----------------------------------------------------------------------------------------------------

void Character::JumpUp(bool v) {
    if (_haveJet || (m_state != State::Run && m_state != State::Roll) || !IsGrounded() || !v || InJump) return;
    m_state = State::Jump;
    InJump = true;
    EventLog::Emit("jump");
    PlayAnimation("Jump");
    StopAllState = true;
    timer = anim ? anim->CurrentStateLength(0) : 0.0f;
    if (HaveGuard && guard) guard->Jump();
    PlaySound(_haveSneaker ? kShoesJumpSound : kJumpSound);
    Transform& body = transform();
    const glm::vec3 position = body.Position();
    body.SetPosition(position + glm::vec3(0.0f, position.y <= 0.5f ? 1.8f : 0.85f, 0.0f));
    if (rigid) {
        glm::vec3 velocity = rigid->Velocity();
        velocity.y = _haveSneaker ? SuperJumpPower : JumpPower;
        rigid->SetVelocity(velocity);
    }
    TakeBufferedMove(1);
}

void Character::TakeBufferedMove(int32_t opposite) {
    if (!_control) return;
    _control->isCanPlayNextAnimation = false;
    std::vector<int32_t>& buffer = _control->inputBuffer;
    if (buffer.empty()) return;
    if (std::find(buffer.begin(), buffer.end(), opposite) != buffer.end()) buffer.clear();
    if (!buffer.empty()) buffer.erase(buffer.begin());
}

void Character::RollDown(bool v) {
    if (!v || _haveJet || m_state == State::Roll || InRoll) return;
    InJump = false;
    InRoll = true;
    EventLog::Emit("roll");
    if (_col) {
        _col->SetCenter({0.0f, ColCenterY * 0.5f, 0.0f});
        _col->SetHeight(ColHeight * 0.5f);
    }
    if (bcol) {
        const glm::vec3 center = bcol->Center();
        bcol->SetCenter({center.x, BColCenterY * 0.5f, center.z});
        bcol->SetHeight(BColHeight * 0.5f);
    }
    if (anim) anim->Play("Roll");
    m_state = State::Roll;
    PlaySound(kRollSound);
    StartRoutine(RollForce());
    TakeBufferedMove(0);
}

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
    if (LastSide == edge || _haveJet) return;
    LastSide = edge;
    Stumble(_anim, 0);
    if (_control) _control->isCanPlayNextAnimation = true;
    if (headStars) headStars->SetActive(true);
}

void Character::PlayAnimation(std::string_view _anim) {
    if (StopAllState || Dead || !anim) return;
    anim->Play(_anim);
}

void Character::SetLayerOneWeight(float weight) {
    if (anim && anim->LayerCount() > 1) anim->SetLayerWeight(1, weight);
}

void Character::PlaySound(int index) {
    if (!_source || index < 0 || static_cast<size_t>(index) >= clips.size() || !SoundManager::SoundSetting()) return;
    _source->PlayOneShot(clips[static_cast<size_t>(index)]);
}

// --- Stumbles and death ----------------------------------------------------------------------------------------

// --- Contacts --------------------------------------------------------------------------------------------------

namespace {

constexpr float kSideBand = 0.33f;  // units from either side of an obstacle that count as its edge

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
    const float r = OverlapMiddle(runner.min.x, runner.max.x, other.min.x, other.max.x) - other.min.x;
    if (r > other.Size().x - kSideBand) return HitX::Right;
    if (r < kSideBand) return HitX::Left;
    return HitX::Mid;
}

Character::HitY Character::GetHitY(const Bounds& runner, const Bounds& other) {
    const float c = OverlapMiddle(runner.min.y, runner.max.y, other.min.y, other.max.y);
    const float r = (c - runner.min.y) / runner.Size().y;
    if (r < 0.2f) return HitY::Low;
    if (r < 0.33f) return HitY::Down;
    if (r < 0.72f) return HitY::Mid;
    return HitY::UP;
}

Character::HitZ Character::GetHitZ(const Bounds& runner, const Bounds& other) {
    const float c = OverlapMiddle(runner.min.z, runner.max.z, other.min.z, other.max.z);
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
    if (!CanInput || other.IsTrigger()) return;
    OnCollision(other);
}

void Character::MovingTrainDeath() {
    if (_col) _col->SetTrigger(true);
    if (rigid) rigid->SetKinematic(true);
    hitmovingtrain = true;
    DeathPlayer("death_movingTrain");
    if (UIManager::ins) UIManager::ins->EnableScreenCrack();
    if (headStars) headStars->SetActive(true);
}

void Character::OnCollision(Collider& col) {
    if (!bcol) return;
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
            DeathPlayer("death_bounce");
            stars();
        }
        return;
    }
    if (hitZ == HitZ::Mid) {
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
    StartRoutine(ResetCol(0.05f));
    timer = anim ? anim->CurrentStateLength(layer) : 0.0f;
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

Routine Character::ResetCol(float v) {
    if (bcol) bcol->SetTrigger(false);
    co_await WaitSeconds{v};
    if (bcol) bcol->SetTrigger(true);
}

void Character::DeathPlayer(std::string_view _anim) {
    if (_haveHoverboard) {
        // The board takes the hit: clear the obstacles around and run on.
        RunOnAfterHit();
        if (SoundManager* sounds = SoundManager::main; sounds && SoundManager::SoundSetting()) {
            sounds->PlaySimpleClip(sounds->crash);
        }
        Haptics::Pop();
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
    Invoke("CallRevivePanelFewSecLater", 1.9f);
    if (UIManager* ui = UIManager::ins) {
        SetShown(ui->gamePlayPanel, false);
        SetShown(ui->pausedPanel, false);
    }
    SetLayerOneWeight(0.0f);
    if (anim) anim->Play(_anim);
    PlaySound(kDeathSound);
    if (cam) cam->ShakeCam();
    Invoke("ActiveCollision", 0.3f);
    SoundManager::MusicDown();
    if (_control) _control->inputBuffer.clear();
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

void Character::RunOnAfterHit() {
    if (HaveGuard && guard) guard->ResetGuard();
    curDistance = 5.0f;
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
}

void Character::EnableDestroyedObjects() {
    for (const Ref<Collider>& collider : hitColliderTemp) {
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

}  // namespace lr
