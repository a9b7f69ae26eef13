#pragma once
// The layers of the game's objects (for physics, and for the cameras that draw them), and the masks built from them.

#include <cstdint>

namespace lr {

enum Layer : int {
    kDefaultLayer = 0,
    kGroundLayer = 8,        // floors, train roofs, ramps: what the runner stands on
    kPlayerLayer = 9,        // the runner
    kObstacleLayer = 10,     // trains, barriers, bushes (their roofs are ground as well)
    kCollectibleLayer = 11,  // coins and power-up pickups
    kMenuStageLayer = 12,    // the menus' stages: figures seen only through the menus' stage views
};

constexpr uint32_t LayerBit(int layer) { return 1u << layer; }

}  // namespace lr
