#include "game/StartOverlay.h"

#include "game/GameController.h"
#include "platform/GameObject.h"
#include "platform/Input.h"

namespace lr {

void StartOverlay::OnFrame() {
    GameController* controller = GameController::manager;
    if (started || !controller) return;
    // A run begun some other way (a revive, a test, --autostart) needs no overlay either.
    if (controller->onlyOnce) {
        started = true;
        gameObject().SetActive(false);
        return;
    }
    bool pressed = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space) || Input::GetMouseButtonDown();
    for (int i = 0; i < Input::TouchCount() && !pressed; ++i) pressed = Input::GetTouch(i).phase == TouchPhase::Began;
    if (!pressed) return;
    started = true;
    controller->StartGame();
    gameObject().SetActive(false);
}

}  // namespace lr
