#pragma once
// The window's events, turned into the game's: keys, mouse and touches into the input service (InputFeed), from
// which UiPointer clicks the buttons and focuses the text fields; typed text into the input service's typing; focus
// and minimise/hide/background into Engine::SetFocus/SetPaused, and the window's close into a quit.
//
// Positions reach the input service in drawable pixels with y up (InputFeed's convention) and the widgets in
// drawable pixels with y down (UiRect's). Mouse events that SDL makes up from touches are dropped: the touch itself
// is fed.
//
// While a text field has the focus (UiPointer::Focused) SDL's text input is on (on a phone, the on-screen keyboard):
// committed text (SDL_TEXTINPUT) and pastes (Ctrl+V, or Shift+Insert) are typed into it, Backspace erases, and only
// Return and Escape reach the game as keys (they end the editing), so typing a name does not steer the runner. What
// an input method is still composing (SDL_TEXTEDITING) is left alone until it is committed. F11 or Alt+Enter toggles
// fullscreen.

#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/gui/Widgets.h"

union SDL_Event;

namespace lr {

class Engine;
class GlWindow;
class InputFeed;
class UiPointer;

class SdlEvents {
public:
    SdlEvents(GlWindow& window, Engine& engine, InputFeed& input, UiPointer& pointer);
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
    void TypeKey(int sym, unsigned modifiers);
    // Text input on exactly while a field is focused.
    void FollowFocus();

    GlWindow& window;
    Engine& engine;
    InputFeed& input;
    UiPointer& pointer;
    bool quit = false;
    bool paused = false;
    bool composing = false;  // an input method is composing text that it has not committed yet
};

}  // namespace lr
