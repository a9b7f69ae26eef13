#include "runner/Character.h"

#include <algorithm>
#include <cmath>

#include "chase/CameraFollow.h"
#include "game/Approach.h"
#include "game/GameController.h"
#include "input/SwipeControl.h"
#include "ads/_ads_manager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"

namespace lr {
namespace {

constexpr float kFallResetHeight = -2.0f;  // below this the runner is put back on the ground
constexpr float kFatalGuardDistance = 1.25f;

}  // namespace

const NamedCalls& Character::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<Character>({
        {"ResetMe", &Character::ResetMe},
        {"ActiveCollision", &Character::ActiveCollision},
        {"CallRevivePanelFewSecLater", &Character::CallRevivePanelFewSecLater},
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
    if (HaveGuard) curDistance = 0.6f;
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
    struct CameraRelease {
        static Routine After(Ref<CameraFollow> camera) {
            co_await WaitSeconds{0.2f};
            if (camera) camera->PosTaken = true;
        }
    };
    StartRoutine(CameraRelease::After(cam));
    if (curDistance < 0.5f) curDistance = 5.0f;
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

    Transform& body = transform();
    glm::vec3 position = body.Position();
    if (position.y < kFallResetHeight) body.SetPosition({position.x, 0.0f, position.z});

    if (Dead && HaveGuard) {
        if (curDistance < kFatalGuardDistance) {
            curDistance = MoveToward(curDistance, 0.0f, 5.0f * Time::Delta());
            if (hitmovingtrain) {
                hitmovingtrain = false;
                return;
            }
            if (anim) anim->Play("caught1");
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
        const SwipeControl* control = _control.Get();
        SetSwipeLeft(Input::GetKeyDown(Key::A) || Input::GetKeyDown(Key::Left) || (control && control->swipeLeft));
        SetSwipeRight(Input::GetKeyDown(Key::D) || Input::GetKeyDown(Key::Right) || (control && control->swipeRight));
        SetSwipeUp(Input::GetKeyDown(Key::W) || Input::GetKeyDown(Key::Up) || (control && control->swipeUp));
        SetSwipeDown(Input::GetKeyDown(Key::S) || Input::GetKeyDown(Key::Down) || (control && control->swipeDown));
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

// --- Moves -----------------------------------------------------------------------------------------------------

void Character::JumpUp(bool v) {
    if (_haveJet || (m_state != State::Run && m_state != State::Roll) || !IsGrounded() || !v || InJump) return;
    m_state = State::Jump;
    InJump = true;
    PlayAnimation("Jump");
    StopAllState = true;
    timer = anim ? anim->CurrentStateLength(0) : 0.0f;
    Transform& body = transform();
    const glm::vec3 position = body.Position();
    body.SetPosition(position + glm::vec3(0.0f, position.y <= 0.5f ? 1.8f : 0.85f, 0.0f));
    if (rigid) {
        glm::vec3 velocity = rigid->Velocity();
        velocity.y = _haveSneaker ? SuperJumpPower : JumpPower;
        rigid->SetVelocity(velocity);
    }
    if (_control) {
        _control->isCanPlayNextAnimation = false;
        std::vector<int32_t>& buffer = _control->inputBuffer;
        if (!buffer.empty()) {
            if (std::find(buffer.begin(), buffer.end(), 1) != buffer.end()) buffer.clear();
            if (!buffer.empty()) buffer.erase(buffer.begin());
        }
    }
}

void Character::RollDown(bool v) {
    if (!v || _haveJet || m_state == State::Roll || InRoll) return;
    InJump = false;
    InRoll = true;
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
    StartRoutine(RollForce());
    if (_control) {
        _control->isCanPlayNextAnimation = false;
        std::vector<int32_t>& buffer = _control->inputBuffer;
        if (!buffer.empty()) {
            if (std::find(buffer.begin(), buffer.end(), 0) != buffer.end()) buffer.clear();
            if (!buffer.empty()) buffer.erase(buffer.begin());
        }
    }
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
        InJump = false;
        m_state = State::Run;
        if (_control) _control->isCanPlayNextAnimation = true;
        if (!InRoll) PlayAnimation("Landing");
        StopAllState = false;
    } else if (!InJump && !StopAllState) {
        if (anim) anim->Play("Falling");
    }
    if (anim) anim->SetBool("IsGrounded", IsGrounded());
}

// --- Lane changes ----------------------------------------------------------------------------------------------

void Character::Nudge(float direction) { transform().Translate({direction * 50.0f * Time::Delta(), 0.0f, 0.0f}); }

void Character::DodgeFeedback(bool left) {
    PlayAnimation(left ? "dodgeLeft" : "dodgeRight");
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
            m_Side = SIDE::Mid;
            if (onGround) DodgeFeedback(true);
            break;
        case SIDE::Mid:
            m_Side = SIDE::Left;
            if (onGround) {
                Nudge(-1.0f);
                DodgeFeedback(true);
            }
            break;
        case SIDE::Left:
            if (LastSide == SIDE::Left || _haveJet) return;
            LastSide = SIDE::Left;
            Stumble("stumbleOffLeft", 0);
            if (_control) _control->isCanPlayNextAnimation = true;
            if (headStars) headStars->SetActive(true);
            break;
    }
}

void Character::SwipeRightDelegate(bool swipe) {
    if (!swipe || m_state == State::Idle) return;
    const bool onGround = IsGrounded() && !InRoll;
    switch (m_Side) {
        case SIDE::Left:
            LastSide = SIDE::Left;
            m_Side = SIDE::Mid;
            if (onGround) {
                Nudge(1.0f);
                DodgeFeedback(false);
            }
            break;
        case SIDE::Mid:
            LastSide = SIDE::Mid;
            m_Side = SIDE::Right;
            if (onGround) {
                Nudge(1.0f);
                DodgeFeedback(false);
            }
            break;
        case SIDE::Right:
            if (LastSide == SIDE::Right || _haveJet) return;
            LastSide = SIDE::Right;
            Stumble("stumbleOffRight", 0);
            if (_control) _control->isCanPlayNextAnimation = true;
            if (headStars) headStars->SetActive(true);
            break;
    }
}

void Character::PlayAnimation(std::string_view _anim) {
    if (StopAllState || Dead || !anim) return;
    anim->Play(_anim);
}

void Character::SetLayerOneWeight(float weight) {
    if (anim && anim->LayerCount() > 1) anim->SetLayerWeight(1, weight);
}

// --- Stumbles and death ----------------------------------------------------------------------------------------

void Character::Stumble(std::string_view _anim, int layer) {
    StopAllState = true;
    _timer = 0.0f;
    if (anim) anim->Play(_anim);
    StopAllRoutines();
    StartRoutine(ResetCol(0.05f));
    timer = anim ? anim->CurrentStateLength(layer) : 0.0f;
    if (curDistance < kFatalGuardDistance) {
        DeathPlayer("stumbleFall");
        return;
    }
    if (cam) cam->ShakeCam();
    if (HaveGuard) curDistance = 0.6f;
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
    if (_control) _control->isCanPlayNextAnimation = false;
    Dead = true;
    StopAllState = true;
    CanInput = false;
    if (cam) cam->IsDead = true;
    Invoke("CallRevivePanelFewSecLater", 1.9f);
    SetLayerOneWeight(0.0f);
    if (anim) anim->Play(_anim);
    if (cam) cam->ShakeCam();
    Invoke("ActiveCollision", 0.3f);
    if (_control) _control->inputBuffer.clear();
}

void Character::ActiveCollision() {
    hitmovingtrain = false;
    blockCollision = false;
}

void Character::CallRevivePanelFewSecLater() {
    if (GameController::manager) GameController::manager->EndGame();
}

}  // namespace lr
