#include "world/DisableVehicleColliderOnHit.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

namespace lr {

void DisableVehicleColliderOnHit::OnCreate() {
    const GameObject* parent = gameObject().Parent();
    mainCollider = parent ? parent->GetComponent<BoxCollider>() : nullptr;
}

void DisableVehicleColliderOnHit::OnContactBegin(const Contact& contact) {
    if (!contact.other || !contact.other->gameObject().CompareTag("Player")) return;
    if (mainCollider) mainCollider->SetEnabled(false);
}

void DisableVehicleColliderOnHit::OnContactEnd(const Contact& contact) {
    // A contact that ended because the other side was destroyed no longer says what it was; enabling the
    // vehicle's collider then only puts back its normal state.
    if (contact.other && !contact.other->gameObject().CompareTag("Player")) return;
    if (mainCollider) mainCollider->SetEnabled(true);
}

}  // namespace lr
