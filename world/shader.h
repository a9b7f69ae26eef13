#pragma once
// The runner follower: keeps one scene object under the runner while the run is live, on the ground (y = -0.15)
// or, while the runner flies the jet pack (higher than 4 units), at y = 3.

#include "platform/core/Component.h"

namespace lr {

class shader : public Component {
public:
    // Above this height the runner is flying the jet pack, world units.
    static constexpr float kFlyingHeight = 4.0f;
    static constexpr float kGroundY = -0.15f;  // the follower's height under a runner on the ground
    static constexpr float kFlyingY = 3.0f;    // and under a flying runner

    Ref<GameObject> playertaget;   // the runner, whose x and z the follower takes
    Ref<GameObject> playerObject;  // the runner, whose height picks the follower's height

    void OnFrame() override;
};

}  // namespace lr
