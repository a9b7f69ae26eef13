#include "platform/core/Input.h"

#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace lr {
namespace {

constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
// Accumulated frame times land a hair short of a round script time; this much short still counts as reached.
constexpr double kTimeSlack = 1e-6;

InputFeed* currentFeed = nullptr;

size_t KeyIndex(Key key) { return static_cast<size_t>(key); }

bool HasEnded(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled; }

}  // namespace

struct InputFeed::Impl {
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
        ReleaseAll
    };
    struct Event {
        Kind kind;
        Key key = Key::A;
        int fingerId = 0;
        glm::vec2 position{0.0f};
    };
    struct TouchRecord {
        int fingerId;
        TouchPhase phase;
        glm::vec2 position;
        // Went down while no other primary finger was down: the one finger reported with multi-touch off.
        bool primary;
    };

    // Events fed since the last BeginFrame, after those held back from it.
    std::vector<Event> queue;
    std::vector<Event> work;

    bool held[kKeyCount] = {};
    bool down[kKeyCount] = {};
    bool up[kKeyCount] = {};
    bool mouseHeld = false;
    bool mouseDown = false;
    bool mouseUp = false;
    glm::vec2 mousePosition{0.0f};
    std::vector<TouchRecord> touches;  // in the order the fingers went down
    std::vector<int> reported;         // indices into `touches` that the facade shows this frame
    bool multiTouch = true;

    // Within one BeginFrame: what already went down or up (a second change waits for the next frame), and what
    // waits (so its later events keep their order behind the held-back one).
    bool keyChanged[kKeyCount] = {};
    bool keyWaiting[kKeyCount] = {};
    bool mouseChanged = false;
    bool mouseDragged = false;  // the held button moved in this frame
    bool mouseWaiting = false;
    std::vector<int> touchWaiting;  // finger ids
    bool allWaiting = false;        // a ReleaseAll waits: so does everything after it

    std::string typed;      // typing fed since the last BeginFrame
    std::string typedSeen;  // typing the facade shows this frame

    std::optional<InputScript> script;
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
            case Kind::ReleaseAll: return AnythingWaits();
        }
        return false;
    }

    bool AnythingWaits() const {
        if (mouseWaiting || !touchWaiting.empty()) return true;
        for (bool waiting : keyWaiting) {
            if (waiting) return true;
        }
        return false;
    }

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
                if (!TouchWaits(event.fingerId)) touchWaiting.push_back(event.fingerId);
                break;
            case Kind::ReleaseAll: allWaiting = true; break;
        }
        queue.push_back(event);
    }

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
                    mouseHeld = mouseDown = mouseChanged = true;
                    mousePosition = event.position;
                }
                break;
            case Kind::MouseMove:
                if (mouseDown) {
                    HoldBack(event);  // the press shows where it began; the drag starts in the next frame
                } else {
                    mousePosition = event.position;
                    mouseDragged = mouseDragged || mouseHeld;
                }
                break;
            case Kind::MouseUp:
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
                    bool primaryDown = false;
                    for (const TouchRecord& other : touches) primaryDown = primaryDown || other.primary;
                    touches.push_back({event.fingerId, TouchPhase::Began, event.position, !primaryDown});
                }
                break;
            }
            case Kind::TouchMove: {
                TouchRecord* touch = FindTouch(event.fingerId);
                if (!touch || HasEnded(touch->phase) || touch->position == event.position) break;
                if (touch->phase == TouchPhase::Began) {
                    HoldBack(event);  // down earlier in this frame: it moves in the next
                    break;
                }
                touch->position = event.position;
                if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
                break;
            }
            case Kind::TouchUp:
            case Kind::TouchCancel: {
                TouchRecord* touch = FindTouch(event.fingerId);
                if (!touch || HasEnded(touch->phase)) break;
                if (touch->phase == TouchPhase::Began ||
                    (event.kind == Kind::TouchUp && touch->phase == TouchPhase::Moved)) {
                    HoldBack(event);  // down or moved earlier in this frame: the lift shows in the next
                    break;
                }
                if (event.kind == Kind::TouchUp) {
                    touch->position = event.position;
                    touch->phase = TouchPhase::Ended;
                } else {
                    touch->phase = TouchPhase::Cancelled;
                }
                break;
            }
            case Kind::ReleaseAll:
                // Each release goes through Apply, so one that went down in this frame lifts in the next.
                for (size_t k = 0; k < kKeyCount; ++k) {
                    if (held[k]) Apply({Kind::KeyUp, static_cast<Key>(k), 0, {}});
                }
                if (mouseHeld) Apply({Kind::MouseUp, Key::A, 0, mousePosition});
                for (size_t i = 0; i < touches.size(); ++i) {
                    if (!HasEnded(touches[i].phase)) Apply({Kind::TouchCancel, Key::A, touches[i].fingerId, {}});
                }
                break;
        }
    }

    // The frame before is over: its downs and ups, and the touches that ended in it, are gone.
    void RollOver() {
        for (size_t k = 0; k < kKeyCount; ++k) down[k] = up[k] = keyChanged[k] = keyWaiting[k] = false;
        mouseDown = mouseUp = mouseChanged = mouseDragged = mouseWaiting = false;
        touchWaiting.clear();
        allWaiting = false;
        size_t kept = 0;
        for (size_t i = 0; i < touches.size(); ++i) {
            if (HasEnded(touches[i].phase)) continue;
            touches[kept] = touches[i];
            touches[kept].phase = TouchPhase::Stationary;
            ++kept;
        }
        touches.resize(kept);
    }

    void Report() {
        reported.clear();
        for (size_t i = 0; i < touches.size(); ++i) {
            if (multiTouch || touches[i].primary) reported.push_back(static_cast<int>(i));
        }
    }

    void Feed(const Event& event) { queue.push_back(event); }
};

// --- Feed ------------------------------------------------------------------------------------------------------

InputFeed::InputFeed() : impl(std::make_unique<Impl>()) {
    if (currentFeed) LogWarning("a second input feed replaces the first");
    currentFeed = this;
}

InputFeed::InputFeed(Engine& engine) : InputFeed() {
    engine.AddService(this);
    registeredWith = &engine;
}

InputFeed::~InputFeed() {
    // The engine may already be gone (it clears Current on destruction); then there is nothing to leave.
    if (registeredWith && Engine::HasCurrent() && &Engine::Current() == registeredWith) {
        registeredWith->RemoveService(this);
    }
    if (currentFeed == this) currentFeed = nullptr;
}

InputFeed* InputFeed::Current() { return currentFeed; }

void InputFeed::KeyDown(Key key) {
    if (key < Key::Count) impl->Feed({Impl::Kind::KeyDown, key, 0, {}});
}
void InputFeed::KeyUp(Key key) {
    if (key < Key::Count) impl->Feed({Impl::Kind::KeyUp, key, 0, {}});
}
void InputFeed::MouseDown(glm::vec2 position) { impl->Feed({Impl::Kind::MouseDown, Key::A, 0, position}); }
void InputFeed::MouseMove(glm::vec2 position) { impl->Feed({Impl::Kind::MouseMove, Key::A, 0, position}); }
void InputFeed::MouseUp(glm::vec2 position) { impl->Feed({Impl::Kind::MouseUp, Key::A, 0, position}); }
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
void InputFeed::ReleaseAll() { impl->Feed({Impl::Kind::ReleaseAll, Key::A, 0, {}}); }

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

void InputFeed::EraseText() { impl->typed.push_back(Input::kTextErase); }

void InputFeed::SetScript(InputScript script) {
    impl->script = std::move(script);
    impl->scriptStartSeconds = Time::RealNow();
    impl->scriptStartFrame = Time::FrameCount();
}

void InputFeed::ClearScript() { impl->script.reset(); }

bool InputFeed::ScriptFinished() const { return impl->script && impl->script->Finished(); }

void InputFeed::BeginFrame() {
    Impl& state = *impl;
    state.RollOver();
    state.typedSeen.swap(state.typed);
    state.typed.clear();
    if (state.script) {
        const double seconds = Time::RealNow() - state.scriptStartSeconds;
        const int64_t frame = static_cast<int64_t>(Time::FrameCount() - state.scriptStartFrame) - 1;
        state.script->Feed(*this, seconds, frame);
    }
    // Held-back events go back into `queue` as they are met, in order, ahead of anything fed after this frame.
    state.work.swap(state.queue);
    for (const Impl::Event& event : state.work) state.Apply(event);
    state.work.clear();
    state.Report();
}

// --- Facade ----------------------------------------------------------------------------------------------------

bool Input::GetKeyDown(Key key) { return currentFeed && key < Key::Count && currentFeed->impl->down[KeyIndex(key)]; }
bool Input::GetKey(Key key) { return currentFeed && key < Key::Count && currentFeed->impl->held[KeyIndex(key)]; }
bool Input::GetKeyUp(Key key) { return currentFeed && key < Key::Count && currentFeed->impl->up[KeyIndex(key)]; }
bool Input::GetMouseButtonDown() { return currentFeed && currentFeed->impl->mouseDown; }
bool Input::GetMouseButtonUp() { return currentFeed && currentFeed->impl->mouseUp; }
bool Input::GetMouseButton() { return currentFeed && currentFeed->impl->mouseHeld; }
glm::vec2 Input::MousePosition() { return currentFeed ? currentFeed->impl->mousePosition : glm::vec2(0.0f); }

int Input::TouchCount() { return currentFeed ? static_cast<int>(currentFeed->impl->reported.size()) : 0; }

Touch Input::GetTouch(int index) {
    if (!currentFeed || index < 0 || index >= TouchCount()) return {};
    const InputFeed::Impl::TouchRecord& record = currentFeed->impl->touches[currentFeed->impl->reported[index]];
    return {record.fingerId, record.phase, record.position};
}

void Input::SetMultiTouchEnabled(bool enabled) {
    if (!currentFeed) return;
    currentFeed->impl->multiTouch = enabled;
    currentFeed->impl->Report();
}

bool Input::MultiTouchEnabled() { return currentFeed ? currentFeed->impl->multiTouch : true; }

std::string_view Input::TextTyped() { return currentFeed ? std::string_view(currentFeed->impl->typedSeen) : ""; }

// --- Script ----------------------------------------------------------------------------------------------------

InputScript& InputScript::Add(Step step) {
    steps.push_back(step);
    return *this;
}

InputScript& InputScript::KeyDown(ScriptTime at, lr::Key key) {
    return Add({.at = at, .kind = Kind::KeyDown, .key = key});
}
InputScript& InputScript::KeyUp(ScriptTime at, lr::Key key) { return Add({.at = at, .kind = Kind::KeyUp, .key = key}); }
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
InputScript& InputScript::Tap(ScriptTime at, glm::vec2 position, int fingerId) {
    return Swipe(at, position, position, 0.0, fingerId);
}
InputScript& InputScript::MouseDrag(ScriptTime at, glm::vec2 from, glm::vec2 to, double durationSeconds) {
    return Add({.at = at, .kind = Kind::MouseStroke, .from = from, .to = to, .duration = durationSeconds});
}
InputScript& InputScript::Click(ScriptTime at, glm::vec2 position) { return MouseDrag(at, position, position, 0.0); }
InputScript& InputScript::MouseMove(ScriptTime at, glm::vec2 position) {
    return Add({.at = at, .kind = Kind::MouseMove, .to = position});
}
InputScript& InputScript::ReleaseAll(ScriptTime at) { return Add({.at = at, .kind = Kind::ReleaseAll}); }

bool InputScript::Due(const ScriptTime& at, double seconds, int64_t frame) {
    return at.frame >= 0 ? frame >= at.frame : seconds + kTimeSlack >= at.seconds;
}

void InputScript::Feed(InputFeed& feed, double seconds, int64_t frame) {
    for (Step& step : steps) {
        if (step.progress == Progress::Done) continue;
        bool started = false;
        if (step.progress == Progress::Waiting) {
            if (!Due(step.at, seconds, frame)) continue;
            started = true;
        }
        if (Run(step, feed, seconds, started)) {
            step.progress = Progress::Done;
            ++done;
        }
    }
}

bool InputScript::Run(Step& step, InputFeed& feed, double seconds, bool startedThisFrame) {
    const bool touch = step.kind == Kind::TouchStroke;
    if (startedThisFrame) {
        step.began = seconds;
        switch (step.kind) {
            case Kind::KeyDown: feed.KeyDown(step.key); return true;
            case Kind::KeyUp: feed.KeyUp(step.key); return true;
            case Kind::MouseMove: feed.MouseMove(step.to); return true;
            case Kind::ReleaseAll: feed.ReleaseAll(); return true;
            case Kind::KeyPress: feed.KeyDown(step.key); break;
            case Kind::TouchStroke: feed.TouchDown(step.fingerId, step.from); break;
            case Kind::MouseStroke: feed.MouseDown(step.from); break;
        }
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
    const bool arrived = elapsed + kTimeSlack >= step.duration;
    if (step.kind == Kind::KeyPress) {
        // A hold of 0 lifts at once; the feed then shows the lift in the next frame.
        if (arrived) feed.KeyUp(step.key);
        return arrived;
    }
    if (arrived) {
        step.progress = Progress::Arrived;
    } else if (startedThisFrame) {
        return false;  // it has only just gone down at `from`
    }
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
