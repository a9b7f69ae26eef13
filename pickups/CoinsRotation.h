#pragma once
// Spins the coins of one row (exactly ten) about their own axes, in degrees per second of game time, while the run is
// live; the second coin of a pair too while double coins are on. Off on a low-end phone, where coins stand still.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

namespace lr {

class CoinsRotation : public Component {
public:
    std::vector<Ref<GameObject>> coinsInList;
    int32_t coinsSpeed = 180;  // about each coin's own up axis

    void OnActivate() override;
    void OnLateFrame() override;

private:
    int32_t x = 0, z = 0;  // about the coin's own x and z axes
};

}  // namespace lr
