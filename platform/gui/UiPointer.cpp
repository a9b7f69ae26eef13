#include "platform/gui/UiPointer.h"

#include "platform/core/Input.h"

namespace lr {

void UiPointer::BeginFrame() {
    if (Input::GetMouseButtonDown()) mousePressed = PickButton(ToWidgets(Input::MousePosition()), screen);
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
