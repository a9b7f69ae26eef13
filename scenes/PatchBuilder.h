#pragma once
// Builds a track patch template from its content: the tree the environment generator clones.
//
//   root (ObstacleManager), laid with its root at y = 7.91; everything below sits 7.91 lower, so the track is at 0
//     Length      first child: a box spanning the patch along z, read by TrackLegthCalculator
//     Recycle     trigger volume across the track with DestroyEnvironment
//     Floor       the track's surface
//     Starting, Easy, Medium, Hard, Always   the obstacle groups, their vehicles and coin rows
//     Coins       rows that belong to no group
//     PowerUp     the power-up point
//     Scenery     buildings, bridges and poles
//     Gates       gates that swing as the runner passes, and props that play once

#include <memory>

#include "platform/animation/Animator.h"
#include "world/PatchContent.h"

namespace lr {

class Engine;
class GameObject;

// The animation controllers the patches' gates and props play.
struct PatchAnimations {
    std::shared_ptr<const AnimatorController> gate;
    std::shared_ptr<const AnimatorController> prop;
};

GameObject* BuildPatchTemplate(Engine& engine, const PatchDef& patch, const PatchAnimations& animations = {});

}  // namespace lr
