#pragma once
// The ad manager's capable-phone flag, which the whole game reads: false on a phone too weak for the guard,
// particle effects, coin spin, power-up placement, long swipes and the double tap.

namespace lr {

class _ads_manager {
public:
    // True from start-up until the ad manager's initialisation recomputes it from the device.
    static inline bool deviceRamCapability = true;
};

}  // namespace lr
