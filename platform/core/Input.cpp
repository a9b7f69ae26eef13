/*
 * Turns raw key, mouse, touch, gamepad and text input into per-frame states that the game can
 * poll. A backend or a script queues events on the feed; BeginFrame clears the last frame's
 * changes, lets the script add what is due, applies the queue in order and settles which touches
 * to show. A change that would hide an earlier one of the same frame goes back into the queue, so
 * a press and release between two frames show as a down in one frame and an up in the next. The
 * static queries read the current engine's feed and give neutral answers without one. Scripts use
 * the same feed calls as a backend, so scripted input takes the same path.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace lr {
namespace {

constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
constexpr size_t kPadButtonCount = static_cast<size_t>(PadButton::Count);
constexpr size_t kPadAxisCount = static_cast<size_t>(PadAxis::Count);
constexpr int kMaxPads = Input::kMaxPads;
// Includes the terminating zero, so at most 63 bytes of a name are kept.
constexpr size_t kPadNameBytes = 64;

// In the order of the enumeration.
// clang-format off
constexpr std::string_view kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Left", "Right", "Up", "Down",
    "Escape", "Space", "Return", "Tab", "Backspace",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Apostrophe", "Comma", "Period",
    "Slash", "Grave",
    "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// clang-format on
static_assert(std::size(kKeyNames) == kKeyCount, "every key has a name");

// clang-format off
constexpr std::string_view kPadButtonNames[] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright",
    "stickleft", "stickright", "stickup", "stickdown",
};
// clang-format on
static_assert(std::size(kPadButtonNames) == kPadButtonCount, "every pad button has a name");
// Accumulated frame times land a hair short of a round script time; this much short still counts as reached.
constexpr double kTimeSlack = 1e-6;

size_t KeyIndex(Key key) { return static_cast<size_t>(key); }

bool HasEnded(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled; }

size_t PadIndex(PadButton button) { return static_cast<size_t>(button); }

// The direction the left stick points in, as one of its flick buttons, or Count: horizontal only when |x| > |y|,
// as a swipe is.
PadButton Dominant(glm::vec2 stick) {
    // A tie counts as vertical: (0.5, 0.5) is StickUp, (0.6, 0.5) is StickRight.
    if (std::abs(stick.x) > std::abs(stick.y)) return stick.x < 0.0f ? PadButton::StickLeft : PadButton::StickRight;
    return stick.y < 0.0f ? PadButton::StickDown : PadButton::StickUp;
}

// How far the stick is pushed toward the flick direction `direction`.
float Along(glm::vec2 stick, PadButton direction) {
    // The result goes negative once the stick has crossed to the opposite side. Buttons that are
    // not flick directions give 0.
    switch (direction) {
        case PadButton::StickLeft: return -stick.x;
        case PadButton::StickRight: return stick.x;
        case PadButton::StickUp: return stick.y;
        case PadButton::StickDown: return -stick.y;
        default: return 0.0f;
    }
}

}  // namespace

// Count and anything beyond it give an empty view. The assertion on the table checks its length
// but not its order, so a key added to the enumeration needs its name at the same position.
std::string_view KeyName(Key key) { return key < Key::Count ? kKeyNames[KeyIndex(key)] : std::string_view(); }

// An exact, case-sensitive match: "Left" is found, "left" is not.
std::optional<Key> KeyFromName(std::string_view name) {
    for (size_t k = 0; k < kKeyCount; ++k) {
        if (kKeyNames[k] == name) return static_cast<Key>(k);
    }
    return std::nullopt;
}

std::string_view PadButtonName(PadButton button) {
    return button < PadButton::Count ? kPadButtonNames[PadIndex(button)] : std::string_view();
}

// Also case-sensitive, and these names are lower case: "dpup" is found, "DpUp" is not.
std::optional<PadButton> PadButtonFromName(std::string_view name) {
    for (size_t b = 0; b < kPadButtonCount; ++b) {
        if (kPadButtonNames[b] == name) return static_cast<PadButton>(b);
    }
    return std::nullopt;
}

// A pad slot as the game sees it. `held` lasts across frames, while `down` and `up` mark the frame
// of a change and are cleared by RollOver. The slot's record exists whether or not a pad is
// connected.
struct Input::PadState {
    bool connected = false;
    char name[kPadNameBytes] = {};
    bool held[kPadButtonCount] = {};
    bool down[kPadButtonCount] = {};
    bool up[kPadButtonCount] = {};
    float axes[kPadAxisCount] = {};
    // Within one BeginFrame, as for keys.
    bool changed[kPadButtonCount] = {};
    // An event of this button was put back for the next frame, so the pad's later events must
    // queue behind it.
    bool waiting[kPadButtonCount] = {};
    bool connectionChanged = false;
    // Set when a connect, disconnect or axis event is put back.
    bool connectionWaiting = false;
};

// The feed's whole state, in two stages. Feeding changes `queue`, `typed` and `padFeeds` at once;
// what the queries read changes in BeginFrame, when the queued events are applied. The multi-touch
// switch is the exception and takes effect immediately.
struct InputFeed::Impl {
    using PadRecord = Input::PadState;
    enum class Kind : uint8_t {
        KeyDown,
        KeyUp,
        MouseDown,
        MouseMove,
        MouseUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        ReleaseAll,
        PadConnect,
        PadDisconnect,
        PadDown,
        PadUp,
        PadAxisMove
    };
    // One record serves all the kinds, and fields a kind does not use keep their defaults: a mouse
    // event carries Key::A without meaning it.
    struct Event {
        Kind kind;
        Key key = Key::A;
        int fingerId = 0;  // pads: the slot
        glm::vec2 position{0.0f};
        PadButton button = PadButton::A;
        PadAxis axis = PadAxis::LeftX;
        float value = 0.0f;
    };
    // A pad's slot as the feed sees it, ahead of the frames: which backend id feeds it, and the left stick's
    // flick, worked out as the stick's values arrive so a flick between two frames is not lost.
    struct PadFeedState {
        bool open = false;
        int id = -1;
        char name[kPadNameBytes] = {};
        glm::vec2 stick{0.0f};
        PadButton flick = PadButton::Count;  // the flick button held down, Count for none
    };
    // Lives from the frame the finger goes down through the frame it ends in. RollOver drops it in
    // the BeginFrame after that.
    struct TouchRecord {
        int fingerId;
        TouchPhase phase;
        glm::vec2 position;
        // Went down while no other primary finger was down: the one finger reported with multi-touch off.
        bool primary;
    };

    // Events fed since the last BeginFrame, after those held back from it.
    std::vector<Event> queue;
    // The batch being applied. BeginFrame swaps it with `queue`, so HoldBack can append to `queue`
    // while this one is walked, and both keep their capacity.
    std::vector<Event> work;

    bool held[kKeyCount] = {};
    bool down[kKeyCount] = {};
    bool up[kKeyCount] = {};
    bool mouseHeld = false;
    bool mouseDown = false;
    bool mouseUp = false;
    glm::vec2 mousePosition{0.0f};
    std::vector<TouchRecord> touches;  // in the order the fingers went down
    // The indices hold until `touches` changes; Report rebuilds them at the end of BeginFrame.
    std::vector<int> reported;         // indices into `touches` that the facade shows this frame
    bool multiTouch = true;
    PadRecord pads[kMaxPads];
    // Lets GetPadButtonDown answer without scanning the pads in the frames where no button went
    // down.
    bool padDown = false;  // some pad's button went down in this frame
    // Indexed by slot like `pads`, but ahead of it until the queued events are applied.
    PadFeedState padFeeds[kMaxPads];
    bool padArrived = false;  // this frame
    bool padLeft = false;

    // Within one BeginFrame: what already went down or up (a second change waits for the next frame), and what
    // waits (so its later events keep their order behind the held-back one).
    bool keyChanged[kKeyCount] = {};
    bool keyWaiting[kKeyCount] = {};
    bool mouseChanged = false;
    // Makes a release wait one frame, so the last dragged position is seen with the button still
    // held.
    bool mouseDragged = false;  // the held button moved in this frame
    bool mouseWaiting = false;
    std::vector<int> touchWaiting;  // finger ids
    bool allWaiting = false;        // a ReleaseAll waits: so does everything after it

    // Collected apart from the event queue: typing is handed over whole at the next BeginFrame and
    // is not held back.
    std::string typed;      // typing fed since the last BeginFrame
    std::string typedSeen;  // typing the facade shows this frame

    std::optional<InputScript> script;
    // The script's clock and frame count start from these, taken in SetScript.
    double scriptStartSeconds = 0.0;
    uint64_t scriptStartFrame = 0;

    Impl() {
        // Enough for every finger a phone tracks, so a frame never grows these.
        touches.reserve(16);
        reported.reserve(16);
        touchWaiting.reserve(16);
        queue.reserve(64);
        work.reserve(64);
        typed.reserve(64);
        typedSeen.reserve(64);
    }

    // The pointer is into `touches`, so it must not be kept across a push_back. A finger id has at
    // most one record, because TouchDown adds one only when none is found.
    TouchRecord* FindTouch(int fingerId) {
        for (TouchRecord& touch : touches) {
            if (touch.fingerId == fingerId) return &touch;
        }
        return nullptr;
    }

    bool TouchWaits(int fingerId) const {
        for (int id : touchWaiting) {
            if (id == fingerId) return true;
        }
        return false;
    }

    // Whether an earlier event on the same control has been put back, so this one must queue
    // behind it. For a key fed down, up, down between two frames, the first down applies, the up
    // is held back because the key has changed, and the second down is held back here. The three
    // changes show in three successive frames.
    bool Waits(const Event& event) const {
        if (allWaiting) return true;
        switch (event.kind) {
            case Kind::KeyDown:
            case Kind::KeyUp: return keyWaiting[KeyIndex(event.key)];
            case Kind::MouseDown:
            case Kind::MouseMove:
            case Kind::MouseUp: return mouseWaiting;
            case Kind::TouchDown:
            case Kind::TouchMove:
            case Kind::TouchUp:
            case Kind::TouchCancel: return TouchWaits(event.fingerId);
            // A ReleaseAll that overtook a waiting press would let that press go down after the
            // release, so it waits for every control.
            case Kind::ReleaseAll: return AnythingWaits();
            case Kind::PadConnect:
            case Kind::PadDisconnect:
            case Kind::PadAxisMove: return PadWaits(event.fingerId);
            case Kind::PadDown:
            case Kind::PadUp: return PadWaits(event.fingerId) || pads[event.fingerId].waiting[PadIndex(event.button)];
        }
        return false;
    }

    // A pad is one ordered stream: once one of its events waits, its later ones wait too, whatever
    // the button. With A down, A up and B down fed together, B goes down in the next frame along
    // with A's lift.
    bool PadWaits(int slot) const {
        const PadRecord& pad = pads[slot];
        if (pad.connectionWaiting) return true;
        for (bool waiting : pad.waiting) {
            if (waiting) return true;
        }
        return false;
    }

    bool AnythingWaits() const {
        if (mouseWaiting || !touchWaiting.empty()) return true;
        for (bool waiting : keyWaiting) {
            if (waiting) return true;
        }
        for (int slot = 0; slot < kMaxPads; ++slot) {
            if (PadWaits(slot)) return true;
        }
        return false;
    }

    // Marks the control as waiting and appends the event to `queue`, which BeginFrame has swapped
    // out by then. The event therefore comes ahead of whatever is fed after this frame, and the
    // marks last until the next RollOver.
    void HoldBack(const Event& event) {
        switch (event.kind) {
            case Kind::KeyDown:
            case Kind::KeyUp: keyWaiting[KeyIndex(event.key)] = true; break;
            case Kind::MouseDown:
            case Kind::MouseMove:
            case Kind::MouseUp: mouseWaiting = true; break;
            case Kind::TouchDown:
            case Kind::TouchMove:
            case Kind::TouchUp:
            case Kind::TouchCancel:
                // Keeps the list free of duplicates when several events of one finger wait.
                if (!TouchWaits(event.fingerId)) touchWaiting.push_back(event.fingerId);
                break;
            // Unlike the marks for one control, this one makes Waits true for every later event of
            // the frame.
            case Kind::ReleaseAll: allWaiting = true; break;
            case Kind::PadConnect:
            case Kind::PadDisconnect:
            case Kind::PadAxisMove: pads[event.fingerId].connectionWaiting = true; break;
            case Kind::PadDown:
            case Kind::PadUp: pads[event.fingerId].waiting[PadIndex(event.button)] = true; break;
        }
        queue.push_back(event);
    }

    // A connection counts as a change, so a pad that arrives and leaves between two frames is
    // still shown connected for one frame.
    bool PadChangedThisFrame(const PadRecord& pad) const {
        if (pad.connectionChanged) return true;
        for (bool changed : pad.changed) {
            if (changed) return true;
        }
        return false;
    }

    void ApplyPad(const Event& event) {
        PadRecord& pad = pads[event.fingerId];
        const size_t b = PadIndex(event.button);
        switch (event.kind) {
            case Kind::PadConnect:
                // A pad that left this slot earlier in the frame keeps its disconnection visible;
                // the new one arrives in the next frame.
                if (pad.connectionChanged) {
                    HoldBack(event);
                } else if (!pad.connected) {
                    // Starts from an empty record, so nothing from the pad that had this slot
                    // before carries over.
                    pad = PadRecord{};
                    pad.connected = pad.connectionChanged = true;
                    // The name is read when the event is applied, not when it was queued. That is
                    // why PadConnected can fill it in after PadSlot has already queued the
                    // connection.
                    std::memcpy(pad.name, padFeeds[event.fingerId].name, kPadNameBytes);
                    padArrived = true;
                    EventLog::Emit("input", {{"device", "gamepad"},
                                             {"connected", true},
                                             {"pad", event.fingerId},
                                             {"name", std::string_view(pad.name)}});
                }
                break;
            case Kind::PadDisconnect:
                // Its buttons go up as it goes; one that changed in this frame lets go in the next.
                if (PadChangedThisFrame(pad)) {
                    HoldBack(event);
                } else if (pad.connected) {
                    for (size_t i = 0; i < kPadButtonCount; ++i) {
                        if (pad.held[i]) {
                            // The game gets an `up` for a button that was held, as if the player
                            // had let go.
                            pad.held[i] = false;
                            pad.up[i] = true;
                        }
                    }
                    // Queries do not check the connection before reading an axis, so a departed
                    // pad must read 0.
                    for (float& axis : pad.axes) axis = 0.0f;
                    pad.connected = false;
                    pad.connectionChanged = true;
                    padLeft = true;
                    EventLog::Emit("input", {{"device", "gamepad"},
                                             {"connected", false},
                                             {"pad", event.fingerId},
                                             {"name", std::string_view(pad.name)}});
                }
                break;
            case Kind::PadDown:
                if (pad.changed[b]) {
                    // One change of a button per frame: the second waits so that the first can be
                    // seen.
                    HoldBack(event);
                } else if (pad.connected && !pad.held[b]) {
                    // A down for a button already held, or for a slot without a connected pad,
                    // falls through without effect.
                    pad.held[b] = pad.down[b] = pad.changed[b] = true;
                    padDown = true;
                }
                break;
            case Kind::PadUp:
                if (pad.changed[b]) {
                    HoldBack(event);
                } else if (pad.connected && pad.held[b]) {
                    pad.held[b] = false;
                    pad.up[b] = pad.changed[b] = true;
                }
                break;
            case Kind::PadAxisMove:
                // Axes have no edges to preserve, so several moves in one frame leave just the
                // last value.
                if (pad.connected) pad.axes[static_cast<size_t>(event.axis)] = event.value;
                break;
            default: break;
        }
    }

    // Applies one event to this frame's state, or puts it back when it would hide something the
    // frame already shows. Events that change nothing, such as a down for a key already held or an
    // up for one that is not, are dropped, so a backend's key repeat has no effect.
    void Apply(const Event& event) {
        if (Waits(event)) {
            HoldBack(event);
            return;
        }
        switch (event.kind) {
            case Kind::KeyDown: {
                const size_t k = KeyIndex(event.key);
                if (keyChanged[k]) {
                    HoldBack(event);
                } else if (!held[k]) {
                    // `held` stays until the lift; `down` and `keyChanged` last for this frame.
                    held[k] = down[k] = keyChanged[k] = true;
                }
                break;
            }
            case Kind::KeyUp: {
                const size_t k = KeyIndex(event.key);
                if (keyChanged[k]) {
                    HoldBack(event);
                } else if (held[k]) {
                    held[k] = false;
                    up[k] = keyChanged[k] = true;
                }
                break;
            }
            case Kind::MouseDown:
                if (mouseChanged) {
                    HoldBack(event);
                } else if (!mouseHeld) {
                    // The position moves with the press, so no separate move is needed before it.
                    mouseHeld = mouseDown = mouseChanged = true;
                    mousePosition = event.position;
                }
                break;
            case Kind::MouseMove:
                if (mouseDown) {
                    HoldBack(event);  // the press shows where it began; the drag starts in the next frame
                } else {
                    mousePosition = event.position;
                    // Moves without the button held just follow the pointer and do not delay
                    // anything.
                    mouseDragged = mouseDragged || mouseHeld;
                }
                break;
            case Kind::MouseUp:
                // With a move and a lift fed together, the move shows this frame with the button
                // held and the lift shows in the next.
                if (mouseChanged || mouseDragged) {
                    HoldBack(event);
                } else if (mouseHeld) {
                    mouseHeld = false;
                    mouseUp = mouseChanged = true;
                    mousePosition = event.position;
                }
                break;
            case Kind::TouchDown: {
                TouchRecord* touch = FindTouch(event.fingerId);
                if (touch && HasEnded(touch->phase)) {
                    HoldBack(event);  // the same finger lifted earlier in this frame
                } else if (!touch) {
                    // A primary finger that lifted in this frame still counts, since its record
                    // stays until RollOver. The flag is fixed here and is not passed on to another
                    // finger later.
                    bool primaryDown = false;
                    for (const TouchRecord& other : touches) primaryDown = primaryDown || other.primary;
                    touches.push_back({event.fingerId, TouchPhase::Began, event.position, !primaryDown});
                }
                break;
            }
            case Kind::TouchMove: {
                TouchRecord* touch = FindTouch(event.fingerId);
                // A move to the same point is ignored, so a resting finger stays Stationary rather
                // than Moved.
                if (!touch || HasEnded(touch->phase) || touch->position == event.position) break;
                if (touch->phase == TouchPhase::Began) {
                    HoldBack(event);  // down earlier in this frame: it moves in the next
                    break;
                }
                // Further moves in the same frame overwrite the position; the last one is what the
                // game sees.
                touch->position = event.position;
                if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
                break;
            }
            case Kind::TouchUp:
            case Kind::TouchCancel: {
                TouchRecord* touch = FindTouch(event.fingerId);
                if (!touch || HasEnded(touch->phase)) break;
                // A cancel carries no position, so it may replace Moved at once. A lift must wait
                // after a move, because Ended would hide that the finger moved.
                if (touch->phase == TouchPhase::Began ||
                    (event.kind == Kind::TouchUp && touch->phase == TouchPhase::Moved)) {
                    HoldBack(event);  // down or moved earlier in this frame: the lift shows in the next
                    break;
                }
                if (event.kind == Kind::TouchUp) {
                    touch->position = event.position;
                    touch->phase = TouchPhase::Ended;
                } else {
                    // The position stays where the finger was last seen.
                    touch->phase = TouchPhase::Cancelled;
                }
                break;
            }
            case Kind::ReleaseAll:
                // Each release goes through Apply, so one that went down in this frame lifts in the next.
                for (size_t k = 0; k < kKeyCount; ++k) {
                    if (held[k]) Apply({Kind::KeyUp, static_cast<Key>(k), 0, {}});
                }
                // Released at the pointer's present position, so the pointer does not jump.
                if (mouseHeld) Apply({Kind::MouseUp, Key::A, 0, mousePosition});
                // Cancelling changes a record's phase but does not add or remove records, so the
                // loop's indices hold.
                for (size_t i = 0; i < touches.size(); ++i) {
                    if (!HasEnded(touches[i].phase)) Apply({Kind::TouchCancel, Key::A, touches[i].fingerId, {}});
                }
                for (int slot = 0; slot < kMaxPads; ++slot) {
                    PadRecord& pad = pads[slot];
                    // Connected pads stay connected; their buttons lift and their axes return to
                    // 0.
                    if (!pad.connected) continue;
                    for (size_t i = 0; i < kPadButtonCount; ++i) {
                        if (!pad.held[i]) continue;
                        Event release{Kind::PadUp};
                        release.fingerId = slot;
                        release.button = static_cast<PadButton>(i);
                        // If one release is held back, PadWaits makes the pad's remaining ones
                        // wait too, so they lift together in the next frame.
                        Apply(release);
                    }
                    for (float& axis : pad.axes) axis = 0.0f;
                }
                break;
            case Kind::PadConnect:
            case Kind::PadDisconnect:
            case Kind::PadDown:
            case Kind::PadUp:
            case Kind::PadAxisMove: ApplyPad(event); break;
        }
    }

    // The frame before is over: its downs and ups, and the touches that ended in it, are gone.
    void RollOver() {
        // The waiting marks go as well: the events they stood for are already at the front of
        // `queue` and are judged afresh when applied.
        for (size_t k = 0; k < kKeyCount; ++k) down[k] = up[k] = keyChanged[k] = keyWaiting[k] = false;
        mouseDown = mouseUp = mouseChanged = mouseDragged = mouseWaiting = false;
        for (PadRecord& pad : pads) {
            for (size_t i = 0; i < kPadButtonCount; ++i)
                pad.down[i] = pad.up[i] = pad.changed[i] = pad.waiting[i] = false;
            pad.connectionChanged = pad.connectionWaiting = false;
        }
        padArrived = padLeft = false;
        padDown = false;
        touchWaiting.clear();
        allWaiting = false;
        // Packs the surviving touches to the front, keeping the order in which the fingers went
        // down. They start the frame as Stationary until a move or lift says otherwise.
        size_t kept = 0;
        for (size_t i = 0; i < touches.size(); ++i) {
            if (HasEnded(touches[i].phase)) continue;
            touches[kept] = touches[i];
            touches[kept].phase = TouchPhase::Stationary;
            ++kept;
        }
        touches.resize(kept);
    }

    // With multi-touch off, a second finger is not promoted when the first lifts. If finger 1 goes
    // down, then finger 2, and finger 1 lifts, the list is empty afterwards until a new finger
    // goes down.
    void Report() {
        reported.clear();
        for (size_t i = 0; i < touches.size(); ++i) {
            if (multiTouch || touches[i].primary) reported.push_back(static_cast<int>(i));
        }
    }

    void Feed(const Event& event) { queue.push_back(event); }

    // The slot the backend's pad `id` feeds, opening one for a pad not seen before when `open` (-1: none free, or
    // not open and not asked to open).
    int PadSlot(int id, bool open) {
        for (int slot = 0; slot < kMaxPads; ++slot) {
            if (padFeeds[slot].open && padFeeds[slot].id == id) return slot;
        }
        // Lifts and disconnections pass false, so an unknown pad does not take a slot just to
        // report that something ended.
        if (!open) return -1;
        for (int slot = 0; slot < kMaxPads; ++slot) {
            // Takes the lowest free slot. One freed by PadDisconnected can be taken again at once,
            // because its disconnect event is ahead of the new connect in the queue.
            if (padFeeds[slot].open) continue;
            padFeeds[slot] = PadFeedState{};
            padFeeds[slot].open = true;
            padFeeds[slot].id = id;
            // The size of the literal includes its terminating zero.
            std::memcpy(padFeeds[slot].name, "gamepad", sizeof "gamepad");  // until the backend names it
            // Queued here, before the caller feeds its own event, so the pad is connected by the
            // time its first button or axis is applied.
            Event connect{Kind::PadConnect};
            connect.fingerId = slot;
            Feed(connect);
            return slot;
        }
        return -1;
    }

    void FeedPadButton(int slot, PadButton button, bool pressed) {
        Event event{pressed ? Kind::PadDown : Kind::PadUp};
        event.fingerId = slot;
        event.button = button;
        Feed(event);
    }

    // The left stick moved: a flick goes down when it is pushed out far enough and lets go once back near the
    // middle, or of its old direction once that has let go and another is pushed out.
    void FeedStick(int slot, glm::vec2 stick) {
        PadFeedState& state = padFeeds[slot];
        state.stick = stick;
        // The distance from the middle decides the push, so a diagonal counts as much as a
        // straight one.
        const bool pushed = glm::length(stick) >= Input::kStickPress;
        if (state.flick != PadButton::Count) {
            // Measured along the flick's own direction, not by distance. While that direction is
            // still held out, a stronger push toward another does not replace it.
            if (Along(stick, state.flick) >= Input::kStickRelease) return;
            FeedPadButton(slot, state.flick, false);
            // Clearing it lets the code below start a new flick in the same call. With StickRight
            // down and the stick now at (0, 1), Along is 0; if that is below kStickRelease and the
            // push is long enough, StickRight goes up and StickUp goes down together.
            state.flick = PadButton::Count;
        }
        if (pushed) {
            state.flick = Dominant(stick);
            FeedPadButton(slot, state.flick, true);
        }
    }
};

// --- Feed ------------------------------------------------------------------------------------------------------

InputFeed::InputFeed() : impl(std::make_unique<Impl>()) {}

InputFeed::InputFeed(Engine& owner) : InputFeed() { owner.AddService(this); }

InputFeed::~InputFeed() {
    // An engine that went first has already let it go (OnRemoved).
    if (engine) engine->RemoveService(this);
}

// The newest feed wins: it takes the engine's pointer even when another feed holds it.
void InputFeed::OnAdded(Engine& owner) {
    if (owner.input && owner.input != this) LogWarning("a second input feed replaces the first");
    owner.input = this;
    engine = &owner;
}

void InputFeed::OnRemoved(Engine& owner) {
    // A feed that was replaced must not clear its successor's pointer when it is removed.
    if (owner.input == this) owner.input = nullptr;
    engine = nullptr;
}

// Like the other feed calls, this just queues: queries see the change after the next BeginFrame.
// The range check matters because the key later indexes fixed arrays.
void InputFeed::KeyDown(Key key) {
    if (key < Key::Count) impl->Feed({Impl::Kind::KeyDown, key, 0, {}});
}
void InputFeed::KeyUp(Key key) {
    if (key < Key::Count) impl->Feed({Impl::Kind::KeyUp, key, 0, {}});
}
void InputFeed::MouseDown(glm::vec2 position) { impl->Feed({Impl::Kind::MouseDown, Key::A, 0, position}); }
void InputFeed::MouseMove(glm::vec2 position) { impl->Feed({Impl::Kind::MouseMove, Key::A, 0, position}); }
void InputFeed::MouseUp(glm::vec2 position) { impl->Feed({Impl::Kind::MouseUp, Key::A, 0, position}); }
// Nothing is checked against the fingers already down here; Apply sorts out repeats and strays.
void InputFeed::TouchDown(int fingerId, glm::vec2 position) {
    impl->Feed({Impl::Kind::TouchDown, Key::A, fingerId, position});
}
void InputFeed::TouchMove(int fingerId, glm::vec2 position) {
    impl->Feed({Impl::Kind::TouchMove, Key::A, fingerId, position});
}
void InputFeed::TouchUp(int fingerId, glm::vec2 position) {
    impl->Feed({Impl::Kind::TouchUp, Key::A, fingerId, position});
}
void InputFeed::TouchCancel(int fingerId) { impl->Feed({Impl::Kind::TouchCancel, Key::A, fingerId, {}}); }
void InputFeed::ReleaseAll() {
    // The sticks come back to the middle with everything else: a stick still held out must be moved again.
    for (Impl::PadFeedState& pad : impl->padFeeds) {
        pad.stick = glm::vec2(0.0f);
        // Forgotten without feeding a lift, because the ReleaseAll event releases the flick button
        // with the others.
        pad.flick = PadButton::Count;
    }
    impl->Feed({Impl::Kind::ReleaseAll, Key::A, 0, {}});
}

// Safe to call for a pad that has already opened a slot through its buttons or axes: it then just
// updates the name kept by the feed.
void InputFeed::PadConnected(int padId, std::string_view name) {
    const int known = impl->PadSlot(padId, false);
    const int slot = known >= 0 ? known : impl->PadSlot(padId, true);
    // With kMaxPads slots taken, a further pad is ignored.
    if (slot < 0) return;
    char* kept = impl->padFeeds[slot].name;
    const size_t length = std::min(name.size(), kPadNameBytes - 1);
    std::memcpy(kept, name.data(), length);
    // Ends the name after the bytes just copied, which also cuts off what remains of a longer
    // earlier name such as the placeholder.
    kept[length] = '\0';
}

void InputFeed::PadDisconnected(int padId) {
    const int slot = impl->PadSlot(padId, false);
    if (slot < 0) return;
    // The slot is free for the feed at once, while the game's record stays connected until the
    // event is applied. The flick is dropped without a lift because the disconnection lifts the
    // held buttons.
    impl->padFeeds[slot].open = false;
    impl->padFeeds[slot].flick = PadButton::Count;
    Impl::Event event{Impl::Kind::PadDisconnect};
    event.fingerId = slot;
    impl->Feed(event);
}

// A press opens a slot if needed, so a pad that was not announced first still works.
void InputFeed::PadButtonDown(int padId, PadButton button) {
    if (button >= PadButton::Count) return;
    const int slot = impl->PadSlot(padId, true);
    if (slot >= 0) impl->FeedPadButton(slot, button, true);
}

// Does not open a slot: a pad that is not known has nothing held to lift.
void InputFeed::PadButtonUp(int padId, PadButton button) {
    if (button >= PadButton::Count) return;
    const int slot = impl->PadSlot(padId, false);
    if (slot >= 0) impl->FeedPadButton(slot, button, false);
}

void InputFeed::PadAxisMoved(int padId, PadAxis axis, float value) {
    // Infinities and NaN are refused, since clamp would let a NaN through and it would stay in the
    // axis until the next move.
    if (axis >= PadAxis::Count || !std::isfinite(value)) return;
    const bool trigger = axis == PadAxis::TriggerLeft || axis == PadAxis::TriggerRight;
    // Triggers run from 0 to 1 and the other axes from -1 to 1: -0.2 becomes 0 on a trigger and
    // stays -0.2 on a stick.
    value = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    const int slot = impl->PadSlot(padId, true);
    if (slot < 0) return;
    Impl::Event event{Impl::Kind::PadAxisMove};
    event.fingerId = slot;
    event.axis = axis;
    event.value = value;
    impl->Feed(event);
    if (axis == PadAxis::LeftX || axis == PadAxis::LeftY) {
        // Each call brings one axis, so the other coordinate comes from the stick's last known
        // position.
        glm::vec2 stick = impl->padFeeds[slot].stick;
        (axis == PadAxis::LeftX ? stick.x : stick.y) = value;
        impl->FeedStick(slot, stick);
    }
}

// Tabs and line breaks become spaces, other control bytes and DEL are dropped. Bytes from 0x80 up
// pass unchanged, which keeps multi-byte UTF-8 characters whole. Typing "a", tab, "b" arrives as
// "a b".
void InputFeed::TypeText(std::string_view utf8) {
    for (const char c : utf8) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            impl->typed.push_back(' ');
        } else if (byte >= 0x20 && byte != 0x7F) {
            impl->typed.push_back(c);
        }
    }
}

// The mark goes into the same string as the text, so a reader sees erasures and characters in the
// order they were made.
void InputFeed::EraseText() { impl->typed.push_back(Input::kTextErase); }

// Replaces a script that is still running. Keys or fingers the old one held down are not released
// by this.
void InputFeed::SetScript(InputScript script) {
    impl->script = std::move(script);
    impl->scriptStartSeconds = Time::RealNow();
    impl->scriptStartFrame = Time::FrameCount();
}

void InputFeed::ClearScript() { impl->script.reset(); }

// False without a script. A finished script stays set, so this keeps answering true until
// ClearScript or a new SetScript.
bool InputFeed::ScriptFinished() const { return impl->script && impl->script->Finished(); }

// Run once a frame before the game reads input; a second call would wipe the downs and ups before
// they are seen.
void InputFeed::BeginFrame() {
    Impl& state = *impl;
    state.RollOver();
    // The text fed since the last call becomes visible for this frame, and the swap keeps both
    // buffers' capacity.
    state.typedSeen.swap(state.typed);
    state.typed.clear();
    if (state.script) {
        const double seconds = Time::RealNow() - state.scriptStartSeconds;
        // The first frame after SetScript is frame 0: set at frame count 10, the script sees 11 -
        // 10 - 1 = 0. A BeginFrame at the same count gives -1, which no frame-timed step has
        // reached.
        const int64_t frame = static_cast<int64_t>(Time::FrameCount() - state.scriptStartFrame) - 1;
        // Must come before the swap below, so that the steps due now are applied in this frame.
        // They queue behind held-back events and what the backend has already fed.
        state.script->Feed(*this, seconds, frame);
    }
    // Held-back events go back into `queue` as they are met, in order, ahead of anything fed after this frame.
    state.work.swap(state.queue);
    for (const Impl::Event& event : state.work) state.Apply(event);
    state.work.clear();
    // Comes last, since applying events can add touches.
    state.Report();
}

// --- Facade ----------------------------------------------------------------------------------------------------

// Every query reads the feed of the current engine afresh: a test's engine and feed never answer for the next's.
bool Input::GetKeyDown(Key key) {
    const InputFeed* feed = InputFeed::Current();
    return feed && key < Key::Count && feed->impl->down[KeyIndex(key)];
}
bool Input::GetKey(Key key) {
    const InputFeed* feed = InputFeed::Current();
    return feed && key < Key::Count && feed->impl->held[KeyIndex(key)];
}
bool Input::GetKeyUp(Key key) {
    const InputFeed* feed = InputFeed::Current();
    return feed && key < Key::Count && feed->impl->up[KeyIndex(key)];
}
bool Input::GetMouseButtonDown() {
    const InputFeed* feed = InputFeed::Current();
    return feed && feed->impl->mouseDown;
}
bool Input::GetMouseButtonUp() {
    const InputFeed* feed = InputFeed::Current();
    return feed && feed->impl->mouseUp;
}
bool Input::GetMouseButton() {
    const InputFeed* feed = InputFeed::Current();
    return feed && feed->impl->mouseHeld;
}
glm::vec2 Input::MousePosition() {
    const InputFeed* feed = InputFeed::Current();
    return feed ? feed->impl->mousePosition : glm::vec2(0.0f);
}

int Input::TouchCount() {
    const InputFeed* feed = InputFeed::Current();
    return feed ? static_cast<int>(feed->impl->reported.size()) : 0;
}

// `index` counts the fingers shown this frame, not the finger ids, and can mean another finger in
// the next frame; follow a finger by its id. An index out of range gives a default Touch.
Touch Input::GetTouch(int index) {
    const InputFeed* feed = InputFeed::Current();
    if (!feed || index < 0 || index >= static_cast<int>(feed->impl->reported.size())) return {};
    const InputFeed::Impl::TouchRecord& record = feed->impl->touches[feed->impl->reported[index]];
    return {record.fingerId, record.phase, record.position};
}

void Input::SetMultiTouchEnabled(bool enabled) {
    InputFeed* feed = InputFeed::Current();
    if (!feed) return;
    feed->impl->multiTouch = enabled;
    // Rebuilt at once, so the touch count is right for the rest of this frame as well.
    feed->impl->Report();
}

bool Input::MultiTouchEnabled() {
    const InputFeed* feed = InputFeed::Current();
    // The same default as a new feed has.
    return feed ? feed->impl->multiTouch : true;
}

// A view into the feed's buffer, good until the next BeginFrame. It may contain kTextErase marks
// among the text.
std::string_view Input::TextTyped() {
    const InputFeed* feed = InputFeed::Current();
    return feed ? std::string_view(feed->impl->typedSeen) : "";
}

// Null without a feed or for a slot out of range. An unconnected slot gives its record, so callers
// that care must look at `connected`.
const Input::PadState* Input::Pad(int slot) {
    const InputFeed* feed = InputFeed::Current();
    if (!feed || slot < 0 || slot >= kMaxPads) return nullptr;
    return &feed->impl->pads[slot];
}

// Any pad: the feed is looked up once for all the slots (the runner asks for several buttons every frame).
bool Input::GetPadButtonDown(PadButton button) {
    const InputFeed* feed = InputFeed::Current();
    if (!feed || !feed->impl->padDown || button >= PadButton::Count) return false;
    for (const PadState& pad : feed->impl->pads) {
        if (pad.down[PadIndex(button)]) return true;
    }
    return false;
}

bool Input::GetPadButton(PadButton button) {
    const InputFeed* feed = InputFeed::Current();
    if (!feed || button >= PadButton::Count) return false;
    for (const PadState& pad : feed->impl->pads) {
        if (pad.held[PadIndex(button)]) return true;
    }
    return false;
}

// Does not ask whether the pad is still connected, because one that has just left shows its held
// buttons going up in that frame.
bool Input::GetPadButtonUp(PadButton button) {
    for (int slot = 0; slot < kMaxPads; ++slot) {
        const PadState* pad = Pad(slot);
        if (pad && button < PadButton::Count && pad->up[PadIndex(button)]) return true;
    }
    return false;
}

bool Input::GetPadButtonDown(int slot, PadButton button) {
    const PadState* pad = Pad(slot);
    return pad && button < PadButton::Count && pad->down[PadIndex(button)];
}

bool Input::GetPadButton(int slot, PadButton button) {
    const PadState* pad = Pad(slot);
    return pad && button < PadButton::Count && pad->held[PadIndex(button)];
}

// Reads 0 for a missing feed, slot or axis, the same as a stick at rest.
float Input::GetPadAxis(int slot, PadAxis axis) {
    const PadState* pad = Pad(slot);
    return pad && axis < PadAxis::Count ? pad->axes[static_cast<size_t>(axis)] : 0.0f;
}

bool Input::PadConnected(int slot) {
    const PadState* pad = Pad(slot);
    return pad && pad->connected;
}

std::string_view Input::PadName(int slot) {
    const PadState* pad = Pad(slot);
    // The record keeps the name after the pad has gone, so the connection is checked here.
    return pad && pad->connected ? std::string_view(pad->name) : std::string_view();
}

int Input::PadCount() {
    int count = 0;
    for (int slot = 0; slot < kMaxPads; ++slot) count += PadConnected(slot) ? 1 : 0;
    return count;
}

bool Input::PadArrivedThisFrame() {
    const InputFeed* feed = InputFeed::Current();
    return feed && feed->impl->padArrived;
}

bool Input::PadLeftThisFrame() {
    const InputFeed* feed = InputFeed::Current();
    return feed && feed->impl->padLeft;
}

// --- Script ----------------------------------------------------------------------------------------------------

InputScript& InputScript::Add(Step step) {
    steps.push_back(step);
    return *this;
}

InputScript& InputScript::KeyDown(ScriptTime at, lr::Key key) {
    return Add({.at = at, .kind = Kind::KeyDown, .key = key});
}
InputScript& InputScript::KeyUp(ScriptTime at, lr::Key key) { return Add({.at = at, .kind = Kind::KeyUp, .key = key}); }
// One step that feeds both the down and, after the hold, the up.
InputScript& InputScript::Key(ScriptTime at, lr::Key key, double holdSeconds) {
    return Add({.at = at, .kind = Kind::KeyPress, .key = key, .duration = holdSeconds});
}
InputScript& InputScript::Swipe(ScriptTime at, glm::vec2 from, glm::vec2 to, double durationSeconds, int fingerId) {
    return Add({.at = at,
                .kind = Kind::TouchStroke,
                .fingerId = fingerId,
                .from = from,
                .to = to,
                .duration = durationSeconds});
}
// A swipe without length or duration: the finger goes down in one frame and lifts in the next. The
// move to the same point in between changes nothing.
InputScript& InputScript::Tap(ScriptTime at, glm::vec2 position, int fingerId) {
    return Swipe(at, position, position, 0.0, fingerId);
}
InputScript& InputScript::MouseDrag(ScriptTime at, glm::vec2 from, glm::vec2 to, double durationSeconds) {
    return Add({.at = at, .kind = Kind::MouseStroke, .from = from, .to = to, .duration = durationSeconds});
}
// A click shows its down in one frame and its up two frames later. The move to the same point
// waits for the frame after the press, and there it counts as a drag, which holds the lift back
// one frame more.
InputScript& InputScript::Click(ScriptTime at, glm::vec2 position) { return MouseDrag(at, position, position, 0.0); }
InputScript& InputScript::MouseMove(ScriptTime at, glm::vec2 position) {
    return Add({.at = at, .kind = Kind::MouseMove, .to = position});
}
InputScript& InputScript::ReleaseAll(ScriptTime at) { return Add({.at = at, .kind = Kind::ReleaseAll}); }
InputScript& InputScript::PadConnect(ScriptTime at, int padId) {
    return Add({.at = at, .kind = Kind::PadConnect, .fingerId = padId});
}
InputScript& InputScript::PadDisconnect(ScriptTime at, int padId) {
    return Add({.at = at, .kind = Kind::PadDisconnect, .fingerId = padId});
}
InputScript& InputScript::PadPress(ScriptTime at, PadButton button, double holdSeconds, int padId) {
    return Add({.at = at, .kind = Kind::PadPress, .button = button, .fingerId = padId, .duration = holdSeconds});
}
InputScript& InputScript::PadDown(ScriptTime at, PadButton button, int padId) {
    return Add({.at = at, .kind = Kind::PadDown, .button = button, .fingerId = padId});
}
InputScript& InputScript::PadUp(ScriptTime at, PadButton button, int padId) {
    return Add({.at = at, .kind = Kind::PadUp, .button = button, .fingerId = padId});
}
// Moves the left stick and leaves it there; centring it takes another step at (0, 0) or a
// ReleaseAll.
InputScript& InputScript::PadStick(ScriptTime at, glm::vec2 position, int padId) {
    return Add({.at = at, .kind = Kind::PadStick, .fingerId = padId, .to = position});
}

bool InputScript::Due(const ScriptTime& at, double seconds, int64_t frame) {
    // A frame number of 0 or more takes precedence over the seconds. With kTimeSlack, a step at
    // 0.5 s is due at 0.4999995. Being late is fine: a step whose moment fell between two frames
    // starts in the next one.
    return at.frame >= 0 ? frame >= at.frame : seconds + kTimeSlack >= at.seconds;
}

// Starts the steps that have come due and carries on those in progress, so several can overlap,
// such as two fingers swiping at once.
void InputScript::Feed(InputFeed& feed, double seconds, int64_t frame) {
    for (Step& step : steps) {
        if (step.progress == Progress::Done) continue;
        bool started = false;
        if (step.progress == Progress::Waiting) {
            if (!Due(step.at, seconds, frame)) continue;
            // Tells Run to feed the opening event, which must happen just once per step.
            started = true;
        }
        if (Run(step, feed, seconds, started)) {
            step.progress = Progress::Done;
            ++done;
        }
    }
}

// Feeds a step's events for this frame and returns true once its last one is fed. Instant kinds
// end in the frame they start. Key and button presses stay in Moving until the hold is over.
// Strokes go from Moving to Arrived at the end point and lift in the frame after.
bool InputScript::Run(Step& step, InputFeed& feed, double seconds, bool startedThisFrame) {
    const bool touch = step.kind == Kind::TouchStroke;
    if (startedThisFrame) {
        // The actual start, which can be later than step.at. Holds and strokes are measured from
        // here, so a late start does not shorten them.
        step.began = seconds;
        switch (step.kind) {
            case Kind::KeyDown: feed.KeyDown(step.key); return true;
            case Kind::KeyUp: feed.KeyUp(step.key); return true;
            case Kind::MouseMove: feed.MouseMove(step.to); return true;
            case Kind::ReleaseAll: feed.ReleaseAll(); return true;
            case Kind::PadConnect: feed.PadConnected(step.fingerId); return true;
            case Kind::PadDisconnect: feed.PadDisconnected(step.fingerId); return true;
            case Kind::PadDown: feed.PadButtonDown(step.fingerId, step.button); return true;
            case Kind::PadUp: feed.PadButtonUp(step.fingerId, step.button); return true;
            case Kind::PadStick:
                // The axes go one after the other, so the feed briefly sees the new x with the old
                // y: from (0, 1) to (1, 0) the stick passes through (1, 1).
                feed.PadAxisMoved(step.fingerId, PadAxis::LeftX, step.to.x);
                feed.PadAxisMoved(step.fingerId, PadAxis::LeftY, step.to.y);
                return true;
            case Kind::PadPress: feed.PadButtonDown(step.fingerId, step.button); break;
            case Kind::KeyPress: feed.KeyDown(step.key); break;
            case Kind::TouchStroke: feed.TouchDown(step.fingerId, step.from); break;
            case Kind::MouseStroke: feed.MouseDown(step.from); break;
        }
        // Reached just by the kinds that last; the others have returned from the switch.
        step.progress = Progress::Moving;
    }

    const double elapsed = seconds - step.began;
    if (step.progress == Progress::Arrived) {
        // One frame resting at the end point, so a recogniser sees the whole drag before the lift.
        if (touch) {
            feed.TouchUp(step.fingerId, step.to);
        } else {
            feed.MouseUp(step.to);
        }
        return true;
    }
    // The slack keeps a hold of 0.1 s from lasting an extra frame when the summed frame times come
    // to 0.0999999.
    const bool arrived = elapsed + kTimeSlack >= step.duration;
    if (step.kind == Kind::KeyPress || step.kind == Kind::PadPress) {
        // A hold of 0 lifts at once; the feed then shows the lift in the next frame.
        if (arrived && step.kind == Kind::KeyPress) feed.KeyUp(step.key);
        if (arrived && step.kind == Kind::PadPress) feed.PadButtonUp(step.fingerId, step.button);
        return arrived;
    }
    if (arrived) {
        // The lift is left to the next call. A stroke of duration 0 gets here in its first frame,
        // right after going down.
        step.progress = Progress::Arrived;
    } else if (startedThisFrame) {
        return false;  // it has only just gone down at `from`
    }
    // Using 1 on arrival avoids dividing by a duration of 0 and stops a late frame from
    // overshooting. A swipe from x = 100 to 300 over 0.2 s is at 0.25 after 0.05 s, so x = 150.
    const float along = arrived ? 1.0f : static_cast<float>(elapsed / step.duration);
    const glm::vec2 position = step.from + (step.to - step.from) * along;
    if (touch) {
        feed.TouchMove(step.fingerId, position);
    } else {
        feed.MouseMove(position);
    }
    return false;
}

}  // namespace lr
