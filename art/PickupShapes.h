#pragma once
// The pickups' shapes (art/PickupLook.cpp), which the power-up looks on the runner draw small as well.

#include "platform/render/RenderRegistry.h"

namespace lr {

struct PickupShapes {
    MeshId jetPack = kNoMesh, hoverboard = kNoMesh, shoe = kNoMesh, doubleCoins = kNoMesh, magnet = kNoMesh,
           mysteryBox = kNoMesh, key = kNoMesh, ring = kNoMesh;
};

// The shapes as registered (by RegisterPickupLook); kNoMesh before.
PickupShapes FindPickupShapes(const RenderRegistry& registry);

}  // namespace lr
