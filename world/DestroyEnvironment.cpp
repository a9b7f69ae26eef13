/*
 * Turns a runner's crossing into one track recycle, using a latch shared through the generator: it
 * is set before the recycle, whose delayed call clears it, so a crossing meanwhile does nothing.
 */
#include "world/DestroyEnvironment.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "world/EnvironmentGenerator.h"
#include "world/ObstacleManager.h"

namespace lr {

void DestroyEnvironment::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    EnvironmentGenerator* generator = EnvironmentGenerator::ins;
    if (!generator || generator->environmentTriggeredOnlyOnce) return;
    generator->environmentTriggeredOnlyOnce = true;
    generator->DestoryPreviousEnvironment();
    if (_obstacleManager) _obstacleManager->ResetVehicles();
}

}  // namespace lr
