/*
 * Drains SDL's event queue once per call of `Poll` and turns each event into calls on the input
 * feed, the engine or the window. Key, button and axis codes pass through lookup helpers that
 * return an empty optional for whatever the game has no name for, and such events are dropped.
 * Pointer positions are converted to drawable pixels counted from the bottom edge. While a text
 * field is being edited, key presses go to the text instead of the game, and SDL's text input is
 * switched to match. Pads are tracked by SDL's instance id from the moment they open until they
 * are removed.
 */
#include "platform/sdl/SdlEvents.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/gui/UiFocus.h"
#include "platform/sdl/GlWindow.h"

namespace lr {
namespace {

// The ranges work by offset, so `Key` must list its letters, digits, keypad 1 to 9 and F1 to F12
// in the same unbroken order as SDL. For example, `SDLK_c` is `SDLK_a` + 2 and gives `Key::A` + 2.
std::optional<Key> KeyOf(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (sym - SDLK_0));
    // SDL numbers keypad 0 after keypad 9, not before 1, so it can't join this range and has its
    // own case below.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (sym - SDLK_KP_1));
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sym - SDLK_F1));
    switch (sym) {
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;  // Android's back button
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftCtrl;
        case SDLK_RCTRL: return Key::RightCtrl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        case SDLK_MINUS: return Key::Minus;
        case SDLK_EQUALS: return Key::Equals;
        case SDLK_LEFTBRACKET: return Key::LeftBracket;
        case SDLK_RIGHTBRACKET: return Key::RightBracket;
        case SDLK_BACKSLASH: return Key::Backslash;
        case SDLK_SEMICOLON: return Key::Semicolon;
        case SDLK_QUOTE: return Key::Apostrophe;
        case SDLK_COMMA: return Key::Comma;
        case SDLK_PERIOD: return Key::Period;
        case SDLK_SLASH: return Key::Slash;
        case SDLK_BACKQUOTE: return Key::Grave;
        case SDLK_INSERT: return Key::Insert;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_KP_0: return Key::Keypad0;
        case SDLK_KP_PLUS: return Key::KeypadPlus;
        case SDLK_KP_MINUS: return Key::KeypadMinus;
        case SDLK_KP_MULTIPLY: return Key::KeypadMultiply;
        case SDLK_KP_DIVIDE: return Key::KeypadDivide;
        case SDLK_KP_PERIOD: return Key::KeypadPeriod;
        default: return std::nullopt;
    }
}

std::optional<PadButton> PadButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return std::nullopt;  // paddles, the touchpad, the share button
    }
}

// SDL's axis value as the input service's: sticks -1..1 with y up, triggers 0..1.
std::optional<std::pair<PadAxis, float>> PadAxisOf(Uint8 axis, Sint16 value) {
    // A `Sint16` reaches one step further down than up: -32768 / 32767 is just under -1, and the
    // clamp brings it back to -1.
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return std::pair{PadAxis::LeftX, v};
        // SDL's stick y grows downwards, so it is negated: a stick pushed fully up reads -32768,
        // clamps to -1 and comes out as 1.
        case SDL_CONTROLLER_AXIS_LEFTY: return std::pair{PadAxis::LeftY, -v};
        case SDL_CONTROLLER_AXIS_RIGHTX: return std::pair{PadAxis::RightX, v};
        case SDL_CONTROLLER_AXIS_RIGHTY: return std::pair{PadAxis::RightY, -v};
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return std::pair{PadAxis::TriggerLeft, std::max(v, 0.0f)};
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return std::pair{PadAxis::TriggerRight, std::max(v, 0.0f)};
        default: return std::nullopt;
    }
}

}  // namespace

SdlEvents::SdlEvents(GlWindow& glWindow, Engine& gameEngine, InputFeed& feed)
    : window(glWindow), engine(gameEngine), input(feed) {
    SDL_StopTextInput();  // SDL starts with text input on; it comes on with a focused field
    // Gamepads through SDL's game-controller layer, whose database names the buttons of the common pads (and reads
    // SDL_GAMECONTROLLERCONFIG for others). SDL announces the pads already plugged in as it starts, then each one
    // plugged in later.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        // Only a subsystem started here sets `startedControllers`, so the destructor leaves alone
        // one that was already running. A failure is just logged: keyboard, mouse and touch work
        // without it.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            startedControllers = true;
        } else {
            LogInfo("no gamepads: %s", SDL_GetError());
        }
    }
}

// The pads are closed before the subsystem quits, because their handles belong to it.
SdlEvents::~SdlEvents() {
    SDL_StopTextInput();
    for (auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
    controllers.clear();
    if (startedControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Takes a device index, which SDL renumbers as pads come and go, and stores the pad under its
// instance id, which stays the same while it is plugged in. The removal, button and axis events
// carry that id. Joysticks that SDL has no controller mapping for are ignored.
void SdlEvents::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const auto& [open, controller] : controllers) {
        if (open == id) return;  // announced twice (at start and as added)
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        LogWarning("a gamepad could not be opened: %s", SDL_GetError());
        return;
    }
    controllers.emplace_back(id, controller);
    const char* name = SDL_GameControllerName(controller);
    // SDL may return a null name, so the feed gets a fallback rather than a null or empty string.
    input.PadConnected(id, name && *name ? name : "gamepad");
}

// Takes the instance id, not a device index. An id that was never opened matches nothing, so the
// feed hears of a disconnection only for a pad it was told about.
void SdlEvents::CloseController(int instanceId) {
    for (auto it = controllers.begin(); it != controllers.end(); ++it) {
        if (it->first != instanceId) continue;
        SDL_GameControllerClose(it->second);
        // Erasing invalidates the iterator, so the loop must be left right after this and not go
        // on to `++it`.
        controllers.erase(it);
        input.PadDisconnected(instanceId);
        return;
    }
}

// Returns false once a quit has been asked for, by SDL or by the engine. `quit` is not cleared
// here, so later calls return false too.
bool SdlEvents::Poll() {
    // The editing began or ended in the last frame (a tap on a field, a key or a pad pressed it, its panel closed).
    FollowEditing();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    if (engine.QuitRequested()) quit = true;
    // Run again because the events just handled may have ended the editing.
    FollowEditing();
    return !quit;
}

void SdlEvents::FollowEditing() {
    // SDL's text input follows the field being edited: one that begins editing brings it on, and a field that went
    // away (its panel closed) or stopped editing takes the keyboard with it.
    const bool editing = Editing() != nullptr;
    // A composition cut off with its field may leave the flag set, and the next field's Backspace
    // and Enter would then be ignored.
    if (!editing) composing = false;
    // SDL is called only when its state differs from the wanted one, so nothing is restarted on
    // each frame.
    if (editing != (SDL_IsTextInputActive() == SDL_TRUE)) editing ? SDL_StartTextInput() : SDL_StopTextInput();
}

// Mouse events come in window points, which are fewer than the pixels on a high-density display.
// With an 800x600 window and a 1600x1200 drawable, (100, 50) becomes (200, 100). The size is held
// to at least 1 so that an empty window doesn't divide by zero.
glm::vec2 SdlEvents::ToPixels(int x, int y) const {
    const glm::vec2 points(glm::max(window.WindowSize(), glm::ivec2(1)));
    const glm::vec2 pixels(window.DrawableSize());
    return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * (pixels / points);
}

// Flips y, since SDL counts from the top and the feed from the bottom: in a drawable 1200 pixels
// high, y = 100 becomes 1100.
glm::vec2 SdlEvents::FeedPoint(glm::vec2 pixels) const {
    return {pixels.x, static_cast<float>(window.DrawableSize().y) - pixels.y};
}

InputField* SdlEvents::Editing() { return engine.Extension<UiFocus>().Editing(); }

// Stops SDL's text input at once instead of waiting for the next `FollowEditing`, so key presses
// later in the same queue are no longer turned into text.
void SdlEvents::EndEditing() {
    engine.Extension<UiFocus>().EndEditing();
    SDL_StopTextInput();
}

// Handles just the keys that edit or finish the text; the letters themselves arrive as
// `SDL_TEXTINPUT`. Key repeats get here too, so holding Backspace keeps erasing.
void SdlEvents::TypeKey(int sym, unsigned modifiers) {
    // `KMOD_GUI` is the Command key on a Mac, where it pastes in place of Ctrl.
    const bool control = (modifiers & (KMOD_CTRL | KMOD_GUI)) != 0;
    if (sym == SDLK_BACKSPACE) {
        input.EraseText();
    } else if ((control && sym == SDLK_v) || ((modifiers & KMOD_SHIFT) != 0 && sym == SDLK_INSERT)) {
        if (char* clipboard = SDL_GetClipboardText()) {
            input.TypeText(clipboard);
            // SDL hands over a copy of the clipboard that the caller must release with `SDL_free`.
            SDL_free(clipboard);
        }
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
        EndEditing();
    }
}

void SdlEvents::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_KEYDOWN: {
            const SDL_Keycode sym = event.key.keysym.sym;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            // Tested before the editing branch, so Alt+Enter switches fullscreen even in a text
            // field instead of ending the edit. Repeats are excluded, or holding the keys would
            // flip the window back and forth.
            if (!event.key.repeat && (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))) {
                window.ToggleFullscreen();
                break;
            }
            if (Editing()) {
                // While an input method composes, its keys are its own (Backspace takes back a composed letter).
                if (!composing) TypeKey(sym, event.key.keysym.mod);
                break;
            }
            // The feed gets one down per press; the system's repeats of a held key are dropped.
            if (std::optional<Key> key = KeyOf(sym); key && !event.key.repeat) input.KeyDown(*key);
            break;
        }
        case SDL_KEYUP:
            // Ups always go through: a key held when a field took the focus must not stay down in the game.
            if (std::optional<Key> key = KeyOf(event.key.keysym.sym)) input.KeyUp(*key);
            break;
        case SDL_TEXTINPUT:
            // Committed text ends the composition, so the editing keys act on the field again.
            composing = false;
            if (Editing()) input.TypeText(event.text.text);
            break;
        case SDL_TEXTEDITING:
            // An input method's composition: only what it commits is typed.
            composing = event.edit.text[0] != '\0';
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id. They are skipped because the
            // finger events below already deliver them, and a tap would otherwise count twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            {
                const glm::vec2 at = ToPixels(event.button.x, event.button.y);
                input.MouseDown(FeedPoint(at));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            {
                const glm::vec2 at = ToPixels(event.button.x, event.button.y);
                input.MouseUp(FeedPoint(at));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            input.MouseMove(FeedPoint(ToPixels(event.motion.x, event.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            const glm::vec2 size(window.DrawableSize());
            const glm::vec2 at(event.tfinger.x * size.x, event.tfinger.y * size.y);
            const int finger = static_cast<int>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                input.TouchDown(finger, FeedPoint(at));
            } else if (event.type == SDL_FINGERMOTION) {
                input.TouchMove(finger, FeedPoint(at));
            } else {
                input.TouchUp(finger, FeedPoint(at));
            }
            break;
        }
        // `which` is a device index in this event, but an instance id in the removal, button and
        // axis events below.
        case SDL_CONTROLLERDEVICEADDED: OpenController(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (std::optional<PadButton> button = PadButtonOf(event.cbutton.button)) {
                if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                    input.PadButtonDown(event.cbutton.which, *button);
                } else {
                    input.PadButtonUp(event.cbutton.which, *button);
                }
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (auto axis = PadAxisOf(event.caxis.axis, event.caxis.value)) {
                input.PadAxisMoved(event.caxis.which, axis->first, axis->second);
            }
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The ups of keys held now will go to another window, so they are released
                    // here or they would stay down in the game.
                    input.ReleaseAll();
                    engine.SetFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:  // also a browser tab sent to the background
                    // `paused` holds what the engine was last told. Minimizing, hiding and going
                    // to the background can come together for one change, and the check lets only
                    // the first through; the first of the matching return events then resumes.
                    if (!paused) engine.SetPaused(paused = true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (paused) engine.SetPaused(paused = false);
                    break;
                default: break;
            }
            break;
        // A phone sends these when the app goes to the background and comes back.
        case SDL_APP_WILLENTERBACKGROUND:
            if (!paused) engine.SetPaused(paused = true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (paused) engine.SetPaused(paused = false);
            break;
        default: break;
    }
}

}  // namespace lr
