#pragma once
// Turns the single touch (or the primary mouse button) into one-frame gesture flags: left, right, up and down
// swipes and the double tap; keeps a one-entry buffer of a jump or roll asked for while the last one still runs,
// and replays it into the runner as soon as the runner can take it. Positions in screen pixels, y up; times in
// seconds of game time.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace lr {

class Character;

// What the scene gives the swipe recogniser (assets/scenes/game.json, section "runner").
struct SwipeControlSettings {
    float DOUBLE_CLICK_TIME = 0.25f;  // time left in the double-tap window

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("DOUBLE_CLICK_TIME", DOUBLE_CLICK_TIME, 0.0f, 10.0f);
    }
};

class SwipeControl : public Component, public SwipeControlSettings {
public:
    // The direction of a drag long enough to be a swipe: horizontal only when |dx| > |dy|.
    enum class Direction { Left, Right, Up, Down };
    static Direction Classify(glm::vec2 delta);

    bool tap = false;        // a touch or press began in this frame
    bool doubletap = false;  // a double tap is being turned into a hoverboard request
    bool swipeLeft = false, swipeRight = false, swipeUp = false, swipeDown = false;
    bool isCanPlayNextAnimation = false;  // written by the runner: it can take the next buffered move
    std::vector<int32_t> inputBuffer;     // buffered moves: 0 jump, 1 roll
    Ref<Character> _char;
    bool isTapOnScreen = false;   // a first tap waits for a second
    bool isDoubleTapped = false;  // a second tap arrived

    SwipeControl();

    void Reset();
    void DoubleTapped();
    Routine SwipeTap();
    Routine DoubleTap();

    // A desktop key asking for a move in `direction`: the same gates as a swipe (swipes open, in a run, not
    // paused, runner alive; during the tutorial only the direction it waits for), and an awaited key releases the
    // runner as the swipe would. Returns whether the move goes through.
    bool AdmitKey(Direction direction);
    // The hoverboard's key or pad button: the double tap's request (the double-tap routine and its checks), without
    // a tap. Nothing while the time scale is 0.
    void AskForHoverboard();

    int SwipeMagnitudeLimit() const { return swipeMagnitudeLimit; }
    bool SwipeHeld() const { return _swipetap; }

    void OnCreate() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    void Recognise(glm::vec2 delta);
    bool FrameOpen() const;
    // The tutorial's gate for one move: its own direction or every direction open (the hold on the runner is
    // released), or else the tutorial already played.
    bool Admit(Direction direction);

    bool isDraging = false;
    bool _swipetap = false;  // true for 0.2 s after each swipe; holds back the replay of the buffer
    glm::vec2 startTouch{0.0f};
    glm::vec2 swipeDelta{0.0f};
    float restValue = 0.25f;  // length of the double-tap window
    float waitForJumpBuffer = 0.45f;
    float waitForCrouchBuffer = 0.2f;
    float lastClickTime = 0.0f;
    int swipeMagnitudeLimit = 50;
    WaitSeconds doubleTapWait;
    WaitSeconds swipeWait;
    uint32_t hoverboardRoutine = 0;  // the double-tap routine a key started
};

}  // namespace lr
