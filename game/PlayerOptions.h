#pragma once
// The player's options of the settings panel, as the game reads them: each read from the profile when asked (a
// read is a lookup in memory), so a change on the panel takes effect at once. The menu controller writes them
// (UIManager); the keys and their values are in game/ProfileKeys.h and docs/profile.md.

#include <cstdint>

namespace lr {

class PlayerOptions {
public:
    // Less motion: no camera shake, no screen crack, and the world's bend drawn at kReducedBend of its size.
    static bool ReducedMotion();
    // Vibration on (the default) or off.
    static bool Vibration();
    // Text and controls drawn at this percentage of their laid-out size: 100 (the default) or kLargeInterface.
    static int32_t InterfaceScalePercent();

    // The share of the world's bend that is drawn.
    static float BendStrength() { return ReducedMotion() ? kReducedBend : 1.0f; }

    static constexpr float kReducedBend = 0.4f;
    static constexpr int32_t kLargeInterface = 125;
};

}  // namespace lr
