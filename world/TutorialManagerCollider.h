#pragma once
// A lesson volume of the tutorial track. Entering it opens swipes and, by its kind, shows a hint and holds the
// runner until the swipe it teaches comes (the swipe recogniser lets only that swipe through and releases the
// runner), opens every direction, closes them all, or ends the tutorial. Leaving it hides the hints and closes
// swipes again. Only the runner (tag "Player") counts.
//
// A volume has one kind; should several be set, the first of left, right, up, down, close-all, open-all, finish
// wins. The up, down and open-all volumes switch their own collider off on entry, so each fires once and is never
// left.

#include "platform/core/Component.h"

namespace lr {

class Animator;
class Character;

class TutorialManagerCollider : public Component {
public:
    bool isLeft = false;                 // teaches the left swipe (met in the right lane)
    bool isRight = false;                // teaches the right swipe (met in the middle lane)
    bool isDown = false;                 // teaches the roll
    bool isUp = false;                   // teaches the jump
    bool isDoubleTap = false;            // opens every swipe direction
    bool disableAllInputs = false;       // closes every swipe direction
    bool isFinish = false;               // ends the tutorial
    Ref<Animator> charaterAnim;          // the runner's animation playback, looked up
    Ref<Character> characterController;  // the runner, looked up
    bool canGiveInputt = false;          // on entry, also set the runner's canGiveInput

    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Freeze();
    void SwitchColliderOff();
    void SetRunnerSpeed(float speed);
};

}  // namespace lr
