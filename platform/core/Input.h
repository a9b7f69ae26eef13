#pragma once
// The input service: keys, the primary mouse button, touches. Game code reads it through the static Input
// facade; the window backend (SDL events) and scripted input feed it through InputFeed. Events fed between frames
// are queued and applied at the start of the next frame (the feed's BeginFrame), so "went down this frame" holds
// for exactly one frame, however many physics steps that frame runs.
//
// A press and release of the same key, button or finger that arrive between the same two frames are both seen:
// down in one frame, up in the next. A quick tap is never lost. Likewise a stroke's press, its moves and its
// release each get a frame of their own: the press shows where it began, and a flick that went down, moved and
// lifted between two frames is still seen moving while held, so it is still a swipe.
//
// Screen positions are in pixels with y growing upward (0 at the bottom of the screen). The backend converts from
// its own coordinates (SDL's finger events are normalised, its mouse y grows downward).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"

namespace lr {

enum class Key : uint8_t { A, D, W, S, Left, Right, Up, Down, Escape, Space, Return, P, F11, Count };

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};  // pixels, y up
};

// Reads the current InputFeed; with none, every query reads false or zero.
class Input {
public:
    static bool GetKeyDown(Key key);  // went down this frame
    static bool GetKey(Key key);      // held
    static bool GetKeyUp(Key key);    // went up this frame
    // The primary (left) mouse button.
    static bool GetMouseButtonDown();
    static bool GetMouseButtonUp();
    static bool GetMouseButton();
    // Where the mouse was last seen, pixels.
    static glm::vec2 MousePosition();
    // Touches this frame in the order their fingers went down, including those that ended or were cancelled this
    // frame (they are gone the frame after). A touch that did not move since the last frame is Stationary. With
    // multi-touch off only one finger is reported: one that went down while no other reported finger was down.
    static int TouchCount();
    // A default Touch for an index out of range.
    static Touch GetTouch(int index);
    // On by default, for each new feed.
    static void SetMultiTouchEnabled(bool enabled);
    static bool MultiTouchEnabled();
    // What was typed for a text field since the last frame, in order: committed UTF-8 text (what a keyboard or an
    // input method has finished composing, or a paste), with kTextErase standing for each character erased
    // (Backspace). Empty in most frames.
    static std::string_view TextTyped();
    static constexpr char kTextErase = '\b';
};

class InputScript;

// The service that turns fed events into per-frame state. One exists at a time (the newest is current).
//
// It must be the first service the engine calls in a frame, so every other service and component sees this
// frame's input: add it before any other service. A scripted input (InputScript) is attached with SetScript and
// is fed by the feed itself at the start of its BeginFrame, so there is no second service to order.
class InputFeed final : public EngineService {
public:
    // A feed the owner adds to the engine's services itself.
    InputFeed();
    // A feed that adds itself to `engine`'s services and removes itself when destroyed.
    explicit InputFeed(Engine& engine);
    ~InputFeed() override;
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;
    static InputFeed* Current();

    // Events, in the order they happened. A down of something already down, and an up or move of something not
    // down, is ignored (so key repeat and events from before a ReleaseAll do no harm).
    void KeyDown(Key key);
    void KeyUp(Key key);
    void MouseDown(glm::vec2 position);
    void MouseMove(glm::vec2 position);
    void MouseUp(glm::vec2 position);
    void TouchDown(int fingerId, glm::vec2 position);
    void TouchMove(int fingerId, glm::vec2 position);
    void TouchUp(int fingerId, glm::vec2 position);
    void TouchCancel(int fingerId);
    // Drops everything held (focus lost): held keys and the button go up, touches are cancelled, in the next
    // frame, after the events queued before it.
    void ReleaseAll();
    // Typing for a text field, seen by the next frame (Input::TextTyped). The text is one line: tabs and line
    // breaks become spaces, other control characters are dropped.
    void TypeText(std::string_view utf8);
    // One character erased, as Backspace does in a text field.
    void EraseText();

    // Plays `script` from now on, replacing any earlier one. Its clock starts now: the next frame is its frame 0,
    // and its real time then is that frame's length (so events at 0 s are fed in that frame).
    void SetScript(InputScript script);
    void ClearScript();
    // Whether a script is attached and has fed all of its events.
    bool ScriptFinished() const;

    void BeginFrame() override;

private:
    friend class Input;
    struct Impl;
    std::unique_ptr<Impl> impl;
    Engine* registeredWith = nullptr;
};

// When a scripted event happens: real seconds since the script's clock started (a plain number converts to this),
// or a frame number counted from the script's first frame, 0.
struct ScriptTime {
    double seconds = 0.0;
    int64_t frame = -1;  // >= 0: a frame number, and `seconds` is unused
    ScriptTime(double atSeconds) : seconds(atSeconds) {}
    static ScriptTime Frame(int64_t atFrame) {
        ScriptTime at(0.0);
        at.frame = atFrame;
        return at;
    }
};

// Timed input for the headless driver and tests. Fill it, then hand it to InputFeed::SetScript; the feed feeds
// each event at the start of the first frame at or after its time. Several events due in one frame are fed in the
// order they were added. Finger ids are chosen by the script writer; positions are pixels, y up.
//
// A stroke (Swipe, Tap, MouseDrag, Click) goes down at its start at `from`; in each later frame it moves to the
// point of the straight line from `from` to `to` that its elapsed time reaches; in the first frame at or after
// start + duration it arrives at `to`, and it lifts in the frame after that, as a finger or mouse that stops before
// lifting would. A tap therefore begins in one frame and ends in the next.
class InputScript {
public:
    InputScript& KeyDown(ScriptTime at, lr::Key key);
    InputScript& KeyUp(ScriptTime at, lr::Key key);
    // Down at `at`, up once `holdSeconds` have passed (a hold of 0: up in the next frame).
    InputScript& Key(ScriptTime at, lr::Key key, double holdSeconds = 0.0);
    InputScript& Swipe(ScriptTime at, glm::vec2 from, glm::vec2 to, double durationSeconds, int fingerId = 0);
    InputScript& Tap(ScriptTime at, glm::vec2 position, int fingerId = 0);
    InputScript& MouseDrag(ScriptTime at, glm::vec2 from, glm::vec2 to, double durationSeconds);
    InputScript& Click(ScriptTime at, glm::vec2 position);
    InputScript& MouseMove(ScriptTime at, glm::vec2 position);
    InputScript& ReleaseAll(ScriptTime at);

    bool Finished() const { return done == steps.size(); }
    // Feeds what is due at `seconds` and `frame` on the script's clock. InputFeed calls this; tests of a feed
    // alone may too.
    void Feed(InputFeed& feed, double seconds, int64_t frame);

private:
    enum class Kind : uint8_t { KeyDown, KeyUp, KeyPress, TouchStroke, MouseStroke, MouseMove, ReleaseAll };
    enum class Progress : uint8_t { Waiting, Moving, Arrived, Done };
    struct Step {
        ScriptTime at;
        Kind kind;
        lr::Key key = lr::Key::A;
        int fingerId = 0;
        glm::vec2 from{0.0f};
        glm::vec2 to{0.0f};
        double duration = 0.0;
        double began = 0.0;  // script seconds when it started
        Progress progress = Progress::Waiting;
    };
    InputScript& Add(Step step);
    static bool Due(const ScriptTime& at, double seconds, int64_t frame);
    // Moves the step on; returns whether it is done.
    static bool Run(Step& step, InputFeed& feed, double seconds, bool startedThisFrame);

    std::vector<Step> steps;
    size_t done = 0;
};

}  // namespace lr
