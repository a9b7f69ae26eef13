#pragma once
// Builds the power-up pickup templates the power-up manager places on the track:
//
//   root (Pickup, a trigger box), on the collectibles layer
//     Look          what the runner sees of it
//     PassTrigger   across the whole track just past it (DestroyPowerUpIfNotPicked): passed without taking it

#include "pickups/Pickup.h"

namespace lr {

class Engine;
class GameObject;

GameObject* BuildPickupTemplate(Engine& engine, Pickup::Kind kind);

}  // namespace lr
