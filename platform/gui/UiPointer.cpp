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

}  // namespace

void UiPointer::BeginFrame() {
    if (Input::GetMouseButtonDown()) {
        PointerUsed();
        mousePressed = PickButton(ToWidgets(Input::MousePosition()), screen);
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
}

}  // namespace lr
