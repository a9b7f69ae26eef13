/*
 * Runs the tutorial's lessons through flags shared with the rest of the game. OnFrame finds the
 * runner and its animator, and OnTriggerEnter then picks one lesson, shows its hint, sets the
 * matching flag on GameController and, where the lesson calls for it, freezes the runner. Nothing
 * here releases that freeze. OnTriggerExit clears the hints and closes swipes.
 */
#include "world/TutorialManagerCollider.h"

#include "game/GameController.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "runner/Character.h"
#include "ui/UIManager.h"

namespace lr {

// Retries each frame until the animator is found, because the controller or its runner may not
// exist yet; after that it returns at once.
void TutorialManagerCollider::OnFrame() {
    if (charaterAnim) return;
    const GameController* controller = GameController::manager;
    Character* runner = controller ? controller->_char.Get() : nullptr;
    if (!runner) return;
    characterController = runner;
    charaterAnim = runner->gameObject().GetComponent<Animator>();
}

// Sets the input stop on Character::main and on the runner found by OnFrame, each only if present;
// the controller stop goes to the latter alone.
void TutorialManagerCollider::Freeze() {
    if (Character::main) Character::main->stopInputForTutorial = true;
    if (Character* runner = characterController.Get()) {
        runner->isStopController = true;
        runner->stopInputForTutorial = true;
    }
}

void TutorialManagerCollider::SwitchColliderOff() {
    if (BoxCollider* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
}

// Changes the pace of the animation, not of travel: 0 holds the pose and 1 is normal playback.
void TutorialManagerCollider::SetRunnerSpeed(float speed) {
    if (Animator* anim = charaterAnim.Get()) anim->SetSpeed(speed);
}

void TutorialManagerCollider::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    GameController* controller = GameController::manager;
    if (!controller) return;
    // Opened before the kind is looked at, so the close-all branch below has to set it back to
    // false.
    controller->canInputSwipe = true;
    Character* runner = characterController.Get();
    if (canGiveInputt && runner) runner->canGiveInput = true;
    UIManager* ui = UIManager::ins;
    Animator* hint = ui ? ui->TutorialAnimation.Get() : nullptr;
    // Until OnFrame has found the runner, it is taken to be in the middle lane.
    const Character::SIDE side = runner ? runner->m_Side : Character::SIDE::Mid;

    if (isLeft) {
        SetRunnerSpeed(0.0f);
        if (ui) ui->LeftTutObjects();
        if (hint) hint->Play("SwipeLeftAnim");
        switch (side) {
            case Character::SIDE::Right:
                // Only a runner in the right lane is held for the left swipe; the other lanes pass
                // without a freeze.
                controller->tutLeft = true;
                Freeze();
                break;
            case Character::SIDE::Mid: Time::SetScale(1.0f); break;
            case Character::SIDE::Left: break;
        }
    } else if (isRight) {
        SetRunnerSpeed(0.0f);
        if (ui) ui->RightTutObjects();
        if (hint) hint->Play("SwipeRightAnim");
        switch (side) {
            case Character::SIDE::Right:
                // Already in the right lane, the runner has no right swipe left to learn, so input
                // is released instead of held.
                if (Character::main) Character::main->stopInputForTutorial = false;
                if (runner) runner->stopInputForTutorial = false;
                break;
            case Character::SIDE::Mid:
                controller->tutRight = true;
                Freeze();
                break;
            case Character::SIDE::Left: break;
        }
    } else if (isUp) {
        // Closes the general permission first, so that tutUp alone marks the move being taught.
        controller->tutAllInput = false;
        SetRunnerSpeed(0.0f);
        if (ui) ui->UpTutObjects();
        if (hint) hint->Play("SwipeUpAnim");
        SwitchColliderOff();
        controller->tutUp = true;
        Freeze();
    } else if (isDown) {
        SetRunnerSpeed(0.0f);
        if (ui) ui->DownTutObjects();
        if (hint) hint->Play("SwipeDownAnim");
        SwitchColliderOff();
        controller->tutDown = true;
        Freeze();
    } else if (disableAllInputs) {
        controller->tutAllInput = false;
        controller->canInputSwipe = false;
    } else if (isDoubleTap) {
        SetRunnerSpeed(1.0f);
        SwitchColliderOff();
        controller->canInputSwipe = true;
        controller->tutAllInput = true;
    } else if (isFinish) {
        if (ui) ui->FinishedTutObjects();
    }
}

void TutorialManagerCollider::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (UIManager* ui = UIManager::ins) ui->DisableObjects();
    if (GameController* controller = GameController::manager) controller->canInputSwipe = false;
    // Left and right volumes keep their collider on, so they can be entered again.
    if (!isLeft && !isRight && (isUp || isDown)) SwitchColliderOff();
}

}  // namespace lr
