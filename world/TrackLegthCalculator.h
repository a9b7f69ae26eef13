#pragma once
// The measured length of a track patch: the z size of a box that spans the patch from its start to its end.

#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

namespace lr {

class TrackLegthCalculator : public Component {
public:
    Ref<BoxCollider> trackingCollider;
    float trackLength = 0.0f;  // world units along z

    void OnCreate() override;
};

}  // namespace lr
