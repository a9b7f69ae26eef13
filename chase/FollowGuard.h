#pragma once
// The guard that chases the runner. It has no mind of its own: the runner tells it where to be and what to do.
// It trails the runner by the chase distance, repeats the runner's jumps and dodges after a delay that grows with
// the distance, grabs at the runner after a stumble, catches it when it dies with the guard close behind, and
// falls when the runner dies against a moving train.

#include <string_view>

#include <glm/glm.hpp>

#include "chase/ChangeGuardMaterial.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/services/audio/AudioSource.h"

namespace lr {

class FollowGuard : public Component {
public:
    // At or below this chase distance the guard is drawn solid; above it, see-through.
    static constexpr float kSolidDistance = 0.75f;

    Ref<Animator> guardAnimator;
    Ref<GameObject> Guard;    // the object moved along the track
    float curDis = 0.0f;      // chase distance, world units, copied from the runner every frame
    bool Dead = false;        // the catch happened: delayed moves play nothing more
    Ref<AudioSource> source;  // plays the shouts; the source on the guard's own object, taken at creation
    Ref<ChangeGuardMaterial> materialManager;
    bool isMaterialChanged = false;  // the see-through look is on (drawn so while the guard is far behind)
    bool shouldFollow = false;       // following has begun (2 s after the first start of a run)

    void StartRun();
    void ResetGuard();
    void PlayStartShout();
    void StopShout();
    void EnableGuardFollow();
    void ShoouldFollow();
    void Jump();
    void LeftDodge();
    void RightDodge();
    void Stumble();
    void HitMovingTrain();
    void CaughtPlayer();
    void Follow(const glm::vec3& pos, float speed);
    void DirectPos(const glm::vec3& pos);

    const NamedCalls& Calls() const override;
    void OnCreate() override;

private:
    Routine PlayAnim(std::string_view anim);
    void StopMoves();
    // Loads `clip` into `source` and plays it while "soundsetting" is 1.
    void Shout(AudioClip clip);
};

}  // namespace lr
