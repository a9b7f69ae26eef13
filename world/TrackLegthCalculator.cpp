/*
 * Measures the patch at creation; with no collider trackLength stays 0.
 */
#include "world/TrackLegthCalculator.h"

namespace lr {

void TrackLegthCalculator::OnCreate() {
    if (trackingCollider) trackLength = trackingCollider->WorldBounds().Size().z;
}

}  // namespace lr
