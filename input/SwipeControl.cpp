/*
 * Watches one finger or the mouse and turns a long enough drag into a swipe and two quick taps
 * into a hoverboard request. OnFrame measures the drag and passes it to Recognise, which asks
 * Admit whether the move may go through, raises its flag and may buffer it; OnPhysicsStep then
 * feeds the buffer to the runner. Keys enter through AdmitKey and AskForHoverboard. The class only
 * adds to inputBuffer, so whoever uses up a move has to empty it.
 */
#include "input/SwipeControl.h"

#include <algorithm>
#include <cmath>

#include "ads/_ads_manager.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "input/PlayerControls.h"
#include "pickups/PowerUpsManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/services/Profile.h"
#include "runner/Character.h"
#include "ui/UIManager.h"

namespace lr {

SwipeControl::SwipeControl() : restValue(0.25f), waitForJumpBuffer(0.45f), waitForCrouchBuffer(0.2f) {
    doubleTapWait = WaitSeconds{0.1f};
    swipeWait = WaitSeconds{0.2f};
}

// A tie counts as vertical: (40, 30) is Right, (30, -30) is Down.
SwipeControl::Direction SwipeControl::Classify(glm::vec2 delta) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) return delta.x < 0.0f ? Direction::Left : Direction::Right;
    return delta.y < 0.0f ? Direction::Down : Direction::Up;
}

// DOUBLE_CLICK_TIME stays as the scene set it, so the first double-tap window has that length and
// later ones the 0.15 s put in restValue here.
void SwipeControl::OnCreate() {
    isCanPlayNextAnimation = false;
    isTapOnScreen = false;
    isDoubleTapped = false;
    restValue = 0.15f;
    waitForJumpBuffer = 0.45f;
    waitForCrouchBuffer = 0.2f;
    Input::SetMultiTouchEnabled(false);
    swipeMagnitudeLimit = _ads_manager::deviceRamCapability ? 50 : 20;
}

// Ends the drag, so a finger that stays down gives no second swipe until it is pressed anew. The
// tap state is kept, because a tap's own release comes through here too.
void SwipeControl::Reset() {
    isDraging = false;
    startTouch = glm::vec2(0.0f);
    swipeDelta = glm::vec2(0.0f);
}

// The controller must exist, which lets Admit use it unchecked; an unset runner does not close the
// frame.
bool SwipeControl::FrameOpen() const {
    const GameController* controller = GameController::manager;
    const Character* runner = _char.Get();
    return controller && controller->canInputSwipe && controller->isInGame && Time::Scale() != 0.0f &&
           !(runner && runner->Dead);
}

bool SwipeControl::AdmitKey(Direction direction) { return FrameOpen() && Admit(direction); }

void SwipeControl::OnFrame() {
    if (!FrameOpen()) return;
    Character* runner = _char.Get();
    tap = swipeLeft = swipeRight = swipeUp = swipeDown = false;

    // Each timer runs down during its move, and only at zero or below may that move be buffered
    // again. Running refills them: a swipe up 0.3 s into a jump is not buffered, one at 0.45 s is.
    if (runner) {
        if (runner->InJump) waitForJumpBuffer -= Time::Delta();
        if (runner->InRoll) waitForCrouchBuffer -= Time::Delta();
        if (runner->m_state == Character::State::Run) {
            waitForJumpBuffer = 0.4f;
            waitForCrouchBuffer = 0.25f;
        }
    }

    // The hoverboard's key or pad button asks for what a double tap asks for.
    if (PlayerControls::Get().Pressed(ControlAction::Hoverboard)) AskForHoverboard();

    if (Input::GetMouseButtonDown()) {
        tap = true;
        isDraging = true;
        startTouch = Input::MousePosition();
    } else if (Input::GetMouseButtonUp()) {
        isDraging = false;
        Reset();
    }

    const int touches = Input::TouchCount();
    if (touches > 1) return;  // a second finger suspends recognition
    if (touches == 1) {
        const Touch touch = Input::GetTouch(0);
        if (touch.phase == TouchPhase::Began) {
            tap = true;
            isDraging = true;
            startTouch = touch.position;
        } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
            isDraging = false;
            Reset();
        }
    }

    swipeDelta = glm::vec2(0.0f);
    if (isDraging) {
        if (touches == 1) {
            swipeDelta = Input::GetTouch(0).position - startTouch;
        } else if (Input::GetMouseButton()) {
            swipeDelta = Input::MousePosition() - startTouch;
        }
    }

    // The length counts from the start of the drag: with a limit of 50, going from (100, 100) to
    // (140, 130) is exactly 50 and passes as Right. Clearing the tap state keeps the press that
    // began a swipe from counting as a first tap.
    if (glm::length(swipeDelta) >= static_cast<float>(swipeMagnitudeLimit)) {
        Recognise(swipeDelta);
        StartRoutine(SwipeTap());
        Reset();
        isTapOnScreen = false;
        isDoubleTapped = false;
        DOUBLE_CLICK_TIME = restValue;
    }

    // The window runs down from the first tap's own frame. With 0.15 s and frames of 0.04 s it
    // holds 0.11, 0.07, then 0.03 s, so the second tap must come in the second or third frame.
    if (tap) {
        if (isTapOnScreen) isDoubleTapped = true;
        isTapOnScreen = true;
        DOUBLE_CLICK_TIME -= Time::Delta();
    } else if (isTapOnScreen) {
        DOUBLE_CLICK_TIME -= Time::Delta();
    }
    if (DOUBLE_CLICK_TIME > 0.0f && isDoubleTapped) {
        DoubleTapped();
        return;
    }
    if (DOUBLE_CLICK_TIME <= 0.0f && isTapOnScreen) {
        isTapOnScreen = false;
        DOUBLE_CLICK_TIME = restValue;
    }
}

// More than a query: passing by an open gate or tutAllInput also shuts the gate and lets the
// runner go, so call it once for a move.
bool SwipeControl::Admit(Direction direction) {
    GameController* controller = GameController::manager;
    bool* gate = nullptr;
    switch (direction) {
        case Direction::Left: gate = &controller->tutLeft; break;
        case Direction::Right: gate = &controller->tutRight; break;
        case Direction::Up: gate = &controller->tutUp; break;
        case Direction::Down: gate = &controller->tutDown; break;
    }
    if (!*gate && !controller->tutAllInput) return Profile::GetInt(keys::kTutorialPlayed) == 1;
    // The tutorial waited for this move: release its hold on the runner.
    if (UIManager::ins) UIManager::ins->DisableObjects();
    *gate = false;
    for (Character* runner : {_char.Get(), Character::main}) {
        if (!runner) continue;
        if (Animator* own = runner->gameObject().GetComponent<Animator>()) own->SetSpeed(1.0f);
        runner->isStopController = false;
        runner->stopInputForTutorial = false;
    }
    return true;
}

void SwipeControl::Recognise(glm::vec2 delta) {
    Character* runner = _char.Get();
    const Direction direction = Classify(delta);
    const bool accepted = Admit(direction);
    if (accepted) {
        switch (direction) {
            case Direction::Left: swipeLeft = true; break;
            case Direction::Right: swipeRight = true; break;
            case Direction::Up: swipeUp = true; break;
            case Direction::Down: swipeDown = true; break;
        }
    }
    if (!runner || !inputBuffer.empty()) return;
    if (direction == Direction::Down && waitForCrouchBuffer <= 0.0f && runner->InRoll) inputBuffer.push_back(1);
    if (direction == Direction::Up && waitForJumpBuffer <= 0.0f && runner->InJump) inputBuffer.push_back(0);
}

// The entry stays in the buffer, so the request is repeated every step until the buffer is emptied
// or the runner takes its permission back.
void SwipeControl::OnPhysicsStep() {
    if (_swipetap || !isCanPlayNextAnimation) return;
    Character* runner = _char.Get();
    if (!runner) return;
    if (std::find(inputBuffer.begin(), inputBuffer.end(), 0) != inputBuffer.end()) runner->SetSwipeUp(true);
    if (std::find(inputBuffer.begin(), inputBuffer.end(), 1) != inputBuffer.end()) runner->SetSwipeDown(true);
}

Routine SwipeControl::SwipeTap() {
    _swipetap = true;
    co_await swipeWait;
    _swipetap = false;
}

// Spends both taps and refills the window before the routine starts, so a third tap opens a new
// window.
void SwipeControl::DoubleTapped() {
    if (Time::Scale() == 0.0f) return;
    if (isDoubleTapped) {
        isTapOnScreen = false;
        isDoubleTapped = false;
        DOUBLE_CLICK_TIME = restValue;
        StopAllRoutines();
        StartRoutine(DoubleTap());
    }
    lastClickTime = static_cast<float>(Time::Now());
}

// Stops its own earlier routine by handle, so a swipe hold still running goes on to its end.
void SwipeControl::AskForHoverboard() {
    if (Time::Scale() == 0.0f) return;
    // One request at a time, as one double tap at a time; the tap state is left alone.
    if (hoverboardRoutine) StopRoutine(hoverboardRoutine);
    hoverboardRoutine = StartRoutine(DoubleTap());
}

// The checks run once, before the wait; a manager or runner that is not there refuses nothing, but
// an unfinished tutorial does.
Routine SwipeControl::DoubleTap() {
    const GameController* controller = GameController::manager;
    const Character* runner = _char.Get();
    const PowerUpsManager* powerUps = PowerUpsManager::ins;
    if (!_ads_manager::deviceRamCapability ||
        (powerUps && (powerUps->ifPowerUpActivated || powerUps->isPowerupPresentInEnv)) || (runner && runner->Dead) ||
        (controller && controller->isPaused) || Profile::GetInt(keys::kTutorialPlayed) != 1) {
        co_return;
    }
    doubletap = true;
    co_await doubleTapWait;
    if (Character::main) Character::main->CheckHoverboardAvailability();
    doubletap = false;
}

}  // namespace lr
