#include "platform/gui/UiPointer.h"

#include "platform/core/Input.h"
#include "platform/gui/UiFocus.h"

namespace lr {
namespace {

// A pointer at work: the keyboard's focus goes out of sight (and back to where the game puts a new one).
void PointerUsed() {
    if (!Engine::HasCurrent()) return;
    UiFocus& focus = UiFocus::Current();
    if (!focus.visible) return;
    focus.visible = false;
    focus.SetFocus(nullptr);
}

// Drops the last UTF-8 character.
void EraseLastCharacter(std::string& text) {
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;
    }
}

}  // namespace

InputField* UiPointer::Focused() { return Engine::HasCurrent() ? UiFocus::Current().Editing() : nullptr; }

void UiPointer::Focus(InputField* field) {
    if (!Engine::HasCurrent()) return;
    UiFocus& focus = UiFocus::Current();
    if (focus.Editing() == field) return;
    if (field) {
        focus.BeginEditing(*field);
    } else {
        focus.EndEditing();
    }
}

void UiPointer::Type(InputField& field, std::string_view typed, bool erase) {
    edited.assign(field.text);
    for (const char c : typed) {
        if (c == Input::kTextErase) {
            EraseLastCharacter(edited);
        } else {
            edited.push_back(c);
        }
    }
    if (erase) EraseLastCharacter(edited);
    field.SetTextFromUser(edited);
}

void UiPointer::BeginFrame() {
    if (Input::GetMouseButtonDown()) {
        PointerUsed();
        const glm::vec2 at = ToWidgets(Input::MousePosition());
        mousePressed = PickButton(at, screen);
        Focus(PickInputField(at, screen));
    }
    if (Input::GetMouseButtonUp()) {
        Button* pressed = mousePressed.Get();
        mousePressed = nullptr;
        if (pressed && PickButton(ToWidgets(Input::MousePosition()), screen) == pressed) pressed->Click();
    }
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        if (touch.phase == TouchPhase::Began && touchFinger < 0) {
            PointerUsed();
            touchFinger = touch.fingerId;
            touchPressed = PickButton(ToWidgets(touch.position), screen);
            Focus(PickInputField(ToWidgets(touch.position), screen));
        } else if (touch.fingerId == touchFinger &&
                   (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled)) {
            Button* pressed = touchPressed.Get();
            touchPressed = nullptr;
            touchFinger = -1;
            // A cancelled touch (focus lost, a system gesture) never clicks.
            if (pressed && touch.phase == TouchPhase::Ended &&
                PickButton(ToWidgets(touch.position), screen) == pressed) {
                pressed->Click();
            }
        }
    }
    // Editing ends by itself when the field's panel goes away (UiFocus::Editing).
    // Backspace as a key (a replay's, a test's) erases as the window's Backspace does.
    InputField* field = Focused();
    const std::string_view typed = Input::TextTyped();
    const bool erase = Input::GetKeyDown(Key::Backspace);
    if (field && (!typed.empty() || erase)) Type(*field, typed, erase);
}

}  // namespace lr
