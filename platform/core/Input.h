#pragma once
// The input service: keys, the primary mouse button, touches and gamepads. Game code reads it through the static
// Input facade, which reads the InputFeed of the current engine; the window backend (SDL events) and scripted input
// feed it through that InputFeed. Events fed between frames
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
//
// Gamepads: any number of pads up to kMaxPads, each known by the backend's id and reported in a slot of its own
// from when it connects until it goes away (hot-plugging works at any time). Their buttons follow the same rules
// as keys, and the queries without a slot answer for every pad at once, so any pad plays. Stick values are -1..1
// with y up (pushed away from the player is +1). The left stick also reads as four buttons (StickLeft ...): one
// goes down when the stick is flicked past kStickPress in its direction and up when it comes back inside
// kStickRelease, so a flick counts once, however long the stick is held out, and a stick resting near the middle
// counts for nothing. A flick across to another direction counts as soon as the old direction has let go.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"

namespace lr {

// The keys the game reads: a desktop keyboard's letters, digits, arrows, the keys around them and the keypad, a row
// of related keys a line.
// clang-format off
enum class Key : uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Left, Right, Up, Down,
    Escape, Space, Return, Tab, Backspace,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Comma, Period, Slash, Grave,
    Insert, Delete, Home, End, PageUp, PageDown,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on

// A key's name as replays, the profile and messages spell it: "A", "7", "Left", "Space", "Return", "LeftShift",
// "Keypad4", "F11" (case-sensitive, no spaces). "" for Key::Count.
std::string_view KeyName(Key key);
// The key of a name, or nothing.
std::optional<Key> KeyFromName(std::string_view name);

// A gamepad's buttons, laid out as on the common controllers (A at the bottom of the four face buttons, B to its
// right, X to its left, Y at the top), then the left stick's four flick directions.
// clang-format off
enum class PadButton : uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    StickLeft, StickRight, StickUp, StickDown,
    Count
};
// clang-format on
// The stick and trigger axes: sticks -1..1 (y up), triggers 0..1.
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// A button's name as replays spell it, SDL's own: "a", "b", "x", "y", "back", "guide", "start", "leftstick",
// "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"; the stick's directions
// (which only the stick itself presses) "stickleft", "stickright", "stickup", "stickdown".
std::string_view PadButtonName(PadButton button);
std::optional<PadButton> PadButtonFromName(std::string_view name);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};  // pixels, y up
};

// Reads the current engine's InputFeed; with no engine or no feed, every query reads false or zero.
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

    // Gamepads. Slots run 0..kMaxPads-1; a pad keeps its slot until it goes away.
    static constexpr int kMaxPads = 8;
    static constexpr float kStickPress = 0.5f;    // a stick pushed this far out in one direction is a flick
    static constexpr float kStickRelease = 0.3f;  // and lets go of it once back inside this
    // On any pad.
    static bool GetPadButtonDown(PadButton button);
    static bool GetPadButton(PadButton button);
    static bool GetPadButtonUp(PadButton button);
    // On the pad in `slot`.
    static bool GetPadButtonDown(int slot, PadButton button);
    static bool GetPadButton(int slot, PadButton button);
    static float GetPadAxis(int slot, PadAxis axis);
    static bool PadConnected(int slot);
    // The name the backend gave the pad ("Xbox 360 Controller"), "" for an empty slot.
    static std::string_view PadName(int slot);
    static int PadCount();
    // A pad came or went in this frame.
    static bool PadArrivedThisFrame();
    static bool PadLeftThisFrame();

private:
    friend class InputFeed;
    struct PadState;  // a pad's slot as the frames see it
    static const PadState* Pad(int slot);
};

class InputScript;

// The service that turns fed events into per-frame state. It is its engine's input while it is among the engine's
// services (Engine::InputService); a second feed added to the same engine replaces the first, with a warning.
//
// It must be the first service the engine calls in a frame, so every other service and component sees this
// frame's input: add it before any other service. A scripted input (InputScript) is attached with SetScript and
// is fed by the feed itself at the start of its BeginFrame, so there is no second service to order.
class InputFeed final : public EngineService {
public:
    // A feed the owner adds to the engine's services itself.
    InputFeed();
    // A feed that adds itself to `engine`'s services.
    explicit InputFeed(Engine& engine);
    // A feed still among an engine's services leaves them.
    ~InputFeed() override;
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;
    // The current engine's feed, or null.
    static InputFeed* Current() { return Engine::HasCurrent() ? Engine::Current().InputService() : nullptr; }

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
    // Gamepads, by the backend's id for the pad. A pad that sends a button or an axis before it was announced is
    // taken as connected then (as a script's pad is). A pad that goes away lets go of its buttons. Stick values
    // -1..1 with y up, triggers 0..1; values outside are clamped. Ignored once kMaxPads pads are connected.
    void PadConnected(int padId, std::string_view name = "gamepad");
    void PadDisconnected(int padId);
    void PadButtonDown(int padId, PadButton button);
    void PadButtonUp(int padId, PadButton button);
    void PadAxisMoved(int padId, PadAxis axis, float value);
    // Drops everything held (focus lost): held keys, pad buttons and the button go up, sticks come back to the
    // middle, touches are cancelled, in the next frame, after the events queued before it.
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

    void OnAdded(Engine& engine) override;
    void OnRemoved(Engine& engine) override;
    void BeginFrame() override;

private:
    friend class Input;
    struct Impl;
    std::unique_ptr<Impl> impl;
    Engine* engine = nullptr;  // whose services it is among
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
    // Gamepads, by the pad's id.
    InputScript& PadConnect(ScriptTime at, int padId = 0);
    InputScript& PadDisconnect(ScriptTime at, int padId = 0);
    // Down at `at`, up once `holdSeconds` have passed (a hold of 0: up in the next frame).
    InputScript& PadPress(ScriptTime at, PadButton button, double holdSeconds = 0.0, int padId = 0);
    InputScript& PadDown(ScriptTime at, PadButton button, int padId = 0);
    InputScript& PadUp(ScriptTime at, PadButton button, int padId = 0);
    // The left stick to (x, y).
    InputScript& PadStick(ScriptTime at, glm::vec2 position, int padId = 0);

    bool Finished() const { return done == steps.size(); }
    // Feeds what is due at `seconds` and `frame` on the script's clock. InputFeed calls this; tests of a feed
    // alone may too.
    void Feed(InputFeed& feed, double seconds, int64_t frame);

private:
    enum class Kind : uint8_t {
        KeyDown,
        KeyUp,
        KeyPress,
        TouchStroke,
        MouseStroke,
        MouseMove,
        ReleaseAll,
        PadConnect,
        PadDisconnect,
        PadDown,
        PadUp,
        PadPress,
        PadStick
    };
    enum class Progress : uint8_t { Waiting, Moving, Arrived, Done };
    struct Step {
        ScriptTime at;
        Kind kind;
        lr::Key key = lr::Key::A;
        PadButton button = PadButton::A;
        int fingerId = 0;  // also the pad's id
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
