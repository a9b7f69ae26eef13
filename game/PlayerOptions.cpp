/*
 * Turns the profile's stored numbers into option values, so that an unexpected number still gives
 * a defined answer.
 */
#include "game/PlayerOptions.h"

#include "game/ProfileKeys.h"
#include "platform/services/Profile.h"

namespace lr {

bool PlayerOptions::ReducedMotion() { return Profile::GetInt(keys::kReducedMotion) == 1; }

bool PlayerOptions::Vibration() { return !Profile::HasKey(keys::kVibration) || Profile::GetInt(keys::kVibration) != 0; }

int32_t PlayerOptions::InterfaceScalePercent() {
    // Only an exact 125 enlarges; a stored 110 gives 100.
    return Profile::GetInt(keys::kInterfaceScale) == kLargeInterface ? kLargeInterface : 100;
}

}  // namespace lr
