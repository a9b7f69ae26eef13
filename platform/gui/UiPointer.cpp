#include "platform/gui/UiPointer.h"

#include "platform/core/Input.h"

namespace lr {
namespace {

// Drops the last UTF-8 character.
void EraseLastCharacter(std::string& text) {
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;
    }
}

}  // namespace

void UiPointer::Focus(InputField* field) {
    InputField* old = focused.Get();
    if (old == field) return;
    if (old) old->focused = false;
    focused = field;
    if (field) field->focused = true;
}

void UiPointer::Type(InputField& field, std::string_view typed) {
    edited.assign(field.text);
    for (const char c : typed) {
        if (c == Input::kTextErase) {
            EraseLastCharacter(edited);
        } else {
            edited.push_back(c);
        }
    }
    field.SetTextFromUser(edited);
}

void UiPointer::BeginFrame() {
    if (Input::GetMouseButtonDown()) {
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
    InputField* field = focused.Get();
    if (field && !field->IsActiveAndEnabled()) {
        Focus(nullptr);  // its panel closed
        field = nullptr;
    }
    if (const std::string_view typed = Input::TextTyped(); field && !typed.empty()) Type(*field, typed);
}

void UiPointer::EndFrame() {
    if (focused && (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Escape))) Focus(nullptr);
}

}  // namespace lr
