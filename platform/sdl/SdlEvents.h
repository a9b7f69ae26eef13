#pragma once
// The window's events, turned into the game's: keys, mouse and touches into the input service (InputFeed), from
// which UiPointer clicks the buttons; taps on input fields into their focus, typed text into InputField, focus and
// minimise/hide/background into Engine::SetFocus/SetPaused, and the window's close into a quit.
//
// Positions reach the input service in drawable pixels with y up (InputFeed's convention) and the widgets in
// drawable pixels with y down (UiRect's). Mouse events that SDL makes up from touches are dropped: the touch itself
// is fed.
//
// While a text field is being edited (UiFocus::Editing: a tap on it through UiPointer, or the keyboard's or a pad's
// press) SDL's text input is on (on a phone, the on-screen keyboard): committed text (SDL_TEXTINPUT) and pastes
// (Ctrl+V, or Shift+Insert) are typed through the input service (InputFeed::TypeText), Backspace erases, Return
// and Escape end the editing, and no key reaches the game, so typing a name does not play the game. What an
// input method is still composing (SDL_TEXTEDITING) is left alone until it is committed, and so are the keys it
// takes meanwhile. F11 or Alt+Enter toggles fullscreen.
//
// Gamepads come through SDL's game-controller layer: each pad is opened as SDL announces it (at start and when it
// is plugged in) and its buttons and axes go to the input service by the pad's instance id; a pad pulled out is
// closed and goes away from the input service. Stick y is turned to point up.

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/gui/Widgets.h"

union SDL_Event;
struct _SDL_GameController;

namespace lr {

class Engine;
class GlWindow;
class InputFeed;

class SdlEvents {
public:
    SdlEvents(GlWindow& window, Engine& engine, InputFeed& input);
    ~SdlEvents();
    SdlEvents(const SdlEvents&) = delete;
    SdlEvents& operator=(const SdlEvents&) = delete;

    // Handles every pending event. False once the player closed the window (or the game asked to quit).
    bool Poll();
    // One event; public for tests that push their own.
    void Handle(const SDL_Event& event);
    bool QuitRequested() const { return quit; }

private:
    glm::vec2 ToPixels(int x, int y) const;       // window points -> drawable pixels, y down
    glm::vec2 FeedPoint(glm::vec2 pixels) const;  // y down -> y up
    void EndEditing();
    InputField* Editing();
    void TypeKey(int sym, unsigned modifiers);
    // SDL's text input on exactly while a field is being edited.
    void FollowEditing();
    void OpenController(int deviceIndex);
    void CloseController(int instanceId);

    GlWindow& window;
    Engine& engine;
    InputFeed& input;
    bool quit = false;
    bool paused = false;
    bool composing = false;  // an input method is composing text that it has not committed yet
    bool startedControllers = false;
    std::vector<std::pair<int, _SDL_GameController*>> controllers;  // by instance id
};

}  // namespace lr
