/*
 * Matches each release against the button remembered from the press, and clicks only when both
 * name the same one.
 */
#include "platform/UiPointer.h"

namespace lr {

void UiPointer::Press(glm::vec2 position, glm::vec2 screen) { pressed = PickButton(position, screen); }

bool UiPointer::Release(glm::vec2 position, glm::vec2 screen) {
    Button* down = pressed.Get();
    pressed = {};
    if (!down || PickButton(position, screen) != down) return false;
    return down->Click();
}

}  // namespace lr
