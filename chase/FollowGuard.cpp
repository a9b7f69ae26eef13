#include "chase/FollowGuard.h"

#include <algorithm>

#include "game/Approach.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace lr {

const NamedCalls& FollowGuard::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<FollowGuard>({
        {"StopShout", &FollowGuard::StopShout},
        {"ShoouldFollow", &FollowGuard::ShoouldFollow},
    });
    return calls;
}

void FollowGuard::StopMoves() { StopAllRoutines(); }

void FollowGuard::StartRun() {
    if (guardAnimator) guardAnimator->Play("intro");
    StopMoves();
    Dead = false;
}

void FollowGuard::ResetGuard() {
    if (guardAnimator) guardAnimator->Play("Guard_Run");
    StopMoves();
    Dead = false;
}

// The shout's sound comes with the game's sounds; its timing is kept here.
void FollowGuard::PlayStartShout() { Invoke("StopShout", 5.0f); }

void FollowGuard::StopShout() {}

void FollowGuard::EnableGuardFollow() { Invoke("ShoouldFollow", 2.0f); }

void FollowGuard::ShoouldFollow() { shouldFollow = true; }

Routine FollowGuard::PlayAnim(std::string_view anim) {
    // The delay grows with the distance: a guard close behind repeats a move at once, one far behind later.
    co_await WaitSeconds{curDis / 5.0f};
    if (!Dead && guardAnimator) guardAnimator->Play(anim);
}

void FollowGuard::Jump() { StartRoutine(PlayAnim("Guard_jump")); }
void FollowGuard::LeftDodge() { StartRoutine(PlayAnim("Guard_dodgeLeft")); }
void FollowGuard::RightDodge() { StartRoutine(PlayAnim("Guard_dodgeRight")); }

void FollowGuard::Stumble() {
    StopMoves();
    StartRoutine(PlayAnim("Guard_grap after"));
}

void FollowGuard::HitMovingTrain() { StartRoutine(PlayAnim("Guard_death_movingTrain")); }

void FollowGuard::CaughtPlayer() {
    if (Dead) return;
    if (guardAnimator) guardAnimator->Play("catch_1");
    StopMoves();
    Dead = true;
}

void FollowGuard::Follow(const glm::vec3& pos, float speed) {
    if (shouldFollow && curDis != 0.0f && Guard) {
        const glm::vec3 target = pos - glm::vec3(0.0f, 0.0f, curDis);
        const float t = Clamp01(Time::Delta() * speed / curDis);
        Transform& guard = Guard->transform;
        guard.SetPosition(glm::mix(guard.Position(), target, t));
    }
    if (curDis > kSolidDistance && !isMaterialChanged) {
        if (materialManager) materialManager->ChangeMaterial(false);
        isMaterialChanged = true;
    } else if (curDis <= kSolidDistance && isMaterialChanged) {
        if (materialManager) materialManager->ChangeMaterial(true);
        isMaterialChanged = false;
    }
}

void FollowGuard::DirectPos(const glm::vec3& pos) {
    if (Guard) Guard->transform.SetPosition(pos);
}

}  // namespace lr
