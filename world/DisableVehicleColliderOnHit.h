#pragma once
// Sits on a child of a moving vehicle that has a solid collider of its own: while the runner touches that child,
// the vehicle's main box collider (on the parent) is disabled, and it is enabled again when the contact ends.

#include "platform/core/Component.h"

namespace lr {

class BoxCollider;

class DisableVehicleColliderOnHit : public Component {
public:
    Ref<BoxCollider> mainCollider;  // the parent's box collider, taken at creation

    void OnCreate() override;
    void OnContactBegin(const Contact& contact) override;
    void OnContactEnd(const Contact& contact) override;
};

}  // namespace lr
