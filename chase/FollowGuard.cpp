/*
 * Turns calls about the runner into guard animation, shouts and movement. Jumps, dodges and grabs
 * go through PlayAnim, which waits before playing, while Follow moves the guard and switches its
 * look. Dead blocks waiting moves after a catch until StartRun or ResetGuard clears it.
 */
#include "chase/FollowGuard.h"

#include <algorithm>

#include "game/Approach.h"
#include "game/SoundManager.h"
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

void FollowGuard::OnCreate() { source = gameObject().GetComponent<AudioSource>(); }

void FollowGuard::StopMoves() { StopAllRoutines(); }

void FollowGuard::Shout(AudioClip clip) {
    if (!source) return;
    source->clip = clip;
    if (SoundManager::SoundSetting()) source->Play();
}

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

void FollowGuard::PlayStartShout() {
    if (SoundManager::main) Shout(SoundManager::main->GuardStartRun);
    Invoke("StopShout", 5.0f);
}

void FollowGuard::StopShout() {
    if (source) source->Stop();
}

void FollowGuard::EnableGuardFollow() { Invoke("ShoouldFollow", 2.0f); }

void FollowGuard::ShoouldFollow() { shouldFollow = true; }

// At curDis 1.5 the wait is 0.3 s. Dead is tested after it, since the catch can happen meanwhile.
// The view must outlive the wait, which the string literals passed here do.
Routine FollowGuard::PlayAnim(std::string_view anim) {
    // The delay grows with the distance: a guard close behind repeats a move at once, one far behind later.
    co_await WaitSeconds{curDis / 5.0f};
    if (!Dead && guardAnimator) guardAnimator->Play(anim);
}

void FollowGuard::Jump() { StartRoutine(PlayAnim("Guard_jump")); }
void FollowGuard::LeftDodge() { StartRoutine(PlayAnim("Guard_dodgeLeft")); }
void FollowGuard::RightDodge() { StartRoutine(PlayAnim("Guard_dodgeRight")); }

void FollowGuard::Stumble() {
    // Drops moves still waiting, so an earlier jump or dodge cannot play over the grab.
    StopMoves();
    if (SoundManager::main) Shout(SoundManager::main->stumbleGuard);
    StartRoutine(PlayAnim("Guard_grap after"));
}

void FollowGuard::HitMovingTrain() { StartRoutine(PlayAnim("Guard_death_movingTrain")); }

void FollowGuard::CaughtPlayer() {
    // Repeated calls neither restart the catch animation nor shout again.
    if (Dead) return;
    if (guardAnimator) guardAnimator->Play("catch_1");
    if (SoundManager::main) Shout(SoundManager::main->catchPlayer);
    StopMoves();
    Dead = true;
}

void FollowGuard::Follow(const glm::vec3& pos, float speed) {
    // A zero curDis would divide by zero below, so the guard then stays where it is.
    if (shouldFollow && curDis != 0.0f && Guard) {
        const glm::vec3 target = pos - glm::vec3(0.0f, 0.0f, curDis);
        // A closer guard corrects faster: at speed 10 and a 0.02 s frame, t is 0.2 for curDis 1
        // but 0.1 for curDis 2.
        const float t = Clamp01(Time::Delta() * speed / curDis);
        Transform& guard = Guard->transform;
        guard.SetPosition(glm::mix(guard.Position(), target, t));
    }
    // isMaterialChanged limits the swap to the frame that crosses the threshold, and this runs
    // even before following has begun.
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
