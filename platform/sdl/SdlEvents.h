#pragma once
// The window's events, turned into the game's: keys, mouse and touches into the input service (InputFeed), from
// which UiPointer clicks the buttons; taps on input fields into their focus, typed text into InputField, focus and
// minimise/hide/background into Engine::SetFocus/SetPaused, and the window's close into a quit.
//
// Positions reach the input service in drawable pixels with y up (InputFeed's convention) and the widgets in
// drawable pixels with y down (UiRect's). Mouse events that SDL makes up from touches are dropped: the touch itself
// is fed.
//
// Keys while an input field has the focus go to the field (Backspace, Return and Escape end or edit it), not to
// the game, so typing a name does not play the game. F11 or Alt+Enter toggles fullscreen.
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
    void PointerDown(glm::vec2 pixels);
    void Focus(InputField* field);
    InputField* Editing();
    void TypeKey(int sym);
    void OpenController(int deviceIndex);
    void CloseController(int instanceId);

    GlWindow& window;
    Engine& engine;
    InputFeed& input;
    bool quit = false;
    bool paused = false;
    bool startedControllers = false;
    std::vector<std::pair<int, _SDL_GameController*>> controllers;  // by instance id
};

}  // namespace lr
