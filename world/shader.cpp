/*
 * Places the follower afresh each frame from two references, and leaves it where it last stood
 * while the run is not live or either reference yields null.
 */
#include "world/shader.h"

#include "game/GameController.h"
#include "platform/core/GameObject.h"

namespace lr {

void shader::OnFrame() {
    const GameController* controller = GameController::manager;
    if (!controller || !controller->isInGame || controller->isDied || controller->isGameEnd || controller->isPaused) {
        return;
    }
    const GameObject* target = playertaget.Get();
    const GameObject* runner = playerObject.Get();
    if (!target || !runner) return;
    // The height switches without blending: a runner at exactly 4.0 still gives -0.15, one at 4.1
    // gives 3.
    const float height = runner->transform.Position().y > kFlyingHeight ? kFlyingY : kGroundY;
    const glm::vec3 at = target->transform.Position();
    transform().SetPosition({at.x, height, at.z});
}

}  // namespace lr
