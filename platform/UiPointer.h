#pragma once
// Routes the pointer (the primary mouse button or the one finger) to the user-interface buttons, as players expect
// of a button: a press picks the button under it, and a release over that same button clicks it. A release
// elsewhere, or over another button, clicks nothing. The window's event loop and scripted replays both route
// through this, so a scripted tap reaches a button exactly as a player's would.
//
// Positions are window pixels with y growing downward (0 at the top), as the widgets lay themselves out; `screen`
// is the window's size in pixels.

#include <glm/glm.hpp>

#include "platform/Widgets.h"

namespace lr {

class UiPointer {
public:
    void Press(glm::vec2 position, glm::vec2 screen);
    // Returns whether a button was clicked.
    bool Release(glm::vec2 position, glm::vec2 screen);
    // Forgets a press (focus lost, a touch cancelled): no click follows.
    void Cancel() { pressed = {}; }
    bool Pressing() const { return pressed.Get() != nullptr; }

private:
    Ref<Button> pressed;
};

}  // namespace lr
