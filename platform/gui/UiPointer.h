#pragma once
// Clicks the widgets' buttons from the input service: a press and a release of the mouse button, or of the first
// finger down, on the same Button clicks it. Because it reads the input service, the window, scripted input
// (replays, tests) and the headless game all click through this one path.
//
// It must come right after the InputFeed among the engine's services, so it sees this frame's input before any
// component's frame hook. The screen size (pixels) turns input positions (y up) into widget positions (y down);
// the window sets it from its drawable size every frame.
//
// A press of the pointer also takes the keyboard's focus out of sight (UiFocus): whoever taps sees no focus ring.
// It starts and ends the editing of text fields the same way: a press on an InputField edits it (UiFocus's editing
// field), a press anywhere else ends the editing. The field being edited, however its editing began (a tap, or the
// keyboard's or a pad's press), gets what is typed (Input::TextTyped: text, and characters erased; and the Backspace
// key) once a frame, as one edit. Which keys end the editing is the game's to say (UiFocus::EndEditing).

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/gui/Widgets.h"

namespace lr {

class UiPointer final : public EngineService {
public:
    explicit UiPointer(glm::vec2 screenPixels = {540.0f, 960.0f}) : screen(screenPixels) {}

    void SetScreenSize(glm::vec2 pixels) { screen = pixels; }
    glm::vec2 ScreenSize() const { return screen; }

    // The text field being edited (UiFocus::Editing), or null.
    static InputField* Focused();
    // Edits `field`, or ends the editing with null.
    static void Focus(InputField* field);

    void BeginFrame() override;

private:
    glm::vec2 ToWidgets(glm::vec2 input) const { return {input.x, screen.y - input.y}; }
    void Type(InputField& field, std::string_view typed, bool erase);

    glm::vec2 screen;
    Ref<Button> mousePressed;
    Ref<Button> touchPressed;
    int touchFinger = -1;  // the finger whose press is followed, -1 for none
    std::string edited;    // the edited field's text as typing changes it; reused
};

}  // namespace lr
